#include "TabularFrame.h"

#include "Escape.h"

#include <string>

namespace {

constexpr std::string_view Rule = "\\hline";

void EmitCaption(const TTableOptions& Options, const TLineSink& Sink) {
    TLineBuffer Line;
    Line.Append("\\caption{");
    if (Options.Escape == emPercent)
        Line.Append(Options.CaptionText); // as earlier versions wrote it
    else
        TCellEscaper(Options.Escape).AppendText(Options.CaptionText, Line);
    Line.Append("}");
    Sink(Line.View());
}

int RuleCountAfterRow(const TTableOptions& Options, std::size_t Index, bool IsLast) {
    return (Options.HeaderRule && Index == 0) + (Options.InnerRowRules && Index > 0 && !IsLast) +
           (Options.BottomRule && IsLast);
}

} // namespace

std::string_view AlignmentLetter(int ColumnAlignment) {
    switch (ColumnAlignment) {
    case aiLeft:
        return "l";
    case aiCenter:
        return "c";
    case aiRight:
        return "r";
    default:
        return "";
    }
}

void EmitOpening(const TTableOptions& Options, std::size_t Columns, const TLineSink& Sink) {
    if (Options.CaptionEnabled)
        Sink("\\begin{table}[h]");
    if (Options.TableAlignment == aiCenter)
        Sink("\\begin{center}");
    else if (Options.TableAlignment == aiRight)
        Sink("\\begin{flushright}");
    if (Options.CaptionEnabled && Options.CaptionPlacement == cpAbove)
        EmitCaption(Options, Sink);

    const std::string_view Letter = AlignmentLetter(Options.ColumnAlignment);
    std::string Line = "\\begin{tabular}[h]{";
    if (Options.LeftRule)
        Line.append("|");
    Line.append(Letter);
    for (std::size_t I = 1; I < Columns; ++I) {
        if (Options.InnerColumnRules)
            Line.append("|");
        Line.append(Letter);
    }
    if (Options.RightRule)
        Line.append("|");
    Line.append("}");
    Sink(Line);

    if (Options.TopRule)
        Sink(std::string(RowIndent) + std::string(Rule));
}

bool HasRuleAfterRow(const TTableOptions& Options, std::size_t Index, bool IsLast) {
    return RuleCountAfterRow(Options, Index, IsLast) > 0;
}

void AppendRulesAfterRow(const TTableOptions& Options, std::size_t Index, bool IsLast,
                         TLineBuffer& Line, const std::vector<TColumnStretch>* Stretches) {
    for (int I = RuleCountAfterRow(Options, Index, IsLast); I > 0; --I) {
        if (!Stretches) {
            Line.Append(Rule);
            continue;
        }
        for (const TColumnStretch& S : *Stretches) {
            Line.Append("\\cline{");
            Line.Append(std::to_string(S.First));
            Line.Append("-");
            Line.Append(std::to_string(S.Last));
            Line.Append("}");
        }
    }
}

void EmitClosing(const TTableOptions& Options, const TLineSink& Sink) {
    Sink("\\end{tabular}");
    if (Options.CaptionEnabled && Options.CaptionPlacement == cpBelow)
        EmitCaption(Options, Sink);
    if (Options.TableAlignment == aiCenter)
        Sink("\\end{center}");
    else if (Options.TableAlignment == aiRight)
        Sink("\\end{flushright}");
    if (Options.CaptionEnabled)
        Sink("\\end{table}");
}

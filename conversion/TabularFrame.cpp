#include "TabularFrame.h"

#include "Escape.h"

#include <string>

namespace {

constexpr std::string_view Rule = "\\hline";

void EmitCaption(const TTableOptions& Options, const TLineSink& Sink, std::string_view After = {}) {
    TLineBuffer Line;
    Line.Append("\\caption{");
    if (Options.Escape == emPercent)
        Line.Append(Options.CaptionText); // as earlier versions wrote it
    else
        TCellEscaper(Options.Escape, Options.Unicode).AppendText(Options.CaptionText, Line);
    Line.Append("}");
    Line.Append(After);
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

std::string_view OwnLetter(const TTableOptions& Options) {
    const std::string_view Letter = AlignmentLetter(Options.ColumnAlignment);
    return Letter.empty() ? "c" : Letter;
}

void OpenCellLines(std::string_view Letter, TLineBuffer& Out) {
    Out.Append("\\begin{tabular}[c]{@{}");
    Out.Append(Letter);
    Out.Append("@{}}");
}

void CloseCellLines(TLineBuffer& Out) {
    Out.Append("\\end{tabular}");
}

void GuardRowStart(const TTableOptions& Options, TLineBuffer& Row, TLineBuffer& Scratch) {
    const std::string_view Made = Row.View();
    if (Options.Escape == emPercent || Made.size() <= RowIndent.size() ||
        (Made[RowIndent.size()] != '[' && Made[RowIndent.size()] != '*'))
        return;
    Scratch.Assign(RowIndent);
    Scratch.Append("{}");
    Scratch.Append(Made.substr(RowIndent.size()));
    Row.Swap(Scratch);
}

bool IsLongTable(const TTableOptions& Options, std::size_t Rows) {
    return Options.LongTable == ltYes || (Options.LongTable == ltAuto && LongerThanPage(Rows));
}

void EmitOpening(const TTableOptions& Options, const TTableShape& Shape, const TLineSink& Sink) {
    const bool Long = IsLongTable(Options, Shape.Rows);
    unsigned Packages = Shape.Packages | (Long ? pkLongtable : 0u);
    if (Options.CaptionEnabled && Options.Escape == emMarkup) {
        TTextMeasure Caption; // the commands it names
        Caption.Feed(Options.CaptionText);
        Packages |= Caption.Size().Packages;
    }
    if (Packages != 0) {
        std::string Line = "%";
        if (Packages & pkLongtable)
            Line.append(" \\usepackage{longtable}");
        if (Packages & pkUlem)
            Line.append(" \\usepackage[normalem]{ulem}");
        if (Packages & pkAmsmath)
            Line.append(" \\usepackage{amsmath}");
        if (Packages & pkAmssymb)
            Line.append(" \\usepackage{amssymb}");
        Sink(Line);
    }

    const std::string_view Letter = AlignmentLetter(Options.ColumnAlignment);
    std::string Line;
    if (Long) {
        // A longtable places itself and cannot float: no environment around
        // it, and its caption heads it.
        Line = Options.TableAlignment == aiCenter  ? "\\begin{longtable}[c]{"
               : Options.TableAlignment == aiRight ? "\\begin{longtable}[r]{"
                                                   : "\\begin{longtable}[l]{";
    } else {
        if (Options.CaptionEnabled)
            Sink("\\begin{table}[h]");
        if (Options.TableAlignment == aiCenter)
            Sink("\\begin{center}");
        else if (Options.TableAlignment == aiRight)
            Sink("\\begin{flushright}");
        if (Options.CaptionEnabled && Options.CaptionPlacement == cpAbove)
            EmitCaption(Options, Sink);
        Line = "\\begin{tabular}[h]{";
    }
    if (Options.LeftRule)
        Line.append("|");
    Line.append(Letter);
    for (std::size_t I = 1; I < Shape.Columns; ++I) {
        if (Options.InnerColumnRules)
            Line.append("|");
        Line.append(Letter);
    }
    if (Options.RightRule)
        Line.append("|");
    Line.append("}");
    Sink(Line);

    if (Long && Options.CaptionEnabled)
        EmitCaption(Options, Sink, RowEnd);
    if (Options.TopRule)
        Sink(std::string(RowIndent) + std::string(Rule));
}

void EmitHeaderRow(const TTableOptions& Options, const TTableShape& Shape, std::string_view Line,
                   const TLineSink& Sink) {
    Sink(Line);
    if (!IsLongTable(Options, Shape.Rows))
        return;
    if (Options.CaptionEnabled) {
        // The caption once, on the first page; the rest repeat at every page.
        Sink("\\endfirsthead");
        if (Options.TopRule)
            Sink(std::string(RowIndent) + std::string(Rule));
        Sink(Line);
    }
    Sink("\\endhead");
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

void EmitClosing(const TTableOptions& Options, const TTableShape& Shape, const TLineSink& Sink) {
    if (IsLongTable(Options, Shape.Rows)) {
        Sink("\\end{longtable}");
        return;
    }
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

/*
 * Writes the LaTeX around a table's rows: the package comment line, the float and alignment
 * environments, the caption and label, the column line, the top rule, the longtable head and foot,
 * the rules after each row, and the closing environments. A writer calls EmitOpening, then
 * EmitHeaderRow for the first row, AppendRulesAfterRow for each row line, and EmitClosing last.
 * Each of these works out IsLongTable and FittingOf again from the options and shape, so the
 * opening and the closing match only when both get the same TTableShape. Captions and long rows go
 * out in pieces through SpillLine, each piece ended by "%".
 */
#include "TabularFrame.h"

#include "Escape.h"

#include <string>
#include <utility>

namespace {

constexpr std::string_view Rule = "\\hline";
// Shrinks what it holds to the line, and leaves what fits as it is.
constexpr std::string_view FitBox = "\\begin{adjustbox}{max width=\\linewidth}";

// IsValidLabel accepts the empty string, so emptiness is checked here. An invalid label is dropped
// silently: it neither prints nor makes HasFloat open a float.
bool HasLabel(const TTableOptions& Options) {
    return !Options.Label.empty() && IsValidLabel(Options.Label);
}

void AppendLabel(const TTableOptions& Options, TLineBuffer& Line) {
    if (!HasLabel(Options))
        return;
    Line.Append("\\label{");
    Line.Append(Options.Label);
    Line.Append("}");
}

// Builds "\caption{...}", then the label, then After (RowEnd when the caption is a longtable row),
// as one line. Outside percent mode, CopyText escapes the text, advances P and stops once Line
// holds SpillBytes. SpillLine then puts that piece out ended by "%" and the copy goes on. RowStart
// is false, so Scratch is never used for a row guard here.
void EmitCaption(const TTableOptions& Options, const TLineSink& Sink, std::string_view After = {}) {
    TLineBuffer Line, Scratch;
    Line.Append("\\caption{");
    if (Options.Escape == emPercent) {
        Line.Append(Options.CaptionText); // as earlier versions wrote it
    } else {
        // A web page's caption may be as long as a cell.
        TCellEscaper Escaper(Options.Escape, Options.Unicode);
        const char* P = Options.CaptionText.data();
        const char* const End = P + Options.CaptionText.size();
        for (;;) {
            Escaper.CopyText(P, End, Line, SpillBytes);
            if (P == End)
                break;
            SpillLine(Options, false, Line, Scratch, Sink);
        }
    }
    Line.Append("}");
    AppendLabel(Options, Line);
    Line.Append(After);
    Sink(Line.View());
}

// A float places its content with a declaration, which booktabs' style
// prefers to an environment's extra vertical space.
bool PlacesByDeclaration(const TTableOptions& Options) {
    return Options.Style == tsBooktabs && HasFloat(Options);
}

// In a booktabs longtable the bottom rule stands in the last page's foot.
bool BottomRuleInFoot(const TTableOptions& Options, const TTableShape& Shape) {
    return Options.Style == tsBooktabs && IsLongTable(Options, Shape.Rows);
}

// Booktabs' rules after a row: a \midrule where a classic table has a
// \hline, but none right before the bottom rule.
struct TBooktabsRules {
    bool Mid = false, Bottom = false;
};
// Bottom wins over Mid on the same row. For a one-row table with header and bottom rules both on,
// Index 0 is also IsLast, so only \bottomrule follows it. With BottomRule off, the header rule
// gives \midrule instead. In a booktabs longtable, Bottom is never set, because the foot carries
// it.
TBooktabsRules BooktabsRulesAfterRow(const TTableOptions& Options, const TTableShape& Shape,
                                     std::size_t Index, bool IsLast) {
    TBooktabsRules R;
    R.Bottom = Options.BottomRule && IsLast && !BottomRuleInFoot(Options, Shape);
    R.Mid = !R.Bottom &&
            ((Options.HeaderRule && Index == 0) || (Options.InnerRowRules && Index > 0 && !IsLast));
    return R;
}

// Each term is a bool counted as 0 or 1, so a classic row can get two rules. For example, a header
// row that is also the last row, with HeaderRule and BottomRule on, gets a count of 2 and so
// "\hline\hline".
int RuleCountAfterRow(const TTableOptions& Options, std::size_t Index, bool IsLast) {
    return (Options.HeaderRule && Index == 0) + (Options.InnerRowRules && Index > 0 && !IsLast) +
           (Options.BottomRule && IsLast);
}

} // namespace

// aiNone and any other value a settings file may hold give "", which means no letter.
std::string_view AlignmentLetter(int ColumnAlignment) {
    switch (ColumnAlignment) {
    case aiLeft:
        return "l";
    case aiCenter:
        return "c";
    case aiRight:
        return "r";
    case aiSheet:
        return "l"; // where no column is known, as a sheet shows text
    default:
        return "";
    }
}

std::string_view OwnLetter(const TTableOptions& Options) {
    const std::string_view Letter = AlignmentLetter(Options.ColumnAlignment);
    return Letter.empty() ? "c" : Letter;
}

// "@{}" on both sides removes the column padding, so the inner tabular adds no space to its cell.
// "[c]" centres it vertically on the outer row.
void OpenCellLines(std::string_view Letter, TLineBuffer& Out) {
    Out.Append("\\begin{tabular}[c]{@{}");
    Out.Append(Letter);
    Out.Append("@{}}");
}

void CloseCellLines(TLineBuffer& Out) {
    Out.Append("\\end{tabular}");
}

// The longtable header (Index 0) is never split, because EmitHeaderRow may put its line out twice.
// Percent mode never splits, since a cut could fall inside a command. Every other row splits at
// SpillBytes.
std::size_t SpillLength(const TTableOptions& Options, std::size_t Rows, std::size_t Index) {
    return Options.Escape == emPercent || (Index == 0 && IsLongTable(Options, Rows)) ? NoSpill
                                                                                     : SpillBytes;
}

// The trailing "%" makes TeX join the next line without a space. Line is then emptied with no
// indent, so only a row's first piece can start with RowIndent, and only that piece is guarded.
void SpillLine(const TTableOptions& Options, bool RowStart, TLineBuffer& Line, TLineBuffer& Scratch,
               const TLineSink& Sink) {
    if (RowStart)
        GuardRowStart(Options, Line, Scratch);
    Line.Append("%");
    Sink(Line.View());
    Line.Assign({});
}

// Precondition: Row begins with RowIndent. For example, "  [x] & y" becomes "  {}[x] & y". Swap
// leaves the old line in Scratch, which is reused as the buffer next time.
void PutRowStartGuard(const TTableOptions& Options, TLineBuffer& Row, TLineBuffer& Scratch) {
    if (Options.Escape == emPercent)
        return;
    Scratch.Assign(RowIndent);
    Scratch.Append("{}");
    Scratch.Append(Row.View().substr(RowIndent.size()));
    Row.Swap(Scratch);
}

// Checks every byte. Bytes outside ASCII fail the ranges, and the empty label passes.
bool IsValidLabel(const std::string& Label) {
    for (const char C : Label)
        if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
              C == ':' || C == '-' || C == '_' || C == '.'))
            return false;
    return true;
}

bool HasFloat(const TTableOptions& Options) {
    return Options.CaptionEnabled || HasLabel(Options);
}

std::string_view ColumnLetter(const TTableOptions& Options, const TTableShape& Shape,
                              std::size_t Column) {
    if (Shape.Letters && Column < Shape.Letters->size())
        return (*Shape.Letters)[Column];
    return AlignmentLetter(Options.ColumnAlignment);
}

std::string SiunitxLetter(const TColumnNumbers& Numbers) {
    // siunitx prints a dot unless told; a sheet's comma stays a comma.
    return Numbers.Comma ? "S[output-decimal-marker={,}]" : "S";
}

// Under ltAuto, a table is long from 42 rows on: the header plus more than PageBodyRows body rows.
bool IsLongTable(const TTableOptions& Options, std::size_t Rows) {
    return Options.LongTable == ltYes || (Options.LongTable == ltAuto && LongerThanPage(Rows));
}

// Worked example: 5 columns whose widest cells add up to 80 characters give Text 400 and Padding
// 60. The total, 460, exceeds 345, so the table is Wide. If it is not a longtable, 460 ≤ 6000, so
// it is Boxed. Under ftYes, a table that is not wide is boxed too, and adjustbox's max width
// leaves it as it is.
TFitting FittingOf(const TTableOptions& Options, const TTableShape& Shape) {
    TFitting Fit;
    const std::size_t Padding = Shape.Columns * ColumnPaddingPoints;
    const std::size_t Text = Shape.WidestCells * CharacterPoints;
    Fit.Wide = Text + Padding > LinePoints;
    if (Options.Fit == ftNo || (Options.Fit == ftAuto && !Fit.Wide))
        return Fit;
    if (!IsLongTable(Options, Shape.Rows)) {
        Fit.Boxed = Text + Padding <= MaxBoxedPoints;
        Fit.StillWide = !Fit.Boxed;
        return Fit;
    }
    // A longtable under ftYes that is not wide gets no smaller font.
    if (!Fit.Wide)
        return Fit;
    // No box can hold a table that breaks across pages: the largest of the
    // smaller sizes that fits, with the columns' padding set in em so that
    // it shrinks with the text. Each size's width in hundredths of the
    // text's, as pdflatex sets a table of the T1 fonts, whose small sizes
    // are drawn wider.
    static constexpr std::pair<const char*, std::size_t> Sizes[] = {
        {"small", 93}, {"footnotesize", 85}, {"scriptsize", 80}, {"tiny", 69}};
    // For 460 points: 93% gives 427, 85% gives 391 and 80% gives 368, all over 345. 69% gives 317,
    // so "tiny" is chosen. Font is set before the test, so if no size fits it stays "tiny" and
    // StillWide is set.
    for (const auto& [Name, Hundredths] : Sizes) {
        Fit.Font = Name;
        if ((Text + Padding) * Hundredths / 100 <= LinePoints)
            return Fit;
    }
    Fit.StillWide = true;
    return Fit;
}

// Packages are gathered from the cells' own needs (Shape.Packages) and from what the frame itself
// uses. The caption's commands are counted only in markup mode, because the other modes escape
// them or, in percent mode, leave the caption raw.
void EmitOpening(const TTableOptions& Options, const TTableShape& Shape, const TLineSink& Sink) {
    const bool Long = IsLongTable(Options, Shape.Rows);
    const bool Booktabs = Options.Style == tsBooktabs;
    const TFitting Fit = FittingOf(Options, Shape);
    unsigned Packages = Shape.Packages | (Long ? pkLongtable : 0u) | (Booktabs ? pkBooktabs : 0u) |
                        (Fit.Boxed ? pkAdjustbox : 0u);
    if (Options.CaptionEnabled && Options.Escape == emMarkup) {
        TTextMeasure Caption = TTextMeasure::CommandsOnly();
        Caption.Feed(Options.CaptionText);
        Packages |= Caption.Size().Packages;
    }
    if (Packages != 0) {
        static constexpr std::pair<unsigned, std::string_view> Names[] = {
            {pkLongtable, " \\usepackage{longtable}"}, {pkAdjustbox, " \\usepackage{adjustbox}"},
            {pkBooktabs, " \\usepackage{booktabs}"},   {pkMultirow, " \\usepackage{multirow}"},
            {pkSiunitx, " \\usepackage{siunitx}"},     {pkXcolor, " \\usepackage[table]{xcolor}"},
            {pkUlem, " \\usepackage[normalem]{ulem}"}, {pkAmsmath, " \\usepackage{amsmath}"},
            {pkAmssymb, " \\usepackage{amssymb}"},
        };
        std::string Line = "%";
        for (const auto& [Package, Name] : Names)
            if (Packages & Package)
                Line.append(Name);
        Sink(Line);
    }

    std::string Line;
    if (Long) {
        // The group keeps the smaller font and the em-based \tabcolsep inside the table.
        // EmitClosing's \endgroup closes it under the same Fit.Font test.
        if (Fit.Font)
            Sink(std::string("\\begingroup\\") + Fit.Font + "\\setlength{\\tabcolsep}{0.6em}");
        // A longtable places itself and cannot float: no environment around
        // it, and its caption heads it.
        Line = Options.TableAlignment == aiCenter  ? "\\begin{longtable}[c]{"
               : Options.TableAlignment == aiRight ? "\\begin{longtable}[r]{"
                                                   : "\\begin{longtable}[l]{";
    } else {
        if (HasFloat(Options))
            Sink("\\begin{table}[h]");
        if (PlacesByDeclaration(Options)) {
            if (Options.TableAlignment == aiCenter)
                Sink("\\centering");
            else if (Options.TableAlignment == aiLeft)
                Sink("\\raggedright");
            else if (Options.TableAlignment == aiRight)
                Sink("\\raggedleft");
        } else if (Options.TableAlignment == aiCenter) {
            Sink("\\begin{center}");
        } else if (Options.TableAlignment == aiRight) {
            Sink("\\begin{flushright}");
        }
        // A label without a caption still goes into the float, as a line of its own.
        if (Options.CaptionEnabled && Options.CaptionPlacement == cpAbove) {
            EmitCaption(Options, Sink);
        } else if (!Options.CaptionEnabled && HasLabel(Options)) {
            TLineBuffer Label;
            AppendLabel(Options, Label);
            Sink(Label.View());
        }
        // The box opens after a caption above and closes before a caption below, so it never holds
        // the caption.
        if (Fit.Boxed)
            Sink(FitBox);
        Line = Booktabs ? "\\begin{tabular}{" : "\\begin{tabular}[h]{";
    }
    // For example, 3 columns of "c" with only InnerColumnRules on give "{c|c|c}". Booktabs never
    // draws bars. The first letter is written even when Columns is 0.
    const bool Bars = DrawsVerticalRules(Options);
    if (Bars && Options.LeftRule)
        Line.append("|");
    Line.append(ColumnLetter(Options, Shape, 0));
    for (std::size_t I = 1; I < Shape.Columns; ++I) {
        if (Bars && Options.InnerColumnRules)
            Line.append("|");
        Line.append(ColumnLetter(Options, Shape, I));
    }
    if (Bars && Options.RightRule)
        Line.append("|");
    Line.append("}");
    Sink(Line);

    // In a longtable the caption is a row, ended by RowEnd after the column line.
    if (Long && Options.CaptionEnabled)
        EmitCaption(Options, Sink, RowEnd);
    if (Options.TopRule)
        Sink(std::string(RowIndent) + (Booktabs ? "\\toprule" : std::string(Rule)));
}

// Line is the header row with its row end and rules already attached. With a caption, the first
// page's head (caption, top rule, header) ends at \endfirsthead. Then the top rule and header are
// written again as the head that repeats on later pages. Without a caption, one head serves every
// page. This is why SpillLength never splits this row.
void EmitHeaderRow(const TTableOptions& Options, const TTableShape& Shape, std::string_view Line,
                   const TLineSink& Sink) {
    Sink(Line);
    if (!IsLongTable(Options, Shape.Rows))
        return;
    if (Options.CaptionEnabled) {
        // The caption once, on the first page; the rest repeat at every page.
        Sink("\\endfirsthead");
        if (Options.TopRule)
            Sink(std::string(RowIndent) +
                 (Options.Style == tsBooktabs ? "\\toprule" : std::string(Rule)));
        Sink(Line);
    }
    Sink("\\endhead");
    if (BottomRuleInFoot(Options, Shape) && Options.BottomRule) {
        Sink(std::string(RowIndent) + "\\bottomrule");
        Sink("\\endlastfoot");
    }
}

bool HasRuleAfterRow(const TTableOptions& Options, const TTableShape& Shape, std::size_t Index,
                     bool IsLast) {
    if (Options.Style == tsBooktabs) {
        const TBooktabsRules R = BooktabsRulesAfterRow(Options, Shape, Index, IsLast);
        return R.Mid || R.Bottom;
    }
    return RuleCountAfterRow(Options, Index, IsLast) > 0;
}

// With Stretches, booktabs draws one \cmidrule(lr) per stretch, with trimmed ends, while
// \bottomrule still spans the whole table. Classic draws one \cline per stretch for each counted
// rule. A non-null but empty Stretches draws no rule.
void AppendRulesAfterRow(const TTableOptions& Options, const TTableShape& Shape, std::size_t Index,
                         bool IsLast, TLineBuffer& Line,
                         const std::vector<TColumnStretch>* Stretches) {
    if (Options.Style == tsBooktabs) {
        const TBooktabsRules R = BooktabsRulesAfterRow(Options, Shape, Index, IsLast);
        if (R.Mid && !Stretches)
            Line.Append("\\midrule");
        if (R.Mid && Stretches)
            for (const TColumnStretch& S : *Stretches) {
                Line.Append("\\cmidrule(lr){");
                Line.Append(std::to_string(S.First));
                Line.Append("-");
                Line.Append(std::to_string(S.Last));
                Line.Append("}");
            }
        if (R.Bottom)
            Line.Append("\\bottomrule");
        return;
    }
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

// FittingOf and IsLongTable are worked out again here, so Shape must equal the one given to
// EmitOpening, or the \endgroup and adjustbox ends will not match the opening.
void EmitClosing(const TTableOptions& Options, const TTableShape& Shape, const TLineSink& Sink) {
    const TFitting Fit = FittingOf(Options, Shape);
    if (IsLongTable(Options, Shape.Rows)) {
        Sink("\\end{longtable}");
        if (Fit.Font)
            Sink("\\endgroup");
        return;
    }
    Sink("\\end{tabular}");
    if (Fit.Boxed)
        Sink("\\end{adjustbox}");
    if (Options.CaptionEnabled && Options.CaptionPlacement == cpBelow)
        EmitCaption(Options, Sink);
    // A declaration ends with the float.
    if (!PlacesByDeclaration(Options) && Options.TableAlignment == aiCenter)
        Sink("\\end{center}");
    else if (!PlacesByDeclaration(Options) && Options.TableAlignment == aiRight)
        Sink("\\end{flushright}");
    if (HasFloat(Options))
        Sink("\\end{table}");
}

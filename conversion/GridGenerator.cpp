#include "Grid.h"

#include "Escape.h"
#include "TabularFrame.h"

#include <algorithm>
#include <string_view>

namespace {

// A multi-line cell and a merged cell need an alignment letter of their
// own even where the options give none.
std::string_view LetterOf(const TTableOptions& Options) {
    const std::string_view Letter = AlignmentLetter(Options.ColumnAlignment);
    return Letter.empty() ? "c" : Letter;
}

std::string_view LetterOf(TCellAlignment Alignment, const TTableOptions& Options) {
    switch (Alignment) {
    case caLeft:
        return "l";
    case caCenter:
        return "c";
    case caRight:
        return "r";
    default:
        return LetterOf(Options);
    }
}

void AppendRun(const TGrid& Grid, const TRun& Run, TCellEscaper& Escaper, TLineBuffer& Out) {
    // The kernel's wrappers outside, ulem's innermost, so that \sout sees
    // only text: it takes its argument apart word by word.
    const std::string_view Wrappers[] = {Run.Bold ? "\\textbf{" : "",
                                         Run.Italic ? "\\textit{" : "",
                                         Run.Superscript ? "\\textsuperscript{" : "",
                                         Run.Subscript ? "\\textsubscript{" : "",
                                         Run.Underline ? "\\underline{" : "",
                                         Run.Strike ? "\\sout{" : ""};
    std::size_t Open = 0;
    for (const std::string_view W : Wrappers)
        if (!W.empty()) {
            Out.Append(W);
            ++Open;
        }
    Escaper.AppendText(TextOf(Grid, Run), Out);
    for (; Open > 0; --Open)
        Out.Append("}");
}

void AppendCellText(const TGrid& Grid, const TGridCell& Cell, std::string_view Letter,
                    TCellEscaper& Escaper, TLineBuffer& Out) {
    const TRun* const First = Grid.Runs.data() + Cell.FirstRun;
    const TRun* const End = First + Cell.Runs;
    const std::uint32_t Lines = LinesOf(Grid, Cell);
    if (Lines <= 1) {
        for (const TRun* Run = First; Run != End; ++Run)
            AppendRun(Grid, *Run, Escaper, Out);
        return;
    }
    Out.Append("\\begin{tabular}[c]{@{}");
    Out.Append(Letter);
    Out.Append("@{}}");
    std::uint32_t Line = 0;
    for (const TRun* Run = First; Run != End; ++Run) {
        for (; Line < Run->Line; ++Line)
            Out.Append(RowEnd);
        AppendRun(Grid, *Run, Escaper, Out);
    }
    for (; Line + 1 < Lines; ++Line)
        Out.Append(RowEnd);
    Out.Append("\\end{tabular}");
}

// "\multicolumn{n}{spec}{", for a merge or a cell of its own alignment:
// the bars as the column line would draw them at its two ends.
void OpenMerge(std::size_t First, std::size_t Span, std::size_t Width, std::string_view Letter,
               const TTableOptions& Options, TLineBuffer& Out) {
    Out.Append("\\multicolumn{");
    Out.Append(std::to_string(Span));
    Out.Append("}{");
    if (First == 0 && Options.LeftRule)
        Out.Append("|");
    Out.Append(Letter);
    const bool Last = First + Span == Width;
    if ((Last && Options.RightRule) || (!Last && Options.InnerColumnRules))
        Out.Append("|");
    Out.Append("}{");
}

// What the strike-through and, in markup mode, the cells' commands need.
unsigned PackagesOf(const TGrid& Grid, const TTableOptions& Options) {
    const bool Struck =
        std::any_of(Grid.Runs.begin(), Grid.Runs.end(), [](const TRun& R) { return R.Strike; });
    unsigned Packages = Struck ? pkUlem : 0u;
    if (Options.Escape == emMarkup) {
        TTextMeasure Commands;
        for (const TRun& Run : Grid.Runs) {
            Commands.Feed(TextOf(Grid, Run));
            Commands.Feed("\n"); // no name runs on into the next run
        }
        Packages |= Commands.Size().Packages;
    }
    return Packages;
}

TConversionReport WriteGrid(const TGrid& Grid, const TTableOptions& Options,
                            const TLineSink& Sink) {
    const std::size_t Width = std::max<std::size_t>(Grid.Width, 1);
    const TTableShape Shape{Width, Grid.Height, PackagesOf(Grid, Options)};
    EmitOpening(Options, Shape, Sink);
    // For each column: the row below the last one that a merge from above
    // covers, and the column just past that merge.
    std::vector<std::size_t> CoveredUntil(Width, 0), MergeEnd(Width, 0);
    TCellEscaper Escaper(Options.Escape, Options.Unicode);
    TLineBuffer Line, Guarded;
    std::vector<TColumnStretch> Stretches;
    const std::size_t Rows = Grid.Height;
    const TFlatArray<TGridCell>& Cells = Grid.Cells;
    std::size_t Next = 0; // the next cell, in this row or a later one
    for (std::size_t Y = 0; Y < Rows; ++Y) {
        Line.Assign(RowIndent);
        for (std::size_t X = 0; X < Width;) {
            if (X > 0)
                Line.Append(" & ");
            while (Next < Cells.size() &&
                   (Cells[Next].Row < Y || (Cells[Next].Row == Y && Cells[Next].Column < X)))
                ++Next; // overlaps another: not in the grid
            const bool Here = Next < Cells.size() && Cells[Next].Row == Y;
            if (Here && Cells[Next].Column == X) {
                const TGridCell& Cell = Cells[Next++];
                const std::size_t Span = std::clamp<std::size_t>(Cell.ColumnSpan, 1, Width - X);
                const TCellAlignment Alignment = Cell.Header ? Cell.Alignment : caColumn;
                const std::string_view Letter = LetterOf(Alignment, Options);
                const bool Own = Span > 1 || (Alignment != caColumn &&
                                              Letter != AlignmentLetter(Options.ColumnAlignment));
                if (Own)
                    OpenMerge(X, Span, Width, Letter, Options, Line);
                AppendCellText(Grid, Cell, Letter, Escaper, Line);
                if (Own)
                    Line.Append("}");
                for (std::size_t C = X; C < X + Span; ++C) {
                    CoveredUntil[C] = Y + std::max<std::size_t>(Cell.RowSpan, 1);
                    MergeEnd[C] = X + Span;
                }
                X += Span;
                continue;
            }
            // Below a merge's first row its text stays above: empty slots,
            // one merged cell wide, so that no bar runs through it.
            std::size_t End = X + 1;
            if (CoveredUntil[X] > Y) {
                End = std::min(MergeEnd[X], Width);
                if (Here)
                    End = std::min<std::size_t>(End, Cells[Next].Column);
                End = std::max(End, X + 1);
            }
            if (End - X > 1) {
                OpenMerge(X, End - X, Width, LetterOf(Options), Options, Line);
                Line.Append("}");
            }
            X = End;
        }
        GuardRowStart(Options, Line, Guarded);
        Line.Append(RowEnd);

        const bool IsLast = Y + 1 == Rows;
        if (HasRuleAfterRow(Options, Y, IsLast)) {
            // A rule stops where a merge runs on into the next row.
            Stretches.clear();
            bool Crossed = false;
            for (std::size_t X = 0; X < Width;) {
                if (!IsLast && CoveredUntil[X] > Y + 1) {
                    Crossed = true;
                    ++X;
                    continue;
                }
                std::size_t End = X;
                while (End < Width && (IsLast || CoveredUntil[End] <= Y + 1))
                    ++End;
                Stretches.push_back({X + 1, End});
                X = End;
            }
            AppendRulesAfterRow(Options, Y, IsLast, Line, Crossed ? &Stretches : nullptr);
        }
        if (Y == 0)
            EmitHeaderRow(Options, Shape, Line.View(), Sink);
        else
            Sink(Line.View());
    }
    EmitClosing(Options, Shape, Sink);
    return {Grid.Height, Width, IsLongTable(Options, Grid.Height), Escaper.Untypeset()};
}

} // namespace

TConversionReport ConvertGrid(const TGrid& Grid, const TTableOptions& Options,
                              const TLineSink& Sink) {
    if (!Options.CaptionEnabled || !Options.CaptionText.empty() || Grid.Caption.empty())
        return WriteGrid(Grid, Options, Sink);
    TTableOptions WithCaption = Options;
    WithCaption.CaptionText = Grid.Caption;
    return WriteGrid(Grid, WithCaption, Sink);
}

std::vector<std::string> ConvertGrid(const TGrid& Grid, const TTableOptions& Options) {
    std::vector<std::string> Lines;
    ConvertGrid(Grid, Options, [&Lines](std::string_view L) { Lines.emplace_back(L); });
    return Lines;
}

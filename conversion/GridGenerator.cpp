#include "Grid.h"

#include "Escape.h"
#include "TabularFrame.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Fallback: OwnLetter of the options, for a cell whose document gives none.
std::string_view LetterOf(TCellAlignment Alignment, std::string_view Fallback) {
    switch (Alignment) {
    case caLeft:
        return "l";
    case caCenter:
        return "c";
    case caRight:
        return "r";
    default:
        return Fallback;
    }
}

// "RRGGBB", as \cellcolor[HTML] and \textcolor[HTML] take it.
void AppendColor(std::uint32_t Color, TLineBuffer& Out) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    char Hex[6];
    for (int I = 5; I >= 0; --I, Color >>= 4)
        Hex[I] = Digits[Color & 0xF];
    Out.Append(std::string_view(Hex, sizeof Hex));
}

constexpr std::uint32_t White = 0xFFFFFF, Black = 0x000000;

// A run's last word, which its flags share with the colour alone (Offset
// and Line come first): the flags of a run tested, or of many gathered, in
// one step each, where a test a flag took three instructions.
std::uint32_t FlagWordOf(const TRun& Run) {
    std::uint32_t Word;
    std::memcpy(&Word, reinterpret_cast<const char*>(&Run) + 2 * sizeof Word, sizeof Word);
    return Word;
}

// The bits in FlagWordOf of the flags that Set sets.
template <typename TSet> std::uint32_t FlagBitsOf(TSet Set) {
    TRun Run;
    std::memset(static_cast<void*>(&Run), 0, sizeof Run);
    Set(Run);
    return FlagWordOf(Run);
}

std::uint32_t WrapperBitsOf() {
    return FlagBitsOf([](TRun& Run) {
        Run.Colored = Run.Bold = Run.Italic = Run.Underline = Run.Strike = Run.Superscript =
            Run.Subscript = true;
    });
}

// Whether a run opens no wrapper; Bits: WrapperBitsOf().
bool IsPlain(const TRun& Run, std::uint32_t Bits) {
    return (FlagWordOf(Run) & Bits) == 0;
}

// The line of the row being written, which goes out in pieces once it is
// long, as copied text's rows do.
struct TRowLine {
    TRowLine(const TTableOptions& Options, const TLineSink& Sink, const TCellEscaper& Escaper)
        : Options(Options), Sink(Sink), AsIs(Escaper.AsIsBytes()),
          Forms(Escaper.AloneFormsOfMode()), WrapperBits(WrapperBitsOf()),
          BoldBit(FlagBitsOf([](TRun& Run) { Run.Bold = true; })) {}

    const TTableOptions& Options;
    const TLineSink& Sink;
    const bool* AsIs; // the escaper's AsIsBytes
    const TAloneForms& Forms;
    const std::uint32_t WrapperBits, BoldBit;
    TLineBuffer Line, Scratch;
    std::size_t SpillAt = NoSpill;
    bool Spilled = false; // the row has gone out in part

    void Spill() {
        SpillLine(Options, !Spilled, Line, Scratch, Sink);
        Spilled = true;
    }
    // A run's text, escaped, in pieces where it is long.
    void AppendText(TCellEscaper& Escaper, std::string_view Text) {
        if (Line.Length() < SpillAt &&
            (Escaper.AppendAsIs(AsIs, Text, Line) || Escaper.AppendEscapedShort(Forms, Text, Line)))
            return;
        AppendInPieces(Escaper, Text);
    }
    // Out of line, as few texts need the copy loop.
    __attribute__((noinline)) void AppendInPieces(TCellEscaper& Escaper, std::string_view Text) {
        AppendTextInLines(Escaper, Text, Line, SpillAt, [this] { Spill(); });
    }
};

bool WritesTextColor(const TRun& Run, const TTableOptions& Options) {
    return Options.Colors && Run.Color() != NoColor && Run.Color() != Black;
}
bool WritesBackground(std::uint32_t Background, const TTableOptions& Options) {
    return Options.Colors && Background != NoColor && Background != White;
}

// Out of line, so that the plain run's path stays small where it is inlined.
__attribute__((noinline)) void AppendWrappedRun(const TGrid& Grid, const TRun& Run,
                                                const TTableOptions& Options, TCellEscaper& Escaper,
                                                TRowLine& Row) {
    TLineBuffer& Out = Row.Line;
    if ((FlagWordOf(Run) & Row.WrapperBits) == Row.BoldBit) { // bold alone, as most wrapped runs
        Out.Append("\\textbf{");
        Row.AppendText(Escaper, TextOf(Grid, Run));
        Out.Append("}");
        return;
    }
    const bool Colored = WritesTextColor(Run, Options);
    if (Colored) {
        Out.Append("\\textcolor[HTML]{");
        AppendColor(Run.Color(), Out);
        Out.Append("}{");
    }
    // The kernel's wrappers outside, ulem's innermost, so that \sout sees
    // only text: it takes its argument apart word by word. Each named, so
    // that each is a store of known length.
    if (Run.Bold)
        Out.Append("\\textbf{");
    if (Run.Italic)
        Out.Append("\\textit{");
    if (Run.Superscript)
        Out.Append("\\textsuperscript{");
    if (Run.Subscript)
        Out.Append("\\textsubscript{");
    if (Run.Underline)
        Out.Append("\\underline{");
    if (Run.Strike)
        Out.Append("\\sout{");
    const std::size_t Open = Colored + Run.Bold + Run.Italic + Run.Superscript + Run.Subscript +
                             Run.Underline + Run.Strike;
    Row.AppendText(Escaper, TextOf(Grid, Run));
    static constexpr std::string_view Closes = "}}}}}}}";
    Out.Append(Closes.substr(0, Open));
}

void AppendRun(const TGrid& Grid, const TRun& Run, const TTableOptions& Options,
               TCellEscaper& Escaper, TRowLine& Row) {
    if (IsPlain(Run, Row.WrapperBits))
        Row.AppendText(Escaper, TextOf(Grid, Run));
    else
        AppendWrappedRun(Grid, Run, Options, Escaper, Row);
}

// The runs from First to End, those of one cell.
void AppendCellText(const TGrid& Grid, const TRun* First, const TRun* End, std::string_view Letter,
                    const TTableOptions& Options, TCellEscaper& Escaper, TRowLine& Row) {
    if (First == End)
        return;
    if (End[-1].Line == 0) { // one line, as most cells
        for (const TRun* Run = First; Run != End; ++Run)
            AppendRun(Grid, *Run, Options, Escaper, Row);
        return;
    }
    TLineBuffer& Out = Row.Line;
    const std::uint32_t Lines = End[-1].Line + 1;
    OpenCellLines(Letter, Out);
    std::uint32_t Line = 0;
    for (const TRun* Run = First; Run != End; ++Run) {
        for (; Line < Run->Line; ++Line)
            Out.Append(RowEnd);
        AppendRun(Grid, *Run, Options, Escaper, Row);
    }
    for (; Line + 1 < Lines; ++Line)
        Out.Append(RowEnd);
    CloseCellLines(Out);
}

// "\multicolumn{n}{spec}{", for a merge or a cell of its own alignment:
// the bars as the column line would draw them at its two ends.
void OpenMerge(std::size_t First, std::size_t Span, std::size_t Width, std::string_view Letter,
               const TTableOptions& Options, TLineBuffer& Out) {
    Out.Append("\\multicolumn{");
    Out.Append(std::to_string(Span));
    Out.Append("}{");
    const bool Bars = DrawsVerticalRules(Options);
    if (Bars && First == 0 && Options.LeftRule)
        Out.Append("|");
    Out.Append(Letter);
    const bool Last = First + Span == Width;
    if (Bars && ((Last && Options.RightRule) || (!Last && Options.InnerColumnRules)))
        Out.Append("|");
    Out.Append("}{");
}

// The whole of a cell's text as one string, for whether it is a number.
std::string PlainTextOf(const TGrid& Grid, const TGridCell& Cell) {
    if (LinesOf(Grid, Cell) > 1)
        return "-"; // lines of their own: no number
    std::string Text;
    for (std::uint32_t R = 0, Runs = RunsOf(Grid, Cell); R < Runs; ++R)
        Text += TextOf(Grid, Grid.Runs[Cell.FirstRun + R]);
    return Text;
}

TCellAlignment SheetAlignment(const TGridCell& Cell) {
    return Cell.Alignment == caColumn ? caLeft : Cell.Alignment; // a browser's start
}

// Each column's letter where the options make the columns differ: the
// alignment that most of its body cells have, and siunitx's S columns.
std::vector<std::string> LettersOf(const TGrid& Grid, const TTableOptions& Options,
                                   std::size_t Width) {
    std::vector<std::string> Letters;
    if (!NeedsNumbers(Options))
        return Letters;
    std::vector<std::size_t> Counts(Width * 3, 0); // left, centre, right
    std::vector<TColumnNumbers> Numbers(Width);
    for (const TGridCell& Cell : Grid.Cells) {
        if (Cell.Row == 0 || Cell.Header || Cell.ColumnSpan != 1 || Cell.Column >= Width)
            continue;
        ++Counts[Cell.Column * 3 + (SheetAlignment(Cell) - caLeft)];
        Numbers[Cell.Column].Add(PlainTextOf(Grid, Cell));
    }
    for (std::size_t C = 0; C < Width; ++C) {
        std::string Letter(AlignmentLetter(Options.ColumnAlignment));
        if (Options.ColumnAlignment == aiSheet) {
            const std::size_t* const Of = &Counts[C * 3];
            Letter = Of[2] > Of[0] && Of[2] > Of[1] ? "r" : Of[1] > Of[0] ? "c" : "l";
        }
        if (Options.Numbers == ncSiunitx && Numbers[C].Plain())
            Letter = SiunitxLetter(Numbers[C]);
        Letters.push_back(std::move(Letter));
    }
    return Letters;
}

// What the frame needs of the cells' runs before the first line, in one
// pass over the cells and their runs, which a large table holds more of
// than the cache does.
struct TCellFacts {
    // Each column's widest cell in characters, summed: a cell of lines as
    // wide as its longest, and a merged cell left to the columns' own cells.
    std::size_t WidestCells = 0;
    std::size_t MergedCells = 0; // across columns or rows
    bool Struck = false;         // some run is struck through
    bool Colored = false;        // some run's colour is written
};

// Whether a byte of Text continues a character of UTF-8, eight bytes a
// step: where none does, as in most tables, a run's characters are its
// bytes.
bool HasContinuationByte(std::string_view Text) {
    constexpr std::uint64_t High = 0x8080808080808080u;
    std::uint64_t Seen = 0;
    std::size_t I = 0;
    for (; I + sizeof Seen <= Text.size(); I += sizeof Seen) {
        std::uint64_t Word;
        std::memcpy(&Word, Text.data() + I, sizeof Word);
        Seen |= Word & ~(Word << 1); // the top bit set, the next one clear
    }
    for (; I < Text.size(); ++I)
        Seen |= StartsCharacter(Text[I]) ? 0 : High;
    return (Seen & High) != 0;
}

TCellFacts FactsOf(const TGrid& Grid, const TTableOptions& Options, std::size_t Width) {
    TCellFacts Facts;
    const TRun* const Runs = Grid.Runs.data();
    const std::size_t RunCount = Grid.Runs.size(), CellCount = Grid.Cells.size();
    // Every run, those before the first cell's, which belong to no cell,
    // included.
    std::uint32_t Flags = 0;
    for (std::size_t R = 0; R < RunCount; ++R)
        Flags |= FlagWordOf(Runs[R]);
    Facts.Struck = (Flags & FlagBitsOf([](TRun& Run) { Run.Strike = true; })) != 0;
    if (Options.Colors)
        for (std::size_t R = 0; R < RunCount; ++R)
            Facts.Colored |= WritesTextColor(Runs[R], Options);
    const std::size_t TextSize = Grid.Text.size();
    const auto TextEnd = [&](std::size_t R) {
        return R + 1 < RunCount ? Runs[R + 1].Offset : TextSize;
    };
    const bool Bytewise = !HasContinuationByte(std::string_view(Grid.Text.data(), TextSize));
    std::vector<std::size_t> Widest(Width, 0);
    for (std::size_t I = 0; I < CellCount; ++I) {
        const TGridCell& Cell = Grid.Cells[I];
        if (Cell.ColumnSpan != 1 || Cell.RowSpan != 1) { // one test where both are 1
            Facts.MergedCells += Cell.RowSpan > 1 || Cell.ColumnSpan > 1;
            if (Cell.ColumnSpan != 1)
                continue;
        }
        if (Cell.Column >= Width)
            continue;
        const std::size_t First = Cell.FirstRun;
        const std::size_t End = I + 1 < CellCount ? Grid.Cells[I + 1].FirstRun : RunCount;
        if (First == End)
            continue;
        std::size_t Longest = 0;
        if (Bytewise && Runs[First].Line == Runs[End - 1].Line) {
            Longest = TextEnd(End - 1) - Runs[First].Offset; // one line: its runs' bytes
        } else {
            std::size_t Line = 0;
            std::uint32_t At = 0;
            for (std::size_t R = First; R < End; ++R) {
                const TRun& Run = Runs[R];
                if (Run.Line != At) {
                    At = Run.Line;
                    Line = 0;
                }
                const std::size_t To = TextEnd(R);
                if (Bytewise)
                    Line += To - Run.Offset;
                else
                    for (std::size_t B = Run.Offset; B < To; ++B)
                        Line += StartsCharacter(Grid.Text[B]);
                Longest = std::max(Longest, Line);
            }
        }
        Widest[Cell.Column] = std::max(Widest[Cell.Column], Longest);
    }
    Facts.WidestCells = std::accumulate(Widest.begin(), Widest.end(), std::size_t{0});
    return Facts;
}

// What the strike-through, merges, colours, S columns and, in markup mode,
// the cells' commands need.
unsigned PackagesOf(const TGrid& Grid, const TTableOptions& Options,
                    const std::vector<std::string>& Letters, const TCellFacts& Facts) {
    unsigned Packages = Facts.Struck ? pkUlem : 0u;
    if (Options.Multirow && std::any_of(Grid.Cells.begin(), Grid.Cells.end(),
                                        [](const TGridCell& C) { return C.RowSpan > 1; }))
        Packages |= pkMultirow;
    if (Facts.Colored || std::any_of(Grid.Backgrounds.begin(), Grid.Backgrounds.end(),
                                     [&Options](const TCellBackground& B) {
                                         return WritesBackground(B.Color, Options);
                                     }))
        Packages |= pkXcolor;
    if (std::any_of(Letters.begin(), Letters.end(), IsSiunitxLetter))
        Packages |= pkSiunitx;
    // A command begins at a backslash: a run without one needs no package,
    // and most tables hold none at all.
    const auto HasBackslash = [](std::string_view Text) {
        return !Text.empty() && std::memchr(Text.data(), '\\', Text.size()) != nullptr;
    };
    if (Options.Escape == emMarkup &&
        HasBackslash(std::string_view(Grid.Text.data(), Grid.Text.size()))) {
        TTextMeasure Commands = TTextMeasure::CommandsOnly();
        for (const TRun& Run : Grid.Runs)
            if (HasBackslash(TextOf(Grid, Run))) {
                Commands.Feed(TextOf(Grid, Run));
                Commands.Feed("\n"); // no name runs on into the next run
            }
        Packages |= Commands.Size().Packages;
    }
    return Packages;
}

// What a cell of the table needs beside itself, the same for every cell.
struct TTableWriting {
    const TGrid& Grid;
    const TTableOptions& Options;
    const TTableShape& Shape;
    std::string_view Fallback, EveryColumn;
    TCellEscaper& Escaper;
    TRowLine& Row;
    std::vector<std::size_t>& CoveredUntil;
    std::vector<std::size_t>& MergeEnd;

    std::string_view ColumnOf(std::size_t X) const {
        return Shape.Letters ? ColumnLetter(Options, Shape, X) : EveryColumn;
    }
};

// A cell at slot X of row Y that the short path does not take: a merge, a
// header, one of its own alignment or background, one of an S column.
// Returns the slots it takes. Out of line, so that the loop of the common
// cells keeps its values in registers.
__attribute__((noinline)) std::size_t WriteCell(const TTableWriting& Table, const TGridCell& Cell,
                                                const TRun* FirstRun, const TRun* EndRun,
                                                std::size_t X, std::size_t Y) {
    const TGrid& Grid = Table.Grid;
    const TTableOptions& Options = Table.Options;
    const std::size_t Width = Table.Shape.Columns;
    const bool Sheet = Options.ColumnAlignment == aiSheet;
    const std::string_view Fallback = Table.Fallback;
    TLineBuffer& Out = Table.Row.Line;
    const std::size_t Span = std::clamp<std::size_t>(Cell.ColumnSpan, 1, Width - X);
    // A header cell keeps its own alignment; so does a merge
    // where the columns follow the sheet.
    const bool HeaderLike = Cell.Header || (Sheet && Y == 0);
    const TCellAlignment Alignment = !HeaderLike && !(Sheet && Span > 1) ? caColumn
                                     : Sheet                             ? SheetAlignment(Cell)
                                                                         : Cell.Alignment;
    const std::string_view Column = Table.ColumnOf(X);
    const bool Numbers = Span == 1 && IsSiunitxLetter(Column);
    std::string_view Letter = LetterOf(Alignment, Fallback);
    const bool Own = Span > 1 || (!Numbers && Alignment != caColumn && Letter != Column);
    if (!Own && !Numbers && !Column.empty())
        Letter = Column; // a cell of lines aligns them as its column
    const std::size_t Rows = std::min<std::size_t>(Cell.RowSpan, Grid.Height - Y);
    const bool Multirow = Options.Multirow && Rows > 1;
    const bool Braced = Numbers && (Cell.Header || Y == 0); // text to siunitx
    if (Own)
        OpenMerge(X, Span, Width, Letter, Options, Out);
    if (const std::uint32_t Background = BackgroundOf(Grid, Cell);
        WritesBackground(Background, Options)) {
        Out.Append("\\cellcolor[HTML]{");
        AppendColor(Background, Out);
        Out.Append("}");
    }
    if (Multirow) {
        Out.Append("\\multirow{");
        Out.Append(std::to_string(Rows));
        Out.Append("}{*}{");
    }
    if (Braced)
        Out.Append("{");
    AppendCellText(Grid, FirstRun, EndRun, Letter, Options, Table.Escaper, Table.Row);
    if (Braced)
        Out.Append("}");
    if (Multirow)
        Out.Append("}");
    if (Own)
        Out.Append("}");
    for (std::size_t C = X; C < X + Span; ++C) {
        Table.CoveredUntil[C] = Y + std::max<std::size_t>(Cell.RowSpan, 1);
        Table.MergeEnd[C] = X + Span;
    }
    return Span;
}

TConversionReport WriteGrid(const TGrid& Grid, const TTableOptions& Options, const TLineSink& Sink,
                            const TCancelFlag* Cancel) {
    const std::size_t Width = std::max<std::size_t>(Grid.Width, 1);
    const std::vector<std::string> Letters = LettersOf(Grid, Options, Width);
    const TCellFacts Facts = FactsOf(Grid, Options, Width);
    const TTableShape Shape{Width, Grid.Height, PackagesOf(Grid, Options, Letters, Facts),
                            Letters.empty() ? nullptr : &Letters, Facts.WidestCells};
    const bool Sheet = Options.ColumnAlignment == aiSheet;
    // Asked once, not at every cell: the same for the whole table.
    const std::string_view Fallback = OwnLetter(Options);
    const std::string_view EveryColumn = AlignmentLetter(Options.ColumnAlignment);
    EmitOpening(Options, Shape, Sink);
    // For each column: the row below the last one that a merge from above
    // covers, and the column just past that merge.
    std::vector<std::size_t> CoveredUntil(Width, 0), MergeEnd(Width, 0);
    // Without merges, a cell of one slot leaves CoveredUntil as no merge
    // does: not past the next row.
    const bool Merges = Facts.MergedCells > 0;
    TCellEscaper Escaper(Options.Escape, Options.Unicode);
    TRowLine Row(Options, Sink, Escaper);
    TLineBuffer& Line = Row.Line;
    const TTableWriting Table{Grid,    Options, Shape,        Fallback, EveryColumn,
                              Escaper, Row,     CoveredUntil, MergeEnd};
    std::vector<TColumnStretch> Stretches;
    const std::size_t Rows = Grid.Height;
    const TFlatArray<TGridCell>& Cells = Grid.Cells;
    const TRun* const Runs = Grid.Runs.data();
    std::size_t Next = 0; // the next cell, in this row or a later one
    for (std::size_t Y = 0; Y < Rows; ++Y) {
        CheckCancel(Cancel);
        Line.Assign(RowIndent);
        Row.SpillAt = SpillLength(Options, Rows, Y);
        Row.Spilled = false;
        // Where the columns follow the sheet, the first row's cells keep
        // their own alignment.
        const bool ColumnsAlign = !(Sheet && Y == 0);
        for (std::size_t X = 0; X < Width;) {
            if (X > 0) {
                if (Line.Length() >= Row.SpillAt)
                    Row.Spill();
                Line.Append(" & ");
            }
            // Most slots hold the next cell: no cell to pass over first.
            if (Next >= Cells.size() || Cells[Next].Row != Y || Cells[Next].Column != X)
                while (Next < Cells.size() &&
                       (Cells[Next].Row < Y || (Cells[Next].Row == Y && Cells[Next].Column < X)))
                    ++Next; // overlaps another: not in the grid
            const bool Here = Next < Cells.size() && Cells[Next].Row == Y;
            if (Here && Cells[Next].Column == X) {
                const TGridCell& Cell = Cells[Next++];
                const std::size_t RunsEnd =
                    Next < Cells.size() ? Cells[Next].FirstRun : Grid.Runs.size();
                const TRun* const FirstRun = Runs + Cell.FirstRun;
                const TRun* const EndRun = Runs + RunsEnd;
                if (Cell.ColumnSpan == 1 && Cell.RowSpan == 1 && !Cell.Header &&
                    !Cell.HasBackground && ColumnsAlign &&
                    !(Shape.Letters && IsSiunitxLetter(Table.ColumnOf(X)))) {
                    // Most cells: one slot, in the column's alignment, nothing
                    // around the text.
                    // One run: by index, as a grid without runs has no pointer to add to.
                    if (RunsEnd == Cell.FirstRun + std::size_t(1) && FirstRun->Line == 0) {
                        if (IsPlain(*FirstRun, Row.WrapperBits))
                            Row.AppendText(Escaper, TextOf(Grid, *FirstRun));
                        else
                            AppendWrappedRun(Grid, *FirstRun, Options, Escaper, Row);
                    } else {
                        const std::string_view Column = Table.ColumnOf(X);
                        AppendCellText(Grid, FirstRun, EndRun, Column.empty() ? Fallback : Column,
                                       Options, Escaper, Row);
                    }
                    if (Merges) {
                        CoveredUntil[X] = Y + 1;
                        MergeEnd[X] = X + 1;
                    }
                    ++X;
                    continue;
                }
                X += WriteCell(Table, Cell, FirstRun, EndRun, X, Y);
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
                OpenMerge(X, End - X, Width, Fallback, Options, Line);
                Line.Append("}");
            }
            X = End;
        }
        if (!Row.Spilled)
            GuardRowStart(Options, Line, Row.Scratch);
        Line.Append(RowEnd);

        const bool IsLast = Y + 1 == Rows;
        if (HasRuleAfterRow(Options, Shape, Y, IsLast)) {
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
            AppendRulesAfterRow(Options, Shape, Y, IsLast, Line, Crossed ? &Stretches : nullptr);
        }
        if (Y == 0)
            EmitHeaderRow(Options, Shape, Line.View(), Sink);
        else
            Sink(Line.View());
    }
    EmitClosing(Options, Shape, Sink);
    TConversionReport Report{Grid.Height,
                             Width,
                             IsLongTable(Options, Grid.Height),
                             FittingOf(Options, Shape),
                             Escaper.Untypeset(),
                             Escaper.Dropped()};
    Report.MergedCells = Facts.MergedCells;
    return Report;
}

} // namespace

TConversionReport ConvertGrid(const TGrid& Grid, const TTableOptions& Options,
                              const TLineSink& Sink, const TCancelFlag* Cancel) {
    if (!Options.CaptionEnabled || !Options.CaptionText.empty() || Grid.Caption.empty())
        return WriteGrid(Grid, Options, Sink, Cancel);
    TTableOptions WithCaption = Options;
    WithCaption.CaptionText = Grid.Caption;
    return WriteGrid(Grid, WithCaption, Sink, Cancel);
}

std::vector<std::string> ConvertGrid(const TGrid& Grid, const TTableOptions& Options) {
    std::vector<std::string> Lines;
    ConvertGrid(Grid, Options, [&Lines](std::string_view L) { Lines.emplace_back(L); });
    return Lines;
}

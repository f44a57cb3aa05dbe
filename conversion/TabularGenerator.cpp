/*
 * Measures tab-separated text (rows, columns, the longest row, the widest cells, the commands that
 * need packages, and each column's numbers), then writes it as a LaTeX tabular. TTextMeasure::Feed
 * takes the text in blocks: 64-byte rounds on SSE2 or AVX2 masks where built, and a byte loop for
 * the rest. Offsets into the whole text allow separately measured pieces to be joined. TRowWriter
 * holds each finished row as pending until the next one arrives, so its row end and rules can
 * depend on whether it is the header or the last row. It splits overlong rows into lines through
 * SpillRow. ConvertTable measures first, refuses rows over MaxRowBytes, then feeds the same text
 * to a TTabularWriter.
 */
#include "TabularGenerator.h"

#include "ByteMasks.h"
#include "KnownCommands.h"
#include "TabularFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Each column's letter where the options make the columns differ: numbers
// right and text left as a sheet shows them, and siunitx's S columns.
std::vector<std::string> LettersOf(const TTableOptions& Options, const TTextSize& Size) {
    // An empty result means every column takes the options' letter (Shape then passes null).
    std::vector<std::string> Letters;
    if (!NeedsNumbers(Options))
        return Letters;
    for (std::size_t C = 0; C < Size.Columns; ++C) {
        // A column with no entry gets a default TColumnNumbers: not Seen, so it counts as text and
        // is never plain.
        const TColumnNumbers Numbers = C < Size.Numbers.size() ? Size.Numbers[C] : TColumnNumbers();
        // For example, under aiSheet a column of "1,5" and "2,25" is Numbers and gets "r". Under
        // ncSiunitx, if Plain with a comma, it becomes "S[output-decimal-marker={,}]".
        std::string Letter = Options.ColumnAlignment != aiSheet
                                 ? std::string(AlignmentLetter(Options.ColumnAlignment))
                             : Numbers.Numbers() ? "r"
                                                 : "l";
        if (Options.Numbers == ncSiunitx && Numbers.Plain())
            Letter = SiunitxLetter(Numbers);
        Letters.push_back(std::move(Letter));
    }
    return Letters;
}

} // namespace

#if defined(__SSE2__)
// Sixteen or thirty-two bytes a load, sixty-four a round, with the rows that
// end among them found from bit masks; stops before a lone CR, which the
// bytes one by one take.
template <bool Wide>
inline __attribute__((always_inline)) const char*
TTextMeasure::RoundsOf(TTextMeasure& M, const char* P, const char* const End) {
    // The counts in a local, which the loads cannot alias.
    TRowCounts Counts = M.Counts;
    const bool FindCommands = M.FindCommands;
    // A CR before the round's first byte; a round never starts with the LF
    // of a pair that the bytes one by one began.
    std::uint64_t CarryCR = 0;
    // Needs more than 64 bytes left, so P[64] can be read for the last LF test. A name still open
    // at entry is finished by the byte loop.
    while (!M.InName && End - P > 64) {
        TByteMasks Bits;
#if defined(__x86_64__)
        if constexpr (Wide)
            Bits = MasksAvx2(P, '\t', '\\', FindCommands);
        else
#endif
            Bits = MasksSse2(P, '\t', '\\', FindCommands);
        // BeforeLF has bit i set where byte i+1 is LF, so a CR bit missing from it marks a lone
        // CR. The round then breaks without moving P. The byte loop takes a byte and calls Rounds
        // again, so rounds resume once the CR is behind.
        const std::uint64_t BeforeLF = (Bits.LF >> 1) | (std::uint64_t{P[64] == '\n'} << 63);
        if ((Bits.CR & ~BeforeLF) != 0)
            break;
        // ReadName starts at the byte after each backslash bit and may read past this round, up to
        // End.
        for (; Bits.Second != 0; Bits.Second &= Bits.Second - 1)
            M.ReadName(P + __builtin_ctzll(Bits.Second) + 1, End);
        const std::uint64_t Text = ~(Bits.CR | Bits.LF);
        // A CR LF pair's row ends at its CR, as one byte at a time has it.
        const std::uint64_t AfterCR = (Bits.CR << 1) | CarryCR;
        unsigned From = 0;
        for (std::uint64_t Ends = Bits.LF; Ends != 0; Ends &= Ends - 1) {
            const unsigned At = static_cast<unsigned>(__builtin_ctzll(Ends));
            // Bits From through At inclusive, that is, this row's part of the round. For example,
            // From 0 and At 9 keep bits 0 to 9.
            const std::uint64_t Span =
                (~std::uint64_t{0} >> (63 - At)) & (~std::uint64_t{0} << From);
            Counts.Tabs += static_cast<std::size_t>(__builtin_popcountll(Bits.First & Span));
            Counts.HasText = Counts.HasText || (Text & Span) != 0;
            // Shift plus an address gives the byte's offset in the whole fed text.
            Counts.EndRowAt(M.Shift + reinterpret_cast<std::uintptr_t>(P) + At -
                            ((AfterCR >> At) & 1));
            From = At + 1;
        }
        CarryCR = Bits.CR >> 63;
        // From is 64 when the last LF is byte 63. A shift by 64 would be undefined, so that case
        // gives no bits.
        const std::uint64_t Rest = From < 64 ? ~std::uint64_t{0} << From : 0;
        Counts.Tabs += static_cast<std::size_t>(__builtin_popcountll(Bits.First & Rest));
        Counts.HasText = Counts.HasText || (Text & Rest) != 0;
        P += 64;
        // ReadName reached End: every byte from here to End is a letter of that name. They hold no
        // tab and no break, so the rest of the block is skipped.
        if (M.InName) {
            // A name ran on to the block's end: nothing but letters.
            Counts.HasText = true;
            P = End;
        }
    }
    // The counts were kept in a local during the loop and are written back only here.
    M.Counts = Counts;
    return P;
}

const char* TTextMeasure::RoundsPlain(TTextMeasure& M, const char* P, const char* End) {
    return RoundsOf<false>(M, P, End);
}

#if defined(__x86_64__)
// The target attribute compiles the AVX2 rounds in this function alone. Rounds calls it only when
// RunsAvx2 holds at run time.
__attribute__((target("avx2,popcnt"))) const char*
TTextMeasure::RoundsWide(TTextMeasure& M, const char* P, const char* End) {
    return RoundsOf<true>(M, P, End);
}
#endif

const char* TTextMeasure::Rounds(const char* P, const char* End) {
#if defined(__x86_64__)
    if (RunsAvx2())
        return RoundsWide(*this, P, End);
#endif
    return RoundsPlain(*this, P, End);
}
#endif

void TTextMeasure::EndName() {
    InName = false;
    if (const TKnownCommand* Command = FindCommand(Name))
        Found.Packages |= Command->Package;
    Name.clear();
}

// The name after a backslash at P; one that runs on past End is carried
// into the next block.
__attribute__((noinline, cold)) void TTextMeasure::ReadName(const char* P, const char* End) {
    // Reads at most 32 letters, and a name cut there is looked up as cut. A name that reaches End
    // stays open in Name and InName, and the byte loop or the next block goes on adding to it.
    const char* Q = P;
    while (Q != End && ((*Q >= 'a' && *Q <= 'z') || (*Q >= 'A' && *Q <= 'Z')) && Q - P < 32)
        ++Q;
    Name.assign(P, static_cast<std::size_t>(Q - P));
    if (Q == End) {
        InName = true;
        return;
    }
    EndName();
}

// Keeps at most MaxNumber + 1 bytes of a cell. That is enough for EndCell to tell that the cell is
// longer than MaxNumber, and the rest of the text is never stored.
void TCellNumbers::Append(std::string_view Bytes) {
    RowHasText = true;
    Cell.append(Bytes.substr(0, MaxNumber + 1 - std::min(Cell.size(), MaxNumber + 1)));
}

// Cells count only after the header, which is the first row that had text. A cell over MaxNumber
// bytes is added as "-" in place of its text. Columns grows to hold any column index it meets.
void TCellNumbers::EndCell() {
    if (HeaderDone) {
        if (Column >= Columns.size())
            Columns.resize(Column + 1);
        Columns[Column].Add(Cell.size() > MaxNumber ? std::string_view("-") : Cell);
    }
    Cell.clear();
    ++Column;
}

void TCellNumbers::NextRow() {
    HeaderDone = HeaderDone || RowHasText;
    RowHasText = false;
    Column = 0;
}

// A LF right after a CR, including one from the previous block, is skipped, so a CR LF pair ends
// one row. A tab marks its row as having text even when every cell is empty, so a row of tabs
// alone can be the header.
void TCellNumbers::Feed(std::string_view Block) {
    const char* P = Block.data();
    const char* const End = P + Block.size();
    while (P != End) {
        if (AfterCR) {
            AfterCR = false;
            if (*P == '\n' && ++P == End)
                break;
        }
        const char* Q = P;
        // The test "> '\r'" lets most bytes pass with one comparison. Only bytes up to CR are
        // checked against tab, CR and LF.
        while (Q != End &&
               (static_cast<unsigned char>(*Q) > '\r' || (*Q != '\t' && *Q != '\r' && *Q != '\n')))
            ++Q;
        if (Q != P)
            Append(std::string_view(P, static_cast<std::size_t>(Q - P)));
        if (Q == End)
            break;
        if (*Q == '\t') {
            RowHasText = true;
            EndCell();
        } else {
            EndRow();
            AfterCR = *Q == '\r';
        }
        P = Q + 1;
    }
}

// Cells and Widths see each whole block unchanged. Shift is chosen so that Shift plus a byte's
// address gives its offset in the whole text; uintptr_t wraps modulo, so this holds whatever the
// addresses.
void TTextMeasure::Feed(std::string_view Block) {
    if (FindNumbers)
        Cells.Feed(Block);
    if (FindWidths)
        Widths.Feed(Block);
    const char* P = Block.data();
    const char* const End = P + Block.size();
    Shift = Fed - reinterpret_cast<std::uintptr_t>(P);
    Fed += Block.size();
    // The row already ended at the CR that ended the previous block, so its LF is skipped.
    if (AfterCR && P != End) {
        AfterCR = false;
        if (*P == '\n')
            ++P;
    }
    while (P != End) {
#if defined(__SSE2__)
        // Rounds hands back P within 64 bytes of End, before a lone CR, or inside an open name.
        P = Rounds(P, End);
        if (P == End)
            break;
#endif
        const char C = *P++;
        // A byte that ends a name is handled below as well. For example, a second backslash closes
        // one name and opens the next.
        if (InName) {
            if (((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z')) && Name.size() < 32)
                Name += C;
            else
                EndName();
        }
        if (C == '\\' && !InName && FindCommands)
            InName = true;
        if (C != '\r' && C != '\n') {
            Counts.Tabs += C == '\t';
            Counts.HasText = true;
            continue;
        }
        // A row ends at its break byte; for a CR LF pair, that is the CR.
        Counts.EndRowAt(Shift + reinterpret_cast<std::uintptr_t>(P - 1));
        if (C == '\r') {
            if (P == End)
                AfterCR = true;
            else if (*P == '\n')
                ++P;
        }
    }
}

__attribute__((noinline, cold)) void TRowCounts::AddMark(std::uintptr_t Offset) {
    Marks->push_back({Offset, Rows});
    // The next mark falls MarkEvery bytes after this one, counted from Offset - 1.
    MarkAt = Offset - 1 + MarkEvery;
}

// Finds the first row break at or after From. A CR gives a start after it, with the after-CR flag
// set, so a LF that follows is skipped as part of the pair. A LF at From whose CR came just before
// gives a start at the LF itself, with the flag set. Returns false when the window has no break.
bool FindPieceStart(std::string_view Window, std::size_t From, TPieceStart& Start) {
    for (std::size_t I = From; I < Window.size(); ++I) {
        if (Window[I] == '\n') {
            Start =
                I > 0 && Window[I - 1] == '\r' ? TPieceStart{I, true} : TPieceStart{I + 1, false};
            return true;
        }
        if (Window[I] == '\r') {
            Start = {I + 1, true};
            return true;
        }
    }
    return false;
}

// Fails when these counts ended no row. With Rows 10 and Empty 2, Before is 11, so a piece's mark
// at its row 3 is stored as row 14. Tabs, HasText and RowStart come from the piece, since its open
// row is now the last.
bool TRowCounts::Join(const TRowCounts& Piece, const std::vector<TRowMark>& PieceMarks) {
    if (Rows == 0)
        return false;
    // The piece's first row is the one after these counts' last, and its
    // own count starts at one: the row before it.
    const std::size_t Before = Rows + Empty - 1;
    if (Marks)
        for (const TRowMark& Mark : PieceMarks)
            Marks->push_back({Mark.Offset, Before + Mark.Rows});
    if (Piece.Rows > 1) {
        Rows = Before + Piece.Rows;
        Empty = Piece.Empty;
    } else {
        Empty += Piece.Empty;
    }
    Columns = std::max(Columns, Piece.Columns);
    Longest = std::max(Longest, Piece.Longest);
    Tabs = Piece.Tabs;
    HasText = Piece.HasText;
    RowStart = Piece.RowStart;
    MarkAt = Piece.MarkAt;
    MarkEvery = Piece.MarkEvery;
    return true;
}

// Fed starts at the piece's offset, so offsets and marks are positions in the whole text. AfterCR
// comes from FindPieceStart.
void TTextMeasure::StartPiece(std::uint64_t Offset, bool AfterCR) {
    Fed = static_cast<std::uintptr_t>(Offset);
    Counts.StartPiece(Fed);
    Widths.SkipSample();
    this->AfterCR = AfterCR;
}

// Per-column numbers cannot be joined, and neither can widths that were not sampled; in both cases
// this fails and Counts is not touched. Otherwise the piece's name state and AfterCR are taken
// over, since the piece's end is now the end.
bool TTextMeasure::Join(const TTextMeasure& Piece) {
    if (FindNumbers || (FindWidths && !Widths.Sampled()) ||
        !Counts.Join(Piece.Counts, Piece.Marked))
        return false;
    Found.Packages |= Piece.Found.Packages;
    Name = Piece.Name;
    InName = Piece.InName;
    AfterCR = Piece.AfterCR;
    Fed = Piece.Fed;
    return true;
}

// Works on copies, so Feed can go on after Size(). Detaching Marks and setting MarkAt to the
// maximum stop the final EndRowAt from recording a mark. A name still open at the end is looked up
// too.
TTextSize TTextMeasure::Size() const {
    TTextSize Result = Found;
    if (InName)
        if (const TKnownCommand* Command = FindCommand(Name))
            Result.Packages |= Command->Package;
    TRowCounts Last = Counts;
    Last.Marks = nullptr;
    Last.MarkAt = ~std::uintptr_t{0};
    if (Last.HasText)
        Last.EndRowAt(Fed); // a final row with no break after it
    Result.Rows = Last.Rows;
    Result.Columns = Last.Columns;
    Result.LongestRow = Last.Longest;
    Result.WidestCells = Widths.Characters(Last.Longest, Last.Columns);
    if (FindNumbers) {
        TCellNumbers Rest = Cells;
        if (Rest.RowHasText || !Rest.Cell.empty())
            Rest.EndRow(); // a final row with no break after it
        Result.Numbers = std::move(Rest.Columns);
    }
    return Result;
}

TTextSize MeasureText(std::string_view Text, bool FindCommands, bool FindNumbers) {
    TTextMeasure Measure(FindCommands, FindNumbers);
    Measure.Feed(Text);
    return Measure.Size();
}

// Escaper reads this->Options, because the parameter has been moved from. Letters and BracedHeader
// are set before the loop because Shape() uses them. There are four row ends: bit 0 marks the
// header (Index 0, or 1 for any inner row) and bit 1 marks the last row. Bytes keeps the first
// bytes of each, for one fixed-size copy in EmitPending.
TRowWriter::TRowWriter(TTableOptions Options, TTextSize Size, TLineSink Sink)
    : Options(std::move(Options)), Size(Size), Escaper(this->Options.Escape, this->Options.Unicode),
      Sink(std::move(Sink)) {
    SpillAt = SpillLength(this->Options, this->Size.Rows, 0);
    Letters = LettersOf(this->Options, this->Size);
    BracedHeader = std::any_of(Letters.begin(), Letters.end(), IsSiunitxLetter);
    Current.Assign(RowIndent);
    for (int Place = 0; Place < 4; ++Place) {
        TLineBuffer End;
        End.Append(RowEnd);
        AppendRulesAfterRow(this->Options, Shape(), Place & 1 ? 0 : 1, Place & 2, End);
        TRowEnd& Kept = RowEnds[Place];
        Kept.Text.assign(End.View());
        std::memcpy(Kept.Bytes, Kept.Text.data(), std::min(Kept.Text.size(), sizeof Kept.Bytes));
    }
}

// Cell packages count only in markup mode, where the cells' commands reach the output.
TTableShape TRowWriter::Shape() const {
    return {Size.Columns, Size.Rows,
            (Options.Escape == emMarkup ? Size.Packages : 0u) | (BracedHeader ? pkSiunitx : 0u),
            Letters.empty() ? nullptr : &Letters, Size.WidestCells};
}

// Empty rows before the first row, and every row once Size.Rows are written, are dropped. Empty
// rows in between are written with empty cells. Short rows are padded with " & " up to
// Size.Columns. The row before this one is put out as not last, since this one follows it.
void TRowWriter::EndRow(bool Empty, std::size_t Cells) {
    CheckCancel(Cancel);
    if ((Empty && Written == 0) || Written == Size.Rows) {
        // Empty lines around the rows.
        Current.Assign(RowIndent);
        return;
    }
    if (!Opened) {
        Opened = true;
        EmitOpening(Options, Shape(), Sink);
    }
    for (std::size_t Cell = Cells; Cell < Size.Columns; ++Cell)
        Current.Append(" & ");
    if (!Spilled)
        GuardRowStart(Options, Current, Guarded);
    if (HavePending)
        EmitPending(false);
    Pending.Swap(Current);
    HavePending = true;
    Spilled = false;
    // After the header is written, SpillAt takes the body rows' length.
    if (Written++ == 0)
        SpillAt = SpillLength(Options, Size.Rows, Written);
    Current.Assign(RowIndent);
}

// Before the first piece of a row goes out, the pending row must go out, as not last. That piece
// gets the row-start guard; later pieces do not.
void TRowWriter::SpillRow() {
    if (!Opened) {
        Opened = true;
        EmitOpening(Options, Shape(), Sink);
    }
    if (!Spilled && HavePending) {
        EmitPending(false);
        HavePending = false;
    }
    SpillLine(Options, !Spilled, Current, Guarded, Sink);
    Spilled = true;
}

void TRowWriter::AppendCellText(std::string_view Text) {
    AppendTextInLines(Escaper, Text, Current, SpillAt, [this] { SpillRow(); });
}

// Opens the frame even if no row came, so an empty table still has one. The pending row is the
// last and gets the last row's rules.
void TRowWriter::Close() {
    if (!Opened) {
        Opened = true;
        EmitOpening(Options, Shape(), Sink);
    }
    if (HavePending)
        EmitPending(true);
    EmitClosing(Options, Shape(), Sink);
}

// For a writer that starts at a later piece: the frame counts as open, and Written and SpillAt
// follow the mark's row count.
void TRowWriter::ResumeRows(std::size_t Rows) {
    Opened = true;
    Written = Rows;
    SpillAt = SpillLength(Options, Size.Rows, Written);
}

void TRowWriter::EndSegment() {
    if (HavePending)
        EmitPending(false);
    HavePending = false;
}

// Index is the pending row's, since Written already counts it. The fast path copies all of Bytes
// into space from Reserve, then SetEnd trims the line to the end's real length.
void TRowWriter::EmitPending(bool IsLast) {
    const std::size_t Index = Written - 1;
    const TRowEnd& End = RowEnds[(Index == 0 ? 1 : 0) | (IsLast ? 2 : 0)];
    if (End.Text.size() <= sizeof End.Bytes) {
        char* Out = Pending.Reserve(sizeof End.Bytes);
        std::memcpy(Out, End.Bytes, sizeof End.Bytes);
        Pending.SetEnd(Out + End.Text.size());
    } else {
        Pending.Append(End.Text);
    }
    if (Index == 0)
        EmitHeaderRow(Options, Shape(), Pending.View(), Sink);
    else
        Sink(Pending.View());
}

void AddSegmentReport(TConversionReport& Whole, const TConversionReport& Later) {
    Whole.Untypeset.Append(Later.Untypeset);
    Whole.Dropped += Later.Dropped;
}

TConversionReport TRowWriter::Report() const {
    return {Size.Rows,
            Size.Columns,
            IsLongTable(Options, Size.Rows),
            FittingOf(Options, Shape()),
            Escaper.Untypeset(),
            Escaper.Dropped()};
}

TTabularWriter::TTabularWriter(TTableOptions Options, TTextSize Size, TLineSink Sink)
    : TRowWriter(std::move(Options), Size, std::move(Sink)) {}

void TTabularWriter::Resume(const TRowMark& Mark, bool AfterCR) {
    ResumeRows(Mark.Rows);
    this->AfterCR = AfterCR;
}

// The first row cell by cell, each cell of an S column in braces, which
// siunitx then takes as text.
void TTabularWriter::CopyHeaderRow(const char*& P, const char* End) {
    // Braces each S-column cell so siunitx takes the header as text. For example, "Name\tValue"
    // with an S second column becomes "Name & {Value}". CurrentTabs counts the cells for EndRow's
    // padding.
    const char* Break = P;
    while (Break != End && *Break != '\r' && *Break != '\n')
        ++Break;
    const char* Cell = P;
    for (std::size_t Column = 0;; ++Column) {
        const char* const CellEnd = std::find(Cell, Break, '\t');
        if (Column > 0) {
            Current.Append(" & ");
            ++CurrentTabs;
        }
        const bool Braced = IsSiunitxLetter(ColumnLetter(Options, Shape(), Column));
        if (Braced)
            Current.Append("{");
        Escaper.AppendText(std::string_view(Cell, static_cast<std::size_t>(CellEnd - Cell)),
                           Current);
        if (Braced)
            Current.Append("}");
        if (CellEnd == Break)
            break;
        Cell = CellEnd + 1;
    }
    P = Break;
}

void TTabularWriter::Feed(std::string_view Block) {
    const char* P = Block.data();
    const char* const End = P + Block.size();
    if (AfterCR && P != End) {
        AfterCR = false;
        if (*P == '\n')
            ++P;
    }
    // If CopyRow stops before a break and before End, the row has reached SpillAt. That part goes
    // out, and the same row goes on.
    while (P != End) {
        if (BracedHeader && RowsWritten() == 0 && *P != '\r' && *P != '\n')
            CopyHeaderRow(P, End);
        else
            Escaper.CopyRow(P, End, Current, CurrentTabs, SpillAt);
        if (P == End)
            break;
        if (*P != '\r' && *P != '\n') {
            SpillRow(); // a row too long to hold whole
            continue;
        }
        const char C = *P++;
        EndTextRow();
        if (C == '\r') {
            if (P == End)
                AfterCR = true;
            else if (*P == '\n')
                ++P;
        }
    }
}

// A row that never spilled and holds nothing after the indent counts as empty. It has one more
// cell than it has tabs.
void TTabularWriter::EndTextRow() {
    Escaper.EndRow(Current);
    EndRow(!RowSpilled() && Current.Length() == RowIndent.size(), CurrentTabs + 1);
    CurrentTabs = 0;
}

// After a final break, the row here is empty and, with Size.Rows written, is dropped.
void TTabularWriter::Finish() {
    // A final piece with no break after it is a row.
    EndTextRow();
    Close();
}

TConversionReport ConvertTable(std::string_view Text, const TTableOptions& Options,
                               const TLineSink& Sink, const TCancelFlag* Cancel) {
    // Commands are sought only in markup mode. With a cancel flag, the text is measured in 1 MiB
    // blocks so CheckCancel runs between them. While writing, EndRow checks it at every row.
    TTextMeasure Measure(Options.Escape == emMarkup, NeedsNumbers(Options));
    if (Cancel) {
        constexpr std::size_t Block = std::size_t{1} << 20;
        for (std::size_t At = 0; At < Text.size(); At += Block) {
            CheckCancel(Cancel);
            Measure.Feed(Text.substr(At, Block));
        }
    } else {
        Measure.Feed(Text);
    }
    const TTextSize Size = Measure.Size();
    // Nothing is written; the report carries only RowTooLong.
    if (Size.LongestRow > MaxRowBytes) {
        TConversionReport Refused;
        Refused.RowTooLong = true;
        return Refused;
    }
    TTabularWriter Writer(Options, Size, Sink);
    Writer.Cancel = Cancel;
    Writer.Feed(Text);
    Writer.Finish();
    return Writer.Report();
}

std::vector<std::string> ConvertTable(std::string_view Text, const TTableOptions& Options) {
    std::vector<std::string> Lines;
    ConvertTable(Text, Options, [&Lines](std::string_view L) { Lines.emplace_back(L); });
    return Lines;
}

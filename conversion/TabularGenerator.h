// Turns the text of a copied cell range (TAB between cells, a line break
// after each row) into the lines of a LaTeX tabular. A first reading
// measures the table: its widest row sets the column count, and shorter
// rows are filled with empty cells. The writer then takes the text in
// blocks of whole rows; each output line leaves through the sink, without
// a terminator, as soon as it is known. Only the row being read and the one
// before it are held, since the last row's rules are known only at the end.
#pragma once

#include "Cancel.h"
#include "ColumnWidths.h"
#include "Escape.h"
#include "LineBuffer.h"
#include "Numbers.h"
#include "TableOptions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using TLineSink = std::function<void(std::string_view Line)>;

// Rows end at CR LF, a lone LF or a lone CR; the empty piece after a final
// break is no row, and neither are empty lines before the first row with
// text or after the last.
struct TTextSize {
    std::size_t Columns = 1;
    std::size_t Rows = 0;
    // The packages of the known commands that the text names, for markup
    // mode's package line; a command the escaper writes as text only
    // costs a package the preamble need not have had.
    unsigned Packages = 0;
    std::size_t LongestRow = 0; // in bytes, its break not counted
    // Each column's widest cell in characters, summed: how wide it prints.
    std::size_t WidestCells = 0;
    // What each column's body cells are, below the first row; only where
    // asked for.
    std::vector<TColumnNumbers> Numbers;
};

// Whether the options need to know which columns hold numbers.
inline bool NeedsNumbers(const TTableOptions& Options) {
    return Options.ColumnAlignment == aiSheet || Options.Numbers == ncSiunitx;
}

// The longest row the writers take: far beyond any table that TeX can read,
// and short enough that what it becomes fits in memory.
constexpr std::size_t MaxRowBytes = std::size_t{64} << 20;

// Where a segment of the rows may start, so that the rows can be written
// in segments, each by a writer of its own, and joined in order: the offset
// of a record's first byte, just past the break of a row with text, and the
// rows before it, the empty ones among them counted.
struct TRowMark {
    std::uint64_t Offset = 0;
    std::size_t Rows = 0;
};

// Where a piece of a text may start, for a measure in pieces: past the
// first byte of a row break, where the measures count a row's bytes from;
// where that byte is a CR, the piece's reader skips the LF that may follow.
struct TPieceStart {
    std::size_t At = 0; // in the window searched
    bool AfterCR = false;
};
// The piece start at the first row break in Window from its byte From on;
// a LF there that follows a CR belongs to it. False where Window holds no
// break there.
bool FindPieceStart(std::string_view Window, std::size_t From, TPieceStart& Start);

// The rows so far, and the one being read: what the measures of text and
// of CSV count alike.
struct TRowCounts {
    std::size_t Rows = 0, Columns = 1;
    std::size_t Tabs = 0;  // in the row being read: its cells less one
    bool HasText = false;  // the row being read has a byte
    std::size_t Empty = 0; // empty rows since the last with text
    std::size_t Longest = 0;
    std::uintptr_t RowStart = 0; // where the row being read began, as an offset
    // Where asked for, a mark after the first row with text that ends at
    // or past MarkAt, and the next one MarkEvery bytes later; a pointer, as
    // the rounds copy the counts into a local.
    std::uintptr_t MarkAt = ~std::uintptr_t{0};
    std::size_t MarkEvery = 0;
    std::vector<TRowMark>* Marks = nullptr;

    void EndRow() {
        if (HasText) {
            Rows += Empty + 1;
            Empty = 0;
            Columns = std::max(Columns, Tabs + 1);
        } else if (Rows != 0) {
            ++Empty; // a row only if one with text follows
        }
        Tabs = 0;
        HasText = false;
    }
    // Break: the offset of the byte that ends the row.
    void EndRowAt(std::uintptr_t Break) {
        Longest = std::max<std::size_t>(Longest, Break - RowStart);
        RowStart = Break + 1;
        const bool Text = HasText;
        EndRow();
        if (Text && Break >= MarkAt) [[unlikely]]
            AddMark(Break + 1);
    }
    // Marks every Every bytes into Into, from the first row on.
    void MarkRows(std::size_t Every, std::vector<TRowMark>& Into) {
        MarkEvery = Every;
        MarkAt = 0;
        Marks = &Into;
    }
    void AddMark(std::uintptr_t Offset);
    // A piece of a longer text, from Offset on, where a row starts: counted
    // as though a row with text came before, so that its empty rows at the
    // start are counted where the rows that come before end in text.
    void StartPiece(std::uintptr_t Offset) {
        Rows = 1;
        RowStart = Offset;
    }
    // Takes up Piece, counted from StartPiece where these counts end, and
    // its marks into this one's, in order; the row being read is then the
    // piece's. False, and nothing taken, where no row with text came before.
    bool Join(const TRowCounts& Piece, const std::vector<TRowMark>& PieceMarks);
};

// Which columns hold numbers, from the cells one by one, beside the
// rounds, which see rows only: what the measures of text and of CSV find
// them by.
struct TCellNumbers {
    static constexpr std::size_t MaxNumber = 64; // bytes; a longer cell is text
    std::vector<TColumnNumbers> Columns;
    std::string Cell;
    std::size_t Column = 0;
    bool RowHasText = false, HeaderDone = false, AfterCR = false;

    // Text: a TAB between cells, a line break after each row.
    void Feed(std::string_view Block);
    // Cells given one by one: bytes of the cell being read, its end, and
    // the end of the row after its last cell.
    void Append(std::string_view Bytes);
    void EndCell();
    void NextRow();
    void EndRow() {
        EndCell();
        NextRow();
    }
};

// Measures text that arrives in blocks split anywhere.
class TTextMeasure {
public:
    // FindCommands: look for the commands' packages too, which only markup
    // mode writes. FindNumbers: which columns hold numbers, which costs a
    // reading cell by cell.
    explicit TTextMeasure(bool FindCommands = true, bool FindNumbers = false)
        : FindCommands(FindCommands), FindNumbers(FindNumbers) {}
    // For the packages of the commands that a text names, where it is no
    // table of its own (a caption, a web table's runs, CSV's raw bytes):
    // not its width either.
    static TTextMeasure CommandsOnly() {
        TTextMeasure M;
        M.FindWidths = false;
        return M;
    }
    // Marks where segments of the rows may start, about Every bytes apart;
    // before the first block.
    void MarkRows(std::size_t Every) { Counts.MarkRows(Every, Marked); }
    // As TCsvMeasure's: a piece of a longer text from Offset on, where a row
    // may start (FindPieceStart), for Join. Before the first block.
    void StartPiece(std::uint64_t Offset, bool AfterCR);
    // Every break ends a row: where the blocks so far end, a piece may
    // start.
    bool InRecord() const { return false; }
    // As TCsvMeasure's.
    bool Join(const TTextMeasure& Piece);
    void Feed(std::string_view Block);
    TTextSize Size() const;
    // The marks so far; those at or past the last row with text start no
    // segment.
    const std::vector<TRowMark>& Marks() const { return Marked; }

private:
    void EndName();
    void ReadName(const char* P, const char* End);
    const char* Rounds(const char* P, const char* End);
    template <bool Wide>
    static const char* RoundsOf(TTextMeasure& M, const char* P, const char* End);
    static const char* RoundsPlain(TTextMeasure& M, const char* P, const char* End);
    static const char* RoundsWide(TTextMeasure& M, const char* P, const char* End);

    TRowCounts Counts;
    TTextSize Found; // its packages; the rest comes from Counts
    bool FindCommands;
    bool FindNumbers;
    TCellNumbers Cells;
    bool FindWidths = true;
    TColumnWidths Widths;
    std::string Name; // of a command being read, after its backslash
    bool InName = false;
    bool AfterCR = false;
    std::uintptr_t Fed = 0;   // bytes of the blocks before this one
    std::uintptr_t Shift = 0; // from an address in the block to its offset
    std::vector<TRowMark> Marked;
};

TTextSize MeasureText(std::string_view Text, bool FindCommands = true, bool FindNumbers = false);

// How the frame fits a table that it judges wider than the line.
struct TFitting {
    bool Wide = false;          // judged wider than an article's line
    bool Boxed = false;         // a tabular, shrunk to the line by adjustbox
    const char* Font = nullptr; // a longtable's smaller size ("footnotesize"); null for none
    bool StillWide = false;     // a longtable wider than the line even in the smallest
};

// What a conversion wrote, for the filter's warnings and the window's
// message.
struct TConversionReport {
    std::size_t Rows = 0, Columns = 0;
    bool LongTable = false; // written as a longtable
    TFitting Fit;
    TUntypeset Untypeset;
    std::size_t Dropped = 0;     // control characters, which no TeX reads
    bool RowTooLong = false;     // longer than MaxRowBytes: nothing was written
    std::size_t MergedCells = 0; // of a grid: cells that span more than one slot
};

// Adds to Whole what the escaper of a later segment of the same table met.
void AddSegmentReport(TConversionReport& Whole, const TConversionReport& Later);

// What both writers of rows share: the rows' ends, the header row, and the
// opening and closing lines around them. A row is built in Current and
// ended with EndRow; the one before it is held, since the last row's rules
// are known only at the end.
class TRowWriter {
public:
    // What was written; after the end.
    TConversionReport Report() const;
    // Polled at every row's end; null for none.
    const TCancelFlag* Cancel = nullptr;
    // Ends a segment of the rows that more rows follow, which a writer of
    // their own writes from a mark on: its last row goes out as an inner
    // one, and no closing lines. In place of the writer's Finish.
    void EndSegment();
    // Rows so far, the one pending included. A writer that starts at a
    // mark takes up the rows from this count, less the rows of the mark: a
    // first reading counts a row of nothing but control characters, which
    // the writer leaves out before the first row.
    std::size_t RowsWritten() const { return Written; }

protected:
    TRowWriter(TTableOptions Options, TTextSize Size, TLineSink Sink);
    // Ends the row in Current, of Cells cells, and starts the next. Empty:
    // the row had no byte, and is one only between rows that have.
    void EndRow(bool Empty, std::size_t Cells);
    // Emits the last row and the closing lines. Call once.
    void Close();
    // Takes up the rows at a mark, after the opening lines and Rows rows,
    // the last of which the writer before has put out.
    void ResumeRows(std::size_t Rows);
    // Puts out the row built so far as a line of its own, ended by "%" so
    // that TeX reads on as if it went on; where the row may go out in
    // pieces, which a longtable's header, repeated whole, may not.
    void SpillRow();
    bool RowSpilled() const { return Spilled; }
    // Appends Text escaped as one cell's text to Current, which goes out in
    // part (SpillRow) each time it grows long.
    void AppendCellText(std::string_view Text);

    struct TTableShape Shape() const;

    TTableOptions Options;
    TTextSize Size;
    std::vector<std::string> Letters; // each column's, where they differ
    bool BracedHeader = false;        // its cells in braces, as S columns need
    TCellEscaper Escaper;
    TLineBuffer Current;
    // The length at which the row goes out in part (SpillLength).
    std::size_t SpillAt;

private:
    void EmitPending(bool IsLast);

    TLineSink Sink;
    TLineBuffer Pending;
    TLineBuffer Guarded;     // scratch of GuardRowStart
    std::size_t Written = 0; // rows, those still pending included
    bool HavePending = false;
    bool Opened = false;
    bool Spilled = false; // the row being built has gone out in part
    // What follows a row's end: for the first row, an inner one, the last
    // one and the only one; made once, since they repeat on every row, and
    // short enough for one fixed-size copy.
    struct TRowEnd {
        std::string Text;
        char Bytes[32]; // Text, where it fits
    };
    TRowEnd RowEnds[4];
};

class TTabularWriter : public TRowWriter {
public:
    TTabularWriter(TTableOptions Options, TTextSize Size, TLineSink Sink);

    // Each block ends at a row's break or at the end of the input; a CR LF
    // pair may be split between two blocks.
    void Feed(std::string_view Block);
    // Ends the input; emits the last row and the closing lines. Call once.
    void Finish();
    // Starts at Mark, before the first block; AfterCR: the byte before the
    // mark is a CR, whose LF may follow.
    void Resume(const TRowMark& Mark, bool AfterCR);

private:
    void EndTextRow();
    void CopyHeaderRow(const char*& P, const char* End);

    std::size_t CurrentTabs = 0;
    bool AfterCR = false;
};

// Throws TCancelled once Cancel is set, polled at every row and every
// block of the measuring pass.
TConversionReport ConvertTable(std::string_view Text, const TTableOptions& Options,
                               const TLineSink& Sink, const TCancelFlag* Cancel = nullptr);
std::vector<std::string> ConvertTable(std::string_view Text, const TTableOptions& Options);

// Comma-separated values as RFC 4180 has them, read from blocks split
// anywhere: a field in double quotes may hold the delimiter, a doubled
// quote for a quote, and line breaks, which stay line breaks in the cell.
// Records end at CR LF, a lone LF or a lone CR, as copied rows do. Like
// copied text, a CSV is read twice: TCsvMeasure finds the delimiter where
// none is given, the widest record and a quote that never closes, and
// TCsvWriter then writes the rows as the text's writer does, a cell of
// several lines as a small tabular of its own. Only the field being read
// is held, so memory stays flat.
#pragma once

#include "TabularGenerator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The delimiters that are detected, in the order preferred on a tie.
inline constexpr char CsvDelimiters[] = {',', ';', '\t', '|'};

// The delimiter of CsvDelimiters that splits most records of Head into the
// same number of fields, more than one, quotes respected; a comma where
// none does. Complete: Head is the whole input, so its last record counts
// even without a break after it.
char DetectDelimiter(std::string_view Head, bool Complete);

// The reader: no state but where it is in the current field. The
// handler's Text(std::string_view) takes a field's bytes, Break() a line
// break within a quoted field, EndField() and EndRecord(bool Empty,
// const char* At) the ends; an Empty record had no byte at all, and At is
// the break that ends it in the block, null at the end of the input. Most
// records are simple: PlainRecords(P, End, Lines) is offered the block from
// a record's start and may take a run of whole records, the last ended by
// a LF, returning where it stopped and in Lines the line breaks it passed;
// where it takes nothing, PlainRecord(P, Break, End) is offered the record
// whole, up to its first CR or LF, with the block's end, and may take it in
// one go (true) where no quote is open at that break, in place of the calls
// field by field.
class TCsvReader {
public:
    explicit TCsvReader(char Delimiter) : Delimiter(Delimiter) {}

    template <typename THandler> void Feed(std::string_view Block, THandler& Handler);
    // Ends the last record; false where a quote never closes.
    template <typename THandler> bool Finish(THandler& Handler);
    // The line, counted from 1, where the quote that is still open opened.
    std::size_t QuoteLine() const { return OpenedOn; }
    // Starts after a CR, whose LF, where it comes first, ends no record.
    void StartAfterCR() { AfterCR = true; }
    // A record has begun: a field, a delimiter or a quote read since the
    // last record's end.
    bool InRecord() const { return State != csStart || Any; }

private:
    // csQuote: a quote within quotes, which closes the field or is the
    // first of a doubled pair.
    enum TState : unsigned char { csStart, csPlain, csQuoted, csQuote };

    void NewLine(char C, const char*& P, const char* End) {
        ++Line;
        if (C == '\r') {
            if (P == End)
                AfterCR = true;
            else if (*P == '\n')
                ++P;
        }
    }

    char Delimiter;
    TState State = csStart;
    bool AfterCR = false;
    bool Any = false; // the record so far has a byte
    std::size_t Line = 1, OpenedOn = 0;
};

template <typename THandler> void TCsvReader::Feed(std::string_view Block, THandler& Handler) {
    const char* P = Block.data();
    const char* const End = P + Block.size();
    if (AfterCR && P != End) {
        AfterCR = false;
        if (*P == '\n')
            ++P;
    }
    const char D = Delimiter;
    const char* NextLf = nullptr; // the first LF from P on, End for none; found again once passed
    while (P != End) {
        if (State == csStart && !Any) {
            std::size_t Lines = 0;
            const char* const Past = Handler.PlainRecords(P, End, Lines);
            if (Past != P) {
                Line += Lines;
                P = Past;
                continue;
            }
            if (NextLf < P) {
                NextLf = static_cast<const char*>(
                    std::memchr(P, '\n', static_cast<std::size_t>(End - P)));
                if (!NextLf)
                    NextLf = End;
            }
            const char* Break = NextLf;
            if (const void* Cr = std::memchr(P, '\r', static_cast<std::size_t>(Break - P)))
                Break = static_cast<const char*>(Cr);
            if (Break != End && Break != P && Handler.PlainRecord(P, Break, End)) {
                P = Break + 1;
                NewLine(*Break, P, End);
                continue;
            }
        }
        if (State == csQuoted) {
            const char* const Run = P;
            while (P != End && *P != '"' && *P != '\n' && *P != '\r')
                ++P;
            if (P != Run)
                Handler.Text(std::string_view(Run, static_cast<std::size_t>(P - Run)));
            if (P == End)
                return;
            const char C = *P++;
            if (C == '"') {
                State = csQuote;
                continue;
            }
            Handler.Break();
            NewLine(C, P, End);
            continue;
        }
        if (State == csQuote) {
            if (*P == '"') {
                Handler.Text("\"");
                ++P;
                State = csQuoted;
                continue;
            }
            State = csPlain; // closed; what follows before the delimiter is text too
        } else if (State == csStart && *P == '"') {
            State = csQuoted;
            OpenedOn = Line;
            Any = true;
            ++P;
            continue;
        }
        // A quote past a field's start is a byte like any other.
        const char* const Run = P;
        while (P != End && *P != D && *P != '\n' && *P != '\r')
            ++P;
        if (P != Run) {
            Handler.Text(std::string_view(Run, static_cast<std::size_t>(P - Run)));
            Any = true;
            State = csPlain;
        }
        if (P == End)
            return;
        const char C = *P++;
        if (C == D) {
            Handler.EndField();
            Any = true;
            State = csStart;
            continue;
        }
        if (Any)
            Handler.EndField();
        Handler.EndRecord(!Any, P - 1);
        Any = false;
        State = csStart;
        NewLine(C, P, End);
    }
}

template <typename THandler> bool TCsvReader::Finish(THandler& Handler) {
    if (State == csQuoted)
        return false;
    if (Any) {
        Handler.EndField();
        Handler.EndRecord(false, nullptr);
    }
    Any = false;
    State = csStart;
    return true;
}

// What the first reading found.
struct TCsvSize {
    TTextSize Size;
    char Delimiter = ',';
    bool Unclosed = false; // a quote never closes: no table
    std::size_t QuoteLine = 0;
};

// The first reading, from blocks split anywhere.
class TCsvMeasure {
public:
    // Delimiter 0: detected from the first lines. FindCommands and
    // FindNumbers as for TTextMeasure.
    TCsvMeasure(char Delimiter, bool FindCommands, bool FindNumbers = false);
    // As TTextMeasure's; where a segment starts, no quote is open.
    void MarkRows(std::size_t Every) { Counter.Counts.MarkRows(Every, Marked); }
    // The delimiter that a measure given none would find from Head, the
    // text's first bytes (the whole text where Complete).
    static char JudgeDelimiter(std::string_view Head, bool Complete);
    static constexpr std::size_t HeadBytes = 64 * 1024; // the most it judges by
    // Measures a piece of a longer text from its byte Offset on, where a
    // record may start (FindPieceStart), for Join; a delimiter given. It
    // takes no sample of the columns' widths, which the text's start gives.
    // Before the first block.
    void StartPiece(std::uint64_t Offset, bool AfterCR);
    // A record is being read: where the blocks so far end, no piece starts.
    bool InRecord() const { return Reader.InRecord(); }
    // Takes up Piece, measured from StartPiece where this one's blocks end
    // and outside a record; the rest of the text, if any, is then fed to
    // it (or to the piece after it). False, and nothing taken, where no
    // row with text came before, which the piece could not know, or this
    // one has not read all of the columns' widths' sample. Neither counts
    // the columns' numbers: not for a measure that finds them.
    bool Join(const TCsvMeasure& Piece);
    void Feed(std::string_view Block);
    // After the last block.
    TCsvSize Finish();
    const std::vector<TRowMark>& Marks() const { return Marked; }

private:
    struct TCounter {
        TRowCounts Counts;
        std::size_t Fields = 0;
        char Delimiter = ',';
        std::uintptr_t Fed = 0;   // bytes of the blocks before this one and of it
        std::uintptr_t Shift = 0; // from an address in the block to its offset
        // Where asked for, field by field, as the records in one go do not.
        bool FindNumbers = false;
        TCellNumbers Cells;
        // The commands' names end at a delimiter or quote as at any other
        // byte that is no letter, so the raw bytes tell their packages: in
        // the rounds that take records in one go, and from the rest of the
        // bytes, from Covered on, in the text's measure.
        bool FindCommands = true;
        unsigned Packages = 0;
        TTextMeasure Commands;
        const char* Covered = nullptr;
        void FeedCommands(const char* Upto) {
            if (FindCommands && Upto != Covered)
                Commands.Feed(std::string_view(Covered, static_cast<std::size_t>(Upto - Covered)));
        }
        bool PlainRecord(const char* P, const char* End, const char* Limit);
        const char* PlainRecords(const char* P, const char* End, std::size_t& Lines);
        void Text(std::string_view Bytes) {
            if (FindNumbers)
                Cells.Append(Bytes);
        }
        void Break() { Text("\n"); }
        void EndField() {
            ++Fields;
            if (FindNumbers)
                Cells.EndCell();
        }
        void EndRecord(bool Empty, const char* At) {
            Counts.HasText = !Empty;
            Counts.Tabs = Fields == 0 ? 0 : Fields - 1;
            Fields = 0;
            Counts.EndRowAt(At ? Shift + reinterpret_cast<std::uintptr_t>(At) : Fed);
            if (FindNumbers) {
                Cells.RowHasText = !Empty;
                Cells.NextRow();
            }
        }
    };
    void Start(bool Complete);
    void Read(std::string_view Block);

    char Delimiter;
    std::string Head; // until the delimiter is known
    TCsvReader Reader{','};
    TCounter Counter;
    TColumnWidths Widths;
    std::vector<TRowMark> Marked;
};

// The second reading: the rows written as they end.
class TCsvWriter : public TRowWriter {
public:
    TCsvWriter(TTableOptions Options, const TCsvSize& Size, TLineSink Sink);
    void Feed(std::string_view Block);
    // Ends the input; emits the last row and the closing lines. Call once.
    void Finish();
    // As TTabularWriter's.
    void Resume(const TRowMark& Mark, bool AfterCR);

private:
    struct TCells {
        TCsvWriter& W;
        bool PlainRecord(const char* P, const char* End, const char* Limit);
        const char* PlainRecords(const char* P, const char* End, std::size_t& Lines);
        void Text(std::string_view Bytes) { W.Field.append(Bytes); }
        void Break() {
            W.Field += '\n';
            ++W.Breaks;
        }
        void EndField() { W.EndField(); }
        void EndRecord(bool Empty, const char*);
    };
    void EndField();
    void CopyRecord(const char*& P, const char* End);
    // The header row is being read and has cells to brace, field by field.
    bool InHeader() const { return BracedHeader && RowsWritten() == 0; }

    TCsvReader Reader;
    char Delimiter;
    std::string Field; // its line breaks as LF
    // A record without quotes, its delimiters as TABs: room, not filled,
    // as a writer a segment would fill it for each.
    TLineBuffer Plain;
    std::size_t Breaks = 0, Cells = 0;
};

// The whole of Text, in UTF-8, measured; Delimiter 0 detects it.
TCsvSize MeasureCsv(std::string_view Text, char Delimiter = 0, bool FindCommands = true,
                    bool FindNumbers = false);
// The whole of Text as a tabular's lines, through Sink; nothing where a
// quote never closes (no rows) or a record is longer than MaxRowBytes
// (RowTooLong).
TConversionReport ConvertCsv(std::string_view Text, const TTableOptions& Options, char Delimiter,
                             const TLineSink& Sink);
std::vector<std::string> ConvertCsv(std::string_view Text, const TTableOptions& Options,
                                    char Delimiter = 0);

// Turns the text of a copied cell range (TAB between cells, a line break
// after each row) into the lines of a LaTeX tabular. A first reading
// measures the table: its widest row sets the column count, and shorter
// rows are filled with empty cells. The writer then takes the text in
// blocks of whole rows; each output line leaves through the sink, without
// a terminator, as soon as it is known. Only the row being read and the one
// before it are held, since the last row's rules are known only at the end.
#pragma once

#include "Escape.h"
#include "LineBuffer.h"
#include "Numbers.h"
#include "TableOptions.h"

#include <algorithm>
#include <cstddef>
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
    // What each column's body cells are, below the first row; only where
    // asked for.
    std::vector<TColumnNumbers> Numbers;
};

// Whether the options need to know which columns hold numbers.
inline bool NeedsNumbers(const TTableOptions& Options) {
    return Options.ColumnAlignment == aiSheet || Options.Numbers == ncSiunitx;
}

// Measures text that arrives in blocks split anywhere.
class TTextMeasure {
public:
    // FindCommands: look for the commands' packages too, which only markup
    // mode writes. FindNumbers: which columns hold numbers, which costs a
    // reading cell by cell.
    explicit TTextMeasure(bool FindCommands = true, bool FindNumbers = false)
        : FindCommands(FindCommands), FindNumbers(FindNumbers) {}
    void Feed(std::string_view Block);
    TTextSize Size() const;

private:
    // The cells one by one, beside the rounds, which see rows only.
    struct TCellNumbers {
        static constexpr std::size_t MaxNumber = 64; // bytes; a longer cell is text
        std::vector<TColumnNumbers> Columns;
        std::string Cell;
        std::size_t Column = 0;
        bool RowHasText = false, HeaderDone = false, AfterCR = false;

        void Feed(std::string_view Block);
        void EndCell();
        void EndRow();
    };

    void EndName();
    void ReadName(const char* P, const char* End);
    const char* Rounds(const char* P, const char* End);
    template <bool Wide>
    static const char* RoundsOf(TTextMeasure& M, const char* P, const char* End);
    static const char* RoundsPlain(TTextMeasure& M, const char* P, const char* End);
    static const char* RoundsWide(TTextMeasure& M, const char* P, const char* End);

    // The rows so far, and the one being read.
    struct TRowCounts {
        std::size_t Rows = 0, Columns = 1;
        std::size_t Tabs = 0;  // in the row being read
        bool HasText = false;  // the row being read has a byte
        std::size_t Empty = 0; // empty rows since the last with text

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
    };

    TRowCounts Counts;
    TTextSize Found; // its packages; the rest comes from Counts
    bool FindCommands;
    bool FindNumbers;
    TCellNumbers Cells;
    std::string Name; // of a command being read, after its backslash
    bool InName = false;
    bool AfterCR = false;
};

TTextSize MeasureText(std::string_view Text, bool FindCommands = true, bool FindNumbers = false);

// What a conversion wrote, for the filter's warnings and the window's
// message.
struct TConversionReport {
    std::size_t Rows = 0, Columns = 0;
    bool LongTable = false; // written as a longtable
    TUntypeset Untypeset;
};

class TTabularWriter {
public:
    TTabularWriter(TTableOptions Options, TTextSize Size, TLineSink Sink);

    // Each block ends at a row's break or at the end of the input; a CR LF
    // pair may be split between two blocks.
    void Feed(std::string_view Block);
    // Ends the input; emits the last row and the closing lines. Call once.
    void Finish();

    // What was written; after Finish.
    TConversionReport Report() const;

private:
    void EndRow();
    void EmitPending(bool IsLast);
    void CopyHeaderRow(const char*& P, const char* End);
    struct TTableShape Shape() const;

    TTableOptions Options;
    TTextSize Size;
    std::vector<std::string> Letters; // each column's, where they differ
    bool BracedHeader = false;        // its cells in braces, as S columns need
    TLineSink Sink;
    TCellEscaper Escaper;
    TLineBuffer Current;
    TLineBuffer Pending;
    TLineBuffer Guarded; // scratch of GuardRowStart
    std::size_t CurrentTabs = 0;
    std::size_t Written = 0; // rows, those still pending included
    bool HavePending = false;
    bool Opened = false;
    bool AfterCR = false;
    // What follows a row's end: for the first row, an inner one, the last
    // one and the only one; made once, since they repeat on every row, and
    // short enough for one fixed-size copy.
    struct TRowEnd {
        std::string Text;
        char Bytes[32]; // Text, where it fits
    };
    TRowEnd RowEnds[4];
};

TConversionReport ConvertTable(std::string_view Text, const TTableOptions& Options,
                               const TLineSink& Sink);
std::vector<std::string> ConvertTable(std::string_view Text, const TTableOptions& Options);

// The parts of a tabular that do not depend on where the rows come from:
// the environments, the caption and the column line around the rows, and
// the rules after each row. The writer of copied text and the writer of a
// grid share them, so that the LaTeX of a frame or a rule lives here only.
#pragma once

#include "Escape.h"
#include "LineBuffer.h"
#include "TabularGenerator.h"

#include "Numbers.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A row line: the indent before its cells and the row end after them.
inline constexpr std::string_view RowIndent = "  ";
inline constexpr std::string_view RowEnd = "\\\\";

// A row's LaTeX beyond this goes out in lines of about this size, each
// ended by "%" so that TeX reads on as if the line went on: memory then
// follows the longest line rather than the longest row, and TeX, which
// reads no line longer than 200,000 bytes, reads each one.
inline constexpr std::size_t SpillBytes = std::size_t{64} << 10;
inline constexpr std::size_t NoSpill = static_cast<std::size_t>(-1);

// The length at which the line of row Index (from 0) goes out in part:
// never in percent mode, whose commands a line's end could cut, nor for a
// longtable's header, which is repeated whole.
std::size_t SpillLength(const TTableOptions& Options, std::size_t Rows, std::size_t Index);

// Puts out the line built so far in Line, ended by "%", and empties it.
// RowStart: the first piece of a row, whose start is guarded as a row's.
void SpillLine(const TTableOptions& Options, bool RowStart, TLineBuffer& Line, TLineBuffer& Scratch,
               const TLineSink& Sink);

// Puts "{}" before a row's first cell where it begins with "[" or "*",
// which the row end before would read as its spacing or its star. Row is
// the row's line so far; Scratch a buffer to rebuild it in. Percent mode
// keeps the output of earlier versions. Inline, as every row passes it.
void PutRowStartGuard(const TTableOptions& Options, TLineBuffer& Row, TLineBuffer& Scratch);
inline void GuardRowStart(const TTableOptions& Options, TLineBuffer& Row, TLineBuffer& Scratch) {
    const std::string_view Made = Row.View();
    if (Made.size() > RowIndent.size() &&
        (Made[RowIndent.size()] == '[' || Made[RowIndent.size()] == '*'))
        PutRowStartGuard(Options, Row, Scratch);
}

// Appends Text escaped, as one cell's text, to Line; each time Line holds
// SpillAt bytes, Spill() puts it out (as SpillLine does) and the copy goes
// on, so that a cell of any length is held a line at a time.
template <typename TSpill>
void AppendTextInLines(TCellEscaper& Escaper, std::string_view Text, TLineBuffer& Line,
                       std::size_t SpillAt, TSpill&& Spill) {
    const char* P = Text.data();
    const char* const End = P + Text.size();
    for (;;) {
        Escaper.CopyText(P, End, Line, SpillAt);
        if (P == End)
            break;
        Spill();
    }
    Escaper.EndText();
}

// "l", "c" or "r" for an item index; nothing for aiNone.
std::string_view AlignmentLetter(int ColumnAlignment);
// The column's letter for a cell that needs one of its own, a merged cell
// or one of several lines, even where the options give none.
std::string_view OwnLetter(const TTableOptions& Options);

// A cell of several lines is a small tabular of its own, without space at
// its sides, its lines ended by RowEnd: these open and close it.
void OpenCellLines(std::string_view Letter, TLineBuffer& Out);
void CloseCellLines(TLineBuffer& Out);

// Packages that the code needs beyond the kernel, named in a comment line
// before it so that the author knows what the preamble must load.
enum TPackage : unsigned {
    pkLongtable = 1u << 0,
    pkUlem = 1u << 1, // with normalem, which keeps \emph italic
    pkAmsmath = 1u << 2,
    pkAmssymb = 1u << 3,
    pkBooktabs = 1u << 4,
    pkMultirow = 1u << 5,
    pkSiunitx = 1u << 6,
    pkXcolor = 1u << 7, // with its table option, which loads colortbl for \cellcolor
    pkAdjustbox = 1u << 8,
};

// What the frame must know of a table before its first line.
struct TTableShape {
    std::size_t Columns = 1;
    std::size_t Rows = 0;
    unsigned Packages = 0; // what the cells' own code needs
    // Each column's letter, where the columns differ; null where every
    // column takes the options' letter.
    const std::vector<std::string>* Letters = nullptr;
    // Each column's widest cell in characters, summed.
    std::size_t WidestCells = 0;
};

// The letter of column Column (from 0) in the column line.
std::string_view ColumnLetter(const TTableOptions& Options, const TTableShape& Shape,
                              std::size_t Column);

// The S column of siunitx for a column of plain numbers: its letter.
std::string SiunitxLetter(const TColumnNumbers& Numbers);
inline bool IsSiunitxLetter(std::string_view Letter) {
    return !Letter.empty() && Letter[0] == 'S';
}

// Whether the table stands in a float: for its caption or its label.
bool HasFloat(const TTableOptions& Options);

// Rows below the header that still fit a page as a tabular.
inline constexpr std::size_t PageBodyRows = 40;
inline bool LongerThanPage(std::size_t Rows) {
    return Rows > PageBodyRows + 1;
}
bool IsLongTable(const TTableOptions& Options, std::size_t Rows);

// An article's line at 10 pt, and what a character and a column's padding
// (two \tabcolsep) take on it, in points: rough, but enough to tell a table
// that would run off the page, which is all the shrinking needs. A tabular
// is shrunk only as far as the line, so one judged too wide that is not
// stays as it is.
inline constexpr std::size_t LinePoints = 345;
inline constexpr std::size_t CharacterPoints = 5;
inline constexpr std::size_t ColumnPaddingPoints = 12;
// The widest table that the box takes: TeX measures no box wider than
// 16,383 pt, and a table judged this wide may hold characters twice as wide
// as judged.
inline constexpr std::size_t MaxBoxedPoints = 6000;
TFitting FittingOf(const TTableOptions& Options, const TTableShape& Shape);

// The package line, the environments, the caption above, the column line
// and the top rule.
void EmitOpening(const TTableOptions& Options, const TTableShape& Shape, const TLineSink& Sink);

// The first row's line; in a longtable the head after it, which repeats at
// the top of every page.
void EmitHeaderRow(const TTableOptions& Options, const TTableShape& Shape, std::string_view Line,
                   const TLineSink& Sink);

// Columns First to Last, counted from 1, that a rule crosses.
struct TColumnStretch {
    std::size_t First, Last;
};

// Whether any rule follows row Index: the header rule, an inner row rule
// or the bottom rule, each where the options and the row's place call for it.
bool HasRuleAfterRow(const TTableOptions& Options, const TTableShape& Shape, std::size_t Index,
                     bool IsLast);

// Appends the rules that follow row Index to its line. With Stretches, each
// rule is drawn over those stretches only, as where a merged cell runs on
// into the next row.
void AppendRulesAfterRow(const TTableOptions& Options, const TTableShape& Shape, std::size_t Index,
                         bool IsLast, TLineBuffer& Line,
                         const std::vector<TColumnStretch>* Stretches = nullptr);

// Whether the style draws vertical rules, which booktabs' never does.
inline bool DrawsVerticalRules(const TTableOptions& Options) {
    return Options.Style == tsClassic;
}

// The end of the tabular, the caption below and the environments' ends.
void EmitClosing(const TTableOptions& Options, const TTableShape& Shape, const TLineSink& Sink);

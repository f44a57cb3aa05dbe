// A table as a spreadsheet shows it: cells that span columns and rows, hold
// several lines, and carry bold, italic, underlined, struck-through, raised
// and lowered runs of text; header cells with their own alignment; a
// caption. The HTML reader builds it; ConvertGrid writes it as a tabular
// under the same options as copied text, one line a row, through the sink.
//
// Cells and their runs lie in two flat arrays and the runs' text in one
// buffer, so that a table of a million cells costs no allocation a cell and
// a run no more than its 16 bytes beside its text.
#pragma once

#include "FlatArray.h"
#include "TabularGenerator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A colour as 0xRRGGBB; NoColor where the document gives none.
inline constexpr std::uint32_t NoColor = 0xFFFFFFFFu;

// 16 bytes, as a large table holds a run or two a cell: the colour's 24
// bits share a word with the flags.
struct TRun {
    std::uint32_t Offset = 0, Length = 0; // of its text in TGrid::Text
    std::uint32_t Line = 0;               // within its cell, from 0
    std::uint32_t Rgb : 24;               // of the text, where Colored
    bool Colored : 1;
    bool Bold : 1;
    bool Italic : 1;
    bool Underline : 1;
    bool Strike : 1; // needs ulem's \sout
    bool Superscript : 1;
    bool Subscript : 1;

    // NoColor where the document gives none.
    std::uint32_t Color() const { return Colored ? Rgb : NoColor; }
    void SetColor(std::uint32_t Color) {
        Colored = Color != NoColor;
        Rgb = Colored ? Color & 0xFFFFFFu : 0;
    }
};
static_assert(sizeof(TRun) == 16, "the flags share the colour's word");

// A cell's alignment as the document gives it; caColumn where it gives
// none, and the column's letter applies.
enum TCellAlignment : std::uint8_t { caColumn, caLeft, caCenter, caRight };

// 32 bits a field: a grid's slots and a cell's runs are far fewer; 16 for
// a colspan, which the reader caps at 1,000. 32 bytes in all, less than a
// spreadsheet's HTML spends on a cell's markup alone.
struct TGridCell {
    std::uint32_t Row = 0, Column = 0; // of its top-left slot
    std::uint32_t RowSpan = 1;
    std::uint32_t FirstRun = 0, Runs = 0; // in TGrid::Runs
    std::uint16_t ColumnSpan = 1;
    TCellAlignment Alignment = caColumn;
    bool Header = false; // a <th>, whose own alignment is written; a <td> follows its column
    std::uint32_t Background = NoColor;
};

struct TGrid {
    std::size_t Width = 0, Height = 0;
    // By row, then by column; spans stay inside Width and Height.
    TFlatArray<TGridCell> Cells;
    TFlatArray<TRun> Runs;
    TFlatArray<char> Text; // the runs' text as shown: not yet escaped
    std::string Caption;   // as shown: not yet escaped; empty where there is none
};

// A cell's lines run to its last run's; those between may be empty, and
// hold no run.
inline std::uint32_t LinesOf(const TGrid& Grid, const TGridCell& Cell) {
    return Cell.Runs == 0 ? 0 : Grid.Runs[Cell.FirstRun + Cell.Runs - 1].Line + 1;
}

inline std::string_view TextOf(const TGrid& Grid, const TRun& Run) {
    return std::string_view(Grid.Text.data() + Run.Offset, Run.Length);
}

// The grid's caption stands in where Options enable a caption without text.
// Throws TCancelled once Cancel is set, polled at every row.
TConversionReport ConvertGrid(const TGrid& Grid, const TTableOptions& Options,
                              const TLineSink& Sink, const TCancelFlag* Cancel = nullptr);
std::vector<std::string> ConvertGrid(const TGrid& Grid, const TTableOptions& Options);

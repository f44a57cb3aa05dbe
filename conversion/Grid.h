// A table as a spreadsheet shows it: cells that span columns and rows, hold
// several lines, and carry bold, italic, underlined, struck-through, raised
// and lowered runs of text; header cells with their own alignment; a
// caption. The HTML reader builds it; ConvertGrid writes it as a tabular
// under the same options as copied text, one line a row, through the sink.
//
// Cells and their runs lie in two flat arrays and the runs' text in one
// buffer, each in document order, so that a table of a million cells costs
// no allocation a cell, a cell 16 bytes and a run 12 beside its text: a
// cell's runs reach to the next cell's first, and a run's text to the next
// run's. Where the first write to a fresh page costs 10 us, as on a
// virtual machine, a large grid's pages were a third of the filter's time
// (bench/html_bench.sh).
#pragma once

#include "FlatArray.h"
#include "TabularGenerator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A colour as 0xRRGGBB; NoColor where the document gives none.
inline constexpr std::uint32_t NoColor = 0xFFFFFFFFu;

// 12 bytes, as a large table holds a run or two a cell: the colour's 24
// bits share a word with the flags.
struct TRun {
    std::uint32_t Offset = 0; // of its text in TGrid::Text, which reaches to the next run's
    std::uint32_t Line = 0;   // within its cell, from 0
    std::uint32_t Rgb : 24;   // of the text, where Colored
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
static_assert(sizeof(TRun) == 12, "the flags share the colour's word");

// A cell's alignment as the document gives it; caColumn where it gives
// none, and the column's letter applies.
enum TCellAlignment : std::uint8_t { caColumn, caLeft, caCenter, caRight };

// 16 bytes, a third of what a spreadsheet's HTML spends on a cell's
// markup: the table model caps a grid at 2^24 slots, so that a row and a
// column fit in 24 bits and a rowspan in 25, and a colspan at 1,000. A
// cell's runs reach to the next cell's first (RunsOf); a background, which
// few cells have, lies beside the cells (BackgroundOf).
struct TGridCell {
    TGridCell()
        : Row(0), Alignment(caColumn), Header(false), HasBackground(false), Column(0),
          ColumnSpan(1), RowSpan(1) {}

    std::uint32_t FirstRun = 0; // in TGrid::Runs
    std::uint32_t Row : 24;     // of its top-left slot
    TCellAlignment Alignment : 2;
    bool Header : 1;        // a <th>, whose own alignment is written; a <td> follows its column
    bool HasBackground : 1; // in TGrid::Backgrounds
    std::uint64_t Column : 24, ColumnSpan : 10, RowSpan : 25;
};
static_assert(sizeof(TGridCell) == 16, "the spans share the column's word");

struct TCellBackground {
    std::uint32_t Cell = 0; // its index in TGrid::Cells
    std::uint32_t Color = NoColor;
};

struct TGrid {
    std::size_t Width = 0, Height = 0;
    // By row, then by column; spans stay inside Width and Height.
    TFlatArray<TGridCell> Cells;
    TFlatArray<TRun> Runs;
    TFlatArray<char> Text;                   // the runs' text as shown: not yet escaped
    TFlatArray<TCellBackground> Backgrounds; // by cell, of those that have one
    std::string Caption;                     // as shown: not yet escaped; empty where there is none
};

// A cell of Grid.Cells: its runs' number.
inline std::uint32_t RunsOf(const TGrid& Grid, const TGridCell& Cell) {
    const TGridCell* const Next = &Cell + 1;
    const std::size_t End = Next == Grid.Cells.end() ? Grid.Runs.size() : Next->FirstRun;
    return static_cast<std::uint32_t>(End - Cell.FirstRun);
}

// A cell of Grid.Cells: its background, NoColor where it has none.
inline std::uint32_t BackgroundOf(const TGrid& Grid, const TGridCell& Cell) {
    if (!Cell.HasBackground)
        return NoColor;
    const auto Index = static_cast<std::uint32_t>(&Cell - Grid.Cells.data());
    const TCellBackground* Found =
        std::lower_bound(Grid.Backgrounds.begin(), Grid.Backgrounds.end(), Index,
                         [](const TCellBackground& B, std::uint32_t I) { return B.Cell < I; });
    return Found != Grid.Backgrounds.end() && Found->Cell == Index ? Found->Color : NoColor;
}

// A cell's lines run to its last run's; those between may be empty, and
// hold no run.
inline std::uint32_t LinesOf(const TGrid& Grid, const TGridCell& Cell) {
    const std::uint32_t Runs = RunsOf(Grid, Cell);
    return Runs == 0 ? 0 : Grid.Runs[Cell.FirstRun + Runs - 1].Line + 1;
}

// A run of Grid.Runs: its text.
inline std::string_view TextOf(const TGrid& Grid, const TRun& Run) {
    const TRun* const Next = &Run + 1;
    const std::size_t End = Next == Grid.Runs.end() ? Grid.Text.size() : Next->Offset;
    return std::string_view(Grid.Text.data() + Run.Offset, End - Run.Offset);
}

// The grid's caption stands in where Options enable a caption without text.
// Throws TCancelled once Cancel is set, polled at every row.
TConversionReport ConvertGrid(const TGrid& Grid, const TTableOptions& Options,
                              const TLineSink& Sink, const TCancelFlag* Cancel = nullptr);
std::vector<std::string> ConvertGrid(const TGrid& Grid, const TTableOptions& Options);

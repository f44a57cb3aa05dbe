// A table as a spreadsheet shows it: cells that span columns and rows, hold
// several lines, and carry bold, italic and underlined runs of text. The
// HTML reader builds it; ConvertGrid writes it as a tabular under the same
// options as copied text, one line a row, through the sink.
#pragma once

#include "TabularGenerator.h"

#include <cstddef>
#include <string>
#include <vector>

struct TRun {
    std::string Text; // as the spreadsheet shows it: not yet escaped
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

using TCellLine = std::vector<TRun>;

struct TGridCell {
    std::size_t Column = 0; // of its top-left slot
    std::size_t ColumnSpan = 1;
    std::size_t RowSpan = 1;
    std::vector<TCellLine> Lines;
};

struct TGrid {
    std::size_t Width = 0;
    // Rows[y]: the cells whose top-left slot lies in row y, left to right.
    // Spans stay inside Width and the number of rows.
    std::vector<std::vector<TGridCell>> Rows;
};

void ConvertGrid(const TGrid& Grid, const TTableOptions& Options, const TLineSink& Sink);
std::vector<std::string> ConvertGrid(const TGrid& Grid, const TTableOptions& Options);

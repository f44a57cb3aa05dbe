// A table as a spreadsheet shows it: cells that span columns and rows, hold
// several lines, and carry bold, italic and underlined runs of text. The
// HTML reader builds it; ConvertGrid writes it as a tabular under the same
// options as copied text, one line a row, through the sink.
//
// Cells and their runs lie in two flat arrays, so that a table of a million
// cells costs no allocation a cell.
#pragma once

#include "TabularGenerator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TRun {
    std::string Text;       // as the spreadsheet shows it: not yet escaped
    std::uint32_t Line = 0; // within its cell, from 0
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// 32 bits a field: a grid's slots and a cell's runs are far fewer.
struct TGridCell {
    std::uint32_t Row = 0, Column = 0; // of its top-left slot
    std::uint32_t ColumnSpan = 1;
    std::uint32_t RowSpan = 1;
    std::uint32_t FirstRun = 0, Runs = 0; // in TGrid::Runs
    std::uint32_t Lines = 0;              // lines may be empty, and hold no run
};

struct TGrid {
    std::size_t Width = 0, Height = 0;
    // By row, then by column; spans stay inside Width and Height.
    std::vector<TGridCell> Cells;
    std::vector<TRun> Runs;
};

TConversionReport ConvertGrid(const TGrid& Grid, const TTableOptions& Options,
                              const TLineSink& Sink);
std::vector<std::string> ConvertGrid(const TGrid& Grid, const TTableOptions& Options);

// The parts of a tabular that do not depend on where the rows come from,
// shared by the writer of copied text and the writer of a grid.
#pragma once

#include "TabularGenerator.h"

#include <cstddef>
#include <string_view>

// A row line: the indent before its cells, the row end after them and the
// rule that may follow.
inline constexpr std::string_view RowIndent = "  ";
inline constexpr std::string_view RowEnd = "\\\\";
inline constexpr std::string_view Rule = "\\hline";

// "l", "c" or "r" for an item index; nothing for aiNone.
std::string_view AlignmentLetter(int ColumnAlignment);

// The environments, the caption above, the column line and the top rule.
void EmitOpening(const TTableOptions& Options, std::size_t Columns, const TLineSink& Sink);

// How many rules follow row Index: the header rule, an inner row rule and
// the bottom rule, each where the options and the row's place call for it.
int RulesAfterRow(const TTableOptions& Options, std::size_t Index, bool IsLast);

// The end of the tabular, the caption below and the environments' ends.
void EmitClosing(const TTableOptions& Options, const TLineSink& Sink);

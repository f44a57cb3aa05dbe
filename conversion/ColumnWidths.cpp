/*
 * Column widths from the sample: Feed counts UTF-8 characters per cell, ending cells at delimiters
 * and breaks outside quotes, while EndCell keeps each column's widest; Characters sums these.
 */
#include "ColumnWidths.h"

#include <algorithm>
#include <numeric>

void TColumnWidths::EndCell() {
    if (Column >= Widest.size())
        Widest.resize(Column + 1, 0);
    Widest[Column] = std::max(Widest[Column], Cell);
    Cell = 0;
    ++Column;
}

void TColumnWidths::Feed(std::string_view Block) {
    // Past the sample, Take is zero, but Seen still grows so that Sampled holds.
    const std::size_t Take = std::min(Block.size(), SampleBytes - std::min(Seen, SampleBytes));
    Seen += Block.size();
    for (const char C : Block.substr(0, Take)) {
        if (Quotes && C == '"') {
            InQuotes = !InQuotes; // a doubled quote shows one: close enough
            continue;
        }
        if (!InQuotes && C == Delimiter) {
            EndCell();
        } else if (!InQuotes && (C == '\n' || C == '\r')) {
            // The LF of a CRLF or a blank line ends no cell, since Column and Cell are both zero.
            if (Column != 0 || Cell != 0)
                EndCell();
            Column = 0;
        } else if (StartsCharacter(C)) {
            ++Cell;
        }
    }
}

std::size_t TColumnWidths::Characters(std::size_t LongestRow, std::size_t Columns) const {
    std::size_t Sum = std::accumulate(Widest.begin(), Widest.end(), std::size_t{0});
    // The cell being read when the text ended, or the sample did.
    if (Column < Widest.size())
        Sum += Cell > Widest[Column] ? Cell - Widest[Column] : 0;
    else
        Sum += Cell;
    if (Seen > SampleBytes)
        Sum = std::max(Sum, LongestRow - std::min(LongestRow, Columns - 1));
    return Sum;
}

// How wide a table of copied text or CSV will print, judged before the
// writer starts, so that the frame can shrink one that would run off the
// page. Each column's widest cell is taken from the first rows only, where
// a sheet's widest cells most often stand, at a cost that does not grow with
// the table; the measures add the longest row, which covers the rest.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Whether C begins a character of UTF-8: what a cell's width counts.
inline bool StartsCharacter(char C) {
    return (static_cast<unsigned char>(C) & 0xC0) != 0x80;
}

class TColumnWidths {
public:
    // Delimiter: what parts cells. Quotes: a double quote opens and closes a
    // field that may hold the delimiter and line breaks, as in CSV.
    explicit TColumnWidths(char Delimiter = '\t', bool Quotes = false)
        : Delimiter(Delimiter), Quotes(Quotes) {}
    // Blocks split anywhere; past the sample, a call costs nothing.
    void Feed(std::string_view Block);
    // Each column's widest cell in characters, summed; where the text ran
    // on past the sample, at least the longest row's bytes (LongestRow)
    // less its Columns' separators.
    std::size_t Characters(std::size_t LongestRow, std::size_t Columns) const;
    // The text has run on past the sample: what follows changes no width.
    bool Sampled() const { return Seen > SampleBytes; }
    // Takes no sample: for a piece of a text past its start, whose widths
    // the start's sample gives.
    void SkipSample() { Seen = SampleBytes + 1; }

    static constexpr std::size_t SampleBytes = std::size_t{64} << 10;

private:
    void EndCell();

    char Delimiter;
    bool Quotes;
    bool InQuotes = false;
    std::size_t Seen = 0; // bytes fed, the sample's and past it
    std::size_t Column = 0;
    std::size_t Cell = 0; // characters of the cell being read
    std::vector<std::size_t> Widest;
};

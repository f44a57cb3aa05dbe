// Numbers as a spreadsheet shows them, and the plain ones that siunitx
// reads: what decides a column's alignment letter when the columns follow
// the sheet, and whether a column can be an S column.
#pragma once

#include <string_view>

enum TNumberTraits : unsigned {
    // Signs, digits, one decimal mark, thousands separators of either
    // convention, an exponent, a trailing "%" or unit symbol: shown
    // right-aligned in a sheet.
    ntNumber = 1u << 0,
    // A sign, digits, one decimal mark and an exponent only, as siunitx
    // parses and prints them: no leading zeros, no explicit plus.
    ntPlain = 1u << 1,
    ntDecimalComma = 1u << 2, // a plain number whose decimal mark is a comma
    ntDecimalDot = 1u << 3,
};

// The traits of a cell's text, ASCII spaces around it ignored; 0 for one
// that is no number, the empty cell included.
unsigned NumberTraits(std::string_view Cell);

// What the non-empty body cells of one column are.
struct TColumnNumbers {
    bool Seen = false;
    bool AllNumbers = true, AllPlain = true;
    bool Comma = false, Dot = false;

    void Add(std::string_view Cell);
    bool Numbers() const { return Seen && AllNumbers; }
    // One decimal mark for the whole column, which siunitx prints as it was.
    bool Plain() const { return Seen && AllPlain && !(Comma && Dot); }
};

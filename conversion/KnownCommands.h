// The LaTeX commands that markup mode keeps as markup: those of the kernel,
// textcomp and amsmath/amssymb that cells plausibly hold, with the number
// of brace arguments each takes and where it may stand. Any other
// "\word" in a cell is text, as in a path like "C:\Users\Anna".
#pragma once

#include <cstdint>
#include <string_view>

enum TCommandPlace : std::uint8_t {
    cpText = 1, // running text only
    cpMath = 2, // math only
    cpBoth = cpText | cpMath,
};

struct TKnownCommand {
    std::string_view Name; // without the backslash
    std::uint8_t Arguments;
    std::uint8_t Place;   // TCommandPlace
    std::uint8_t Package; // a TPackage bit, 0 for the kernel
};

// The entry for Name, or nullptr.
const TKnownCommand* FindCommand(std::string_view Name);

// Whether the math command Name is one symbol that TeX takes whole as the
// operand of "^" or "_" (a Greek letter, \infty, \leq); a macro such as
// \sin or \neq is not.
bool IsMathSymbol(std::string_view Name);

// Control symbols: a backslash and one non-letter, as "\%" or "\,", kept
// as markup in text, in math or both; 0 for none.
std::uint8_t ControlSymbolPlace(char C);

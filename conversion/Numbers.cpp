#include "Numbers.h"

#include <cstddef>

namespace {

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

bool IsLetter(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// Whether S at I begins with Prefix, which is then stepped over.
bool Take(std::string_view S, std::size_t& I, std::string_view Prefix) {
    if (I >= S.size() || S[I] != Prefix[0] || S.compare(I, Prefix.size(), Prefix) != 0)
        return false;
    I += Prefix.size();
    return true;
}

// A space that a sheet puts between digits or before a unit: ASCII, no-break
// or (narrow) thin.
bool TakeSpace(std::string_view S, std::size_t& I) {
    return Take(S, I, " ") || Take(S, I, "\xC2\xA0") || Take(S, I, "\xE2\x80\xAF") ||
           Take(S, I, "\xE2\x80\x89");
}

bool TakeSign(std::string_view S, std::size_t& I) {
    return Take(S, I, "-") || Take(S, I, "+") || Take(S, I, "\xE2\x88\x92");
}

// Digits grouped by thousands separators, and one decimal mark: "1,234.5",
// "1.234,5", "1 234,5", "1'234.5", "0,25", ".5".
bool TakeMantissa(std::string_view S, std::size_t& I) {
    // No number has more groups than this; and no allocation a cell.
    constexpr std::size_t MaxGroups = 16;
    std::size_t Groups[MaxGroups + 1] = {0}; // digits between the separators
    char Separators[MaxGroups];              // '.', ',' or ' ' for a space or an apostrophe
    std::size_t K = 0;
    while (I < S.size()) {
        if (IsDigit(S[I])) {
            ++Groups[K];
            ++I;
            continue;
        }
        std::size_t J = I;
        const bool Mark = S[I] == '.' || S[I] == ',';
        if (Mark)
            ++J;
        else if (!TakeSpace(S, J) && !Take(S, J, "'"))
            break;
        if (J >= S.size() || !IsDigit(S[J]))
            break; // a separator stands between digits
        if (K == MaxGroups)
            return false;
        Separators[K++] = Mark ? S[I] : ' ';
        I = J;
    }
    if (K == 0)
        return Groups[0] > 0;
    const std::string_view Kinds(Separators, K);
    const char Last = Kinds[K - 1];
    const bool Same = Kinds.find_first_not_of(Last) == std::string_view::npos;
    if (K == 1 && Last != ' ')
        return true; // a decimal mark, or a thousands separator: a number either way
    // The separators before a different last one are thousands, and that
    // one is the decimal mark; where all are alike, all are thousands.
    const std::size_t Thousands = Same ? K : K - 1;
    if (!Same && (Last == ' ' || Kinds.find_first_not_of(Kinds[0]) < K - 1))
        return false;
    if (Groups[0] == 0 || Groups[0] > 3)
        return false;
    for (std::size_t G = 1; G <= Thousands; ++G)
        if (Groups[G] != 3)
            return false;
    return true;
}

bool TakeExponent(std::string_view S, std::size_t& I) {
    std::size_t J = I;
    if (J >= S.size() || (S[J] != 'e' && S[J] != 'E'))
        return false;
    ++J;
    TakeSign(S, J);
    const std::size_t Start = J;
    while (J < S.size() && IsDigit(S[J]))
        ++J;
    if (J == Start)
        return false;
    I = J;
    return true;
}

bool TakeUnit(std::string_view S, std::size_t& I) {
    static constexpr std::string_view Symbols[] = {
        "%",
        "\xE2\x80\xB0",
        "\xE2\x82\xAC",
        "$",
        "\xC2\xA3",
        "\xC2\xA5",
        "\xC2\xB0"
        "C",
        "\xC2\xB0"
        "F",
        "\xC2\xB0",
    };
    for (const std::string_view Symbol : Symbols)
        if (Take(S, I, Symbol))
            return true;
    std::size_t J = I;
    while (J < S.size() && IsLetter(S[J]) && J - I < 4)
        ++J;
    if (J == I || J - I > 3)
        return false;
    I = J;
    return true;
}

bool IsSheetNumber(std::string_view S) {
    std::size_t I = 0;
    TakeSign(S, I);
    if (!TakeMantissa(S, I))
        return false;
    TakeExponent(S, I);
    if (I == S.size())
        return true;
    TakeSpace(S, I);
    return TakeUnit(S, I) && I == S.size();
}

// What siunitx parses and prints back as written; 0 where it would not.
unsigned PlainTraits(std::string_view S) {
    std::size_t I = 0;
    Take(S, I, "-");
    const std::size_t Start = I;
    while (I < S.size() && IsDigit(S[I]))
        ++I;
    if (I == Start || (S[Start] == '0' && I - Start > 1))
        return 0;
    unsigned Traits = ntPlain;
    if (I < S.size() && (S[I] == '.' || S[I] == ',')) {
        Traits |= S[I] == ',' ? ntDecimalComma : ntDecimalDot;
        const std::size_t Fraction = ++I;
        while (I < S.size() && IsDigit(S[I]))
            ++I;
        if (I == Fraction)
            return 0;
    }
    if (I < S.size() && (S[I] == 'e' || S[I] == 'E')) {
        ++I;
        Take(S, I, "-");
        const std::size_t Exponent = I;
        while (I < S.size() && IsDigit(S[I]))
            ++I;
        if (I == Exponent)
            return 0;
    }
    return I == S.size() ? Traits : 0;
}

} // namespace

unsigned NumberTraits(std::string_view Cell) {
    while (!Cell.empty() && Cell.front() == ' ')
        Cell.remove_prefix(1);
    while (!Cell.empty() && Cell.back() == ' ')
        Cell.remove_suffix(1);
    // Most cells are text: a number begins with a digit, a sign or a mark.
    if (Cell.empty() ||
        !(IsDigit(Cell[0]) || Cell[0] == '-' || Cell[0] == '+' || Cell[0] == '\xE2' ||
          Cell[0] == '.' || Cell[0] == ',') ||
        !IsSheetNumber(Cell))
        return 0;
    return ntNumber | PlainTraits(Cell);
}

void TColumnNumbers::Add(std::string_view Cell) {
    if (Cell.find_first_not_of(' ') == std::string_view::npos)
        return;
    const unsigned Traits = NumberTraits(Cell);
    Seen = true;
    AllNumbers = AllNumbers && (Traits & ntNumber);
    AllPlain = AllPlain && (Traits & ntPlain);
    Comma = Comma || (Traits & ntDecimalComma);
    Dot = Dot || (Traits & ntDecimalDot);
}

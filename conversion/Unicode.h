// What pdflatex makes of a character outside ASCII, for the escaper. In the
// document we write for (article, T1 font encoding, UTF-8 input) the kernel
// typesets a few hundred such characters as they are: accented Latin, the
// dashes and quotes, and what TS1 holds (° ‰ € © ½ × ± ...). Any other one
// stops pdflatex with "Unicode character ... not set up for use with LaTeX".
// For those that cells plausibly hold (U+2212 minus, Greek, math operators
// and relations, arrows, super- and subscript digits, primes, spaces) one
// table gives the LaTeX that shows them, in running text and inside math;
// the rest (CJK, emoji, most scripts) have no entry.
#pragma once

#include <cstddef>
#include <string_view>

struct TSymbol {
    char32_t CodePoint;
    // In running text: safe whatever follows, a letter, a digit, a brace or
    // the text of another symbol. No "$", "^" or "_" and only braces that
    // pair (math is "\(...\)"), as markup mode's mending of a cell reads its
    // output for those.
    std::string_view Text;
    // Inside $...$: a control word ends in a space, and no "$". Empty where
    // there is no sensible math form.
    std::string_view Math;
};

// The entry for a character pdflatex cannot typeset as it is; nullptr where
// there is none.
const TSymbol* FindSymbol(char32_t CodePoint);

// Whether pdflatex shows the character as it is in running text: printable
// ASCII and the characters the kernel and T1/TS1 set up.
bool TypesetsAsIs(char32_t CodePoint);

// Decodes one UTF-8 sequence at P (P < End) and returns its length (1..4),
// or 0 for an invalid or truncated sequence, an overlong form, a surrogate
// or a value past U+10FFFF; CodePoint is then left as it was.
std::size_t DecodeUtf8(const char* P, const char* End, char32_t& CodePoint);

// The whole table, in code point order.
struct TSymbols {
    const TSymbol* First;
    const TSymbol* Last;
    const TSymbol* begin() const { return First; }
    const TSymbol* end() const { return Last; }
};
TSymbols AllSymbols();

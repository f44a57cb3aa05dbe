// The symbol table judged by pdflatex: every entry's forms typeset, and so
// does every character the table says is typeset as it is; then the table's
// order, the classification of a few characters and the UTF-8 decoder.
#include "conversion/Unicode.h"
#include "Latex.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Utf8(char32_t C) {
    std::string S;
    if (C < 0x80) {
        S += static_cast<char>(C);
    } else if (C < 0x800) {
        S += static_cast<char>(0xC0 | C >> 6);
        S += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        S += static_cast<char>(0xE0 | C >> 12);
        S += static_cast<char>(0x80 | (C >> 6 & 0x3F));
        S += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        S += static_cast<char>(0xF0 | C >> 18);
        S += static_cast<char>(0x80 | (C >> 12 & 0x3F));
        S += static_cast<char>(0x80 | (C >> 6 & 0x3F));
        S += static_cast<char>(0x80 | (C & 0x3F));
    }
    return S;
}

// Each form directly followed by a letter, a digit, a brace and itself, in
// a paragraph of its own: "$$" from two symbols in a row would open display
// math there, and a double superscript would stop math.
TEST(UnicodeLatex, EveryEntryTypesets) {
    std::vector<std::string> Lines;
    for (const TSymbol& S : AllSymbols()) {
        const std::string Text(S.Text);
        std::string Line = Text + "a " + Text + "1 " + Text + "{}" + Text + Text;
        if (!S.Math.empty()) {
            const std::string Math(S.Math);
            Line += " $" + Math + "a$ $x" + Math + Math + "1$";
        }
        Lines.push_back(Line);
        Lines.emplace_back();
    }
    const TTypesetResult R = Typeset(Lines);
    EXPECT_TRUE(R.Ok) << R.Log;
}

TEST(UnicodeLatex, EveryCharacterAsIsTypesets) {
    std::vector<std::string> Lines;
    std::size_t Count = 0;
    for (char32_t C = 0xA0; C < 0x10000; ++C)
        if (TypesetsAsIs(C)) {
            Lines.push_back(Utf8(C) + "a" + Utf8(C) + "1");
            Lines.emplace_back();
            ++Count;
        }
    ASSERT_GT(Count, 300u); // Latin-1 and TS1 at least
    const TTypesetResult R = Typeset(Lines);
    EXPECT_TRUE(R.Ok) << R.Log;
}

bool BracesPair(std::string_view Form) {
    int Depth = 0;
    for (const char C : Form) {
        Depth += C == '{' ? 1 : C == '}' ? -1 : 0;
        if (Depth < 0)
            return false;
    }
    return Depth == 0;
}

// Markup mode's mending of a cell pairs the dollars and braces of what it
// has written and escapes carets and underscores past an unclosed dollar.
TEST(UnicodeTable, FormsLeaveTheMendingNothingToPair) {
    for (const TSymbol& S : AllSymbols()) {
        EXPECT_EQ(S.Text.find_first_of("$^_"), std::string_view::npos) << S.Text;
        EXPECT_TRUE(BracesPair(S.Text)) << S.Text;
        EXPECT_EQ(S.Math.find('$'), std::string_view::npos) << S.Math;
        EXPECT_TRUE(BracesPair(S.Math)) << S.Math;
    }
}

TEST(UnicodeTable, SortedUniqueAndNeverAsIs) {
    char32_t Previous = 0;
    for (const TSymbol& S : AllSymbols()) {
        EXPECT_LT(Previous, S.CodePoint);
        Previous = S.CodePoint;
        EXPECT_FALSE(TypesetsAsIs(S.CodePoint)) << std::hex << S.CodePoint;
        EXPECT_FALSE(S.Text.empty()) << std::hex << S.CodePoint;
        EXPECT_EQ(FindSymbol(S.CodePoint), &S);
    }
}

struct TCharCase {
    const char* Name;
    char32_t CodePoint;
    bool AsIs;
    const char* Text; // nullptr: no entry
};

void PrintTo(const TCharCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const TCharCase CharCases[] = {
    {"AsciiLetter", U'a', true, nullptr},
    {"Tab", U'\t', false, nullptr},
    {"AUmlaut", U'\u00E4', true, nullptr},
    {"MicroSign", U'\u00B5', true, nullptr},
    {"Times", U'\u00D7', true, nullptr},
    {"Degree", U'\u00B0', true, nullptr},
    {"Euro", U'\u20AC', true, nullptr},
    // Gnumeric's negative numbers
    {"Minus", U'\u2212', false, "\\textminus{}"},
    {"LessOrEqual", U'\u2264', false, "\\(\\leq\\)"},
    {"GreekMu", U'\u03BC', false, "\\textmu{}"},
    {"GreekCapitalAlpha", U'\u0391', false, "{}A"}, // "{}": a control word before it ends
    {"SuperscriptFour", U'\u2074', false, "\\textsuperscript{4}"},
    {"Replacement", U'\uFFFD', false, "\\textbf{?}"},
    {"CjkIdeograph", U'\u4E2D', false, nullptr},
    {"Emoji", U'\U0001F600', false, nullptr},
};

class CharCase : public testing::TestWithParam<TCharCase> {};

TEST_P(CharCase, IsAsIsOrHasEntry) {
    const TCharCase& C = GetParam();
    EXPECT_EQ(TypesetsAsIs(C.CodePoint), C.AsIs);
    const TSymbol* S = FindSymbol(C.CodePoint);
    if (C.Text == nullptr) {
        EXPECT_EQ(S, nullptr);
    } else {
        ASSERT_NE(S, nullptr);
        EXPECT_EQ(S->Text, C.Text);
    }
}

INSTANTIATE_TEST_SUITE_P(Unicode, CharCase, testing::ValuesIn(CharCases),
                         [](const testing::TestParamInfo<TCharCase>& I) { return I.param.Name; });

struct TDecodeCase {
    const char* Name;
    std::string Bytes;
    std::size_t Length; // 0: rejected
    char32_t CodePoint;
};

void PrintTo(const TDecodeCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const TDecodeCase DecodeCases[] = {
    {"Ascii", "a\x80", 1, U'a'},
    {"Nul", std::string(1, '\0'), 1, 0},
    {"TwoBytes", "\xC3\xA4z", 2, 0xE4},
    {"ThreeBytes", "\xE2\x88\x92", 3, 0x2212},
    {"FourBytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
    {"Largest", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
    {"TruncatedTwo", "\xC3", 0, 0},
    {"TruncatedFour", "\xF0\x9F\x98", 0, 0},
    {"ContinuationMissing", "\xE2\x88z", 0, 0},
    {"StrayContinuation", "\x80", 0, 0},
    {"OverlongTwo", "\xC0\xAF", 0, 0},
    {"OverlongThree", "\xE0\x80\xAF", 0, 0},
    {"OverlongFour", "\xF0\x80\x80\xAF", 0, 0},
    {"Surrogate", "\xED\xA0\x80", 0, 0},
    {"PastLargest", "\xF4\x90\x80\x80", 0, 0},
    {"LeadF5", "\xF5\x80\x80\x80", 0, 0},
    {"LeadFF", "\xFF", 0, 0},
};

class DecodeCase : public testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeCase, GivesLengthAndCodePoint) {
    const TDecodeCase& C = GetParam();
    const std::string& B = C.Bytes;
    char32_t CodePoint = U'?';
    EXPECT_EQ(DecodeUtf8(B.data(), B.data() + B.size(), CodePoint), C.Length);
    EXPECT_EQ(CodePoint, C.Length == 0 ? U'?' : C.CodePoint);
}

INSTANTIATE_TEST_SUITE_P(Unicode, DecodeCase, testing::ValuesIn(DecodeCases),
                         [](const testing::TestParamInfo<TDecodeCase>& I) { return I.param.Name; });

// Every scalar value comes back from its encoding, and no prefix of it is
// taken for a whole character.
TEST(DecodeUtf8, EveryScalarValueRoundTrips) {
    for (char32_t C = 0; C <= 0x10FFFF; ++C) {
        if (C >= 0xD800 && C <= 0xDFFF)
            continue;
        const std::string B = Utf8(C);
        char32_t Decoded = 0;
        ASSERT_EQ(DecodeUtf8(B.data(), B.data() + B.size(), Decoded), B.size()) << std::hex << C;
        ASSERT_EQ(Decoded, C);
        for (std::size_t Cut = 1; Cut < B.size(); ++Cut)
            ASSERT_EQ(DecodeUtf8(B.data(), B.data() + Cut, Decoded), 0u) << std::hex << C;
    }
}

} // namespace

// The escaper's fast kernel against its plain reference, on every table:
// each byte at every place around the kernel's steps of sixteen and its
// loads of sixty-four, and random mixes of the bytes it treats apart.
#include "conversion/EscapeKernel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct TTableCase {
    const char* Name;
    TEscapeMode Mode;
    TUnicodeMode Unicode;
    bool InRow;
};

const TTableCase TableCases[] = {
    {"MarkupRow", emMarkup, umConvert, true},   {"MarkupText", emMarkup, umConvert, false},
    {"MarkupKeepRow", emMarkup, umKeep, true},  {"TextRow", emText, umConvert, true},
    {"TextText", emText, umConvert, false},     {"TextKeepRow", emText, umKeep, true},
    {"PercentRow", emPercent, umConvert, true}, {"PercentText", emPercent, umConvert, false},
};

void PrintTo(const TTableCase& C, std::ostream* Out) {
    *Out << C.Name;
}

struct TCopied {
    std::string Out;
    std::size_t Taken = 0, Tabs = 0;
    bool operator==(const TCopied& O) const {
        return Out == O.Out && Taken == O.Taken && Tabs == O.Tabs;
    }
};

void PrintTo(const TCopied& C, std::ostream* Out) {
    *Out << "taken " << C.Taken << ", tabs " << C.Tabs << ", " << testing::PrintToString(C.Out);
}

using TCopy = char* (*)(const TExpandTable&, const char*&, const char*, char*, std::size_t&);

TCopied CopyWith(TCopy Copy, const TExpandTable& Table, const std::string& Text) {
    // Room for sixteen bytes a byte, and the 64 that the last store may write.
    std::vector<char> Out(16 * Text.size() + 64);
    const char* P = Text.data();
    TCopied Result;
    char* End = Copy(Table, P, Text.data() + Text.size(), Out.data(), Result.Tabs);
    Result.Out.assign(Out.data(), End);
    Result.Taken = static_cast<std::size_t>(P - Text.data());
    return Result;
}

class ExpandKernel : public testing::TestWithParam<TTableCase> {
protected:
    void SetUp() override {
        if (!HasExpandKernel())
            GTEST_SKIP() << "this CPU has no AVX-512 VBMI2";
    }
    const TExpandTable& Table() const {
        const TTableCase& C = GetParam();
        return ExpandTableFor(C.Mode, C.Unicode, C.InRow);
    }
    void ExpectSame(const std::string& Text) const {
        ASSERT_EQ(CopyWith(ExpandCopy, Table(), Text), CopyWith(ExpandCopyReference, Table(), Text))
            << testing::PrintToString(Text);
    }
};

// Each of the 256 bytes alone at each place among plain letters, and with
// the byte after it the same (a ligature in text mode), at every offset
// across two of the kernel's loads.
TEST_P(ExpandKernel, EveryByteAtEveryPlace) {
    for (int Byte = 0; Byte < 256; ++Byte)
        for (std::size_t At = 0; At < 140; ++At)
            for (const bool Twice : {false, true}) {
                std::string Text(200, 'a');
                Text[At] = static_cast<char>(Byte);
                if (Twice)
                    Text[At + 1] = static_cast<char>(Byte);
                ExpectSame(Text);
            }
}

// Dense mixes of the bytes each kernel step treats apart, in texts of every
// length around the lookahead.
TEST_P(ExpandKernel, RandomMixesOfSpecialBytes) {
    std::mt19937 Random(21);
    const std::string Alphabet = "ab\t%&#_{}$\\^~-''<>,`!?[*\r\n\x01\x7f\xc3\xa4";
    std::uniform_int_distribution<std::size_t> Pick(0, Alphabet.size() - 1), Plain(0, 3);
    for (int Round = 0; Round < 2000; ++Round) {
        std::string Text;
        const std::size_t Length = 60 + static_cast<std::size_t>(Round % 200);
        while (Text.size() < Length)
            Text += Plain(Random) == 0 ? Alphabet[Pick(Random) % 13] : Alphabet[Pick(Random)];
        ExpectSame(Text);
        // And with no stop at all, so that the kernel runs to its end.
        for (char& C : Text)
            if (CopyWith(ExpandCopyReference, Table(), std::string(1, C) + std::string(80, 'a'))
                    .Taken == 0)
                C = 'x';
        ExpectSame(Text);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, ExpandKernel, testing::ValuesIn(TableCases),
                         [](const testing::TestParamInfo<TTableCase>& Info) {
                             return std::string(Info.param.Name);
                         });

} // namespace

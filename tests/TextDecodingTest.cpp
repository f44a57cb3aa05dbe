// Which form a text is in, and UTF-16 into UTF-8: named cases, glibc's
// iconv as the independent encoder of real text, and every way of cutting
// the input into blocks.
#include "conversion/TextDecoding.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// UTF-8 into Encoding ("UTF-16LE", "UTF-16BE") by glibc, without a mark.
std::string Encoded(const std::string& Utf8, const char* Encoding) {
    const iconv_t To = iconv_open(Encoding, "UTF-8");
    EXPECT_NE(To, reinterpret_cast<iconv_t>(-1));
    std::string In = Utf8, Out(4 * Utf8.size() + 4, '\0');
    char* InP = In.data();
    char* OutP = Out.data();
    std::size_t InLeft = In.size(), OutLeft = Out.size();
    EXPECT_NE(iconv(To, &InP, &InLeft, &OutP, &OutLeft), static_cast<std::size_t>(-1));
    iconv_close(To);
    Out.resize(Out.size() - OutLeft);
    return Out;
}

// LibreOffice Calc 7.4's text/plain target for the fixture's range is the
// fixture in UTF-16LE without a mark (its bytes checked with xclip -t
// text/plain -o against iconv).
std::string CalcText() {
    return ReadFileBytes(QUORVEL_FIXTURES_DIR "/libreoffice-calc.txt");
}

// Every class of UTF-8 length, the NUL, and a character whose low byte is 0.
const std::string AllLengths = "a\t\xC3\xA4\t\xE2\x82\xAC\t\xF0\x9F\x98\x80\t\xE4\xB8\x80\0z\r\n"s;

struct TDetectCase {
    const char* Name;
    std::string Head;
    TTextEncoding Encoding;
    std::size_t MarkSize;
};

void PrintTo(const TDetectCase& C, std::ostream* Out) {
    *Out << C.Name;
}

std::vector<TDetectCase> DetectCases() {
    const std::string Ascii = "Name\tWert\r\nA\t5%\r\n";
    return {
        {"Empty", "", teUtf8, 0},
        {"Utf8", Ascii, teUtf8, 0},
        {"Utf8Mark", "\xEF\xBB\xBF" + Ascii, teUtf8, 3},
        {"LittleEndianMark", "\xFF\xFE" + Encoded(Ascii, "UTF-16LE"), teUtf16LE, 2},
        {"BigEndianMark", "\xFE\xFF" + Encoded(Ascii, "UTF-16BE"), teUtf16BE, 2},
        {"CalcTextPlainTarget", Encoded(CalcText(), "UTF-16LE"), teUtf16LE, 0},
        {"BigEndianWithoutMark", Encoded(CalcText(), "UTF-16BE"), teUtf16BE, 0},
        {"OneUnit", "5\0"s, teUtf16LE, 0},
        {"GermanLittleEndian", Encoded("Maße äöü\tÄ\n", "UTF-16LE"), teUtf16LE, 0},
        // The filter's binary case: one NUL, and no pattern in it.
        {"Utf8WithOneNul", "\0\xFF\xFE\t\xC3(\r\n"s, teUtf8, 0},
        {"Utf8WithAFewNuls", "a\0b\tc\0d\te\0f\r\n"s, teUtf8, 0},
        {"AllNuls", std::string(16, '\0'), teUtf8, 0},
        // Only the first 64 units count: UTF-16 after 128 bytes of UTF-8 is
        // not looked at.
        {"PatternAfterTheWindow", std::string(128, 'x') + Encoded(Ascii, "UTF-16LE"), teUtf8, 0},
        // Without a mark, text with no NULs in its units is not recognised.
        {"CjkWithoutMark", Encoded("中文\t日本\n", "UTF-16LE"), teUtf8, 0},
    };
}

class DetectCase : public testing::TestWithParam<TDetectCase> {};

TEST_P(DetectCase, FindsForm) {
    const TDetectCase& C = GetParam();
    const TTextForm Form = DetectTextForm(C.Head);
    EXPECT_EQ(Form.Encoding, C.Encoding);
    EXPECT_EQ(Form.MarkSize, C.MarkSize);
}

INSTANTIATE_TEST_SUITE_P(Text, DetectCase, testing::ValuesIn(DetectCases()),
                         [](const testing::TestParamInfo<TDetectCase>& I) { return I.param.Name; });

struct TDecodeCase {
    const char* Name;
    std::string Bytes;
    TTextForm Form;
    std::string Expected;
};

void PrintTo(const TDecodeCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const std::string Replacement = "\xEF\xBF\xBD";

std::vector<TDecodeCase> DecodeCases() {
    const TTextForm LE{teUtf16LE, 0}, BE{teUtf16BE, 0};
    return {
        {"CalcLittleEndian", Encoded(CalcText(), "UTF-16LE"), LE, CalcText()},
        {"AllLengthsLittleEndian", Encoded(AllLengths, "UTF-16LE"), LE, AllLengths},
        {"AllLengthsBigEndian", Encoded(AllLengths, "UTF-16BE"), BE, AllLengths},
        {"MarkSkipped",
         "\xFF\xFE"
         "a\0\n\0"s,
         {teUtf16LE, 2},
         "a\n"},
        {"MarkAfterTheStartKept", "a\0\xFF\xFE"s, LE, "a\xEF\xBB\xBF"},
        {"Utf8MarkSkipped",
         "\xEF\xBB\xBF"
         "a\tb",
         {teUtf8, 3},
         "a\tb"},
        {"Utf8AsItIs", "a\0\xFF\t"s, {}, "a\0\xFF\t"s},
        {"SurrogatePair", "\x3D\xD8\x00\xDE"s, LE, "\xF0\x9F\x98\x80"},
        {"HighestCodePoint", "\xDB\xFF\xDF\xFF"s, BE, "\xF4\x8F\xBF\xBF"},
        {"HighSurrogateBeforeLetter",
         "\x3D\xD8"
         "a\0"s,
         LE, Replacement + "a"},
        {"TwoHighSurrogates", "\x3D\xD8\x3D\xD8\x00\xDE"s, LE, Replacement + "\xF0\x9F\x98\x80"},
        {"HighSurrogateAtTheEnd", "a\0\x3D\xD8"s, LE, "a" + Replacement},
        {"LoneLowSurrogate",
         "\x00\xDE"
         "a\0"s,
         LE, Replacement + "a"},
        {"OddLastByte", "a\0b"s, LE, "a" + Replacement},
        {"HighSurrogateAndOddByte", "\xD8\x3D\x00"s, BE, Replacement + Replacement},
    };
}

class DecodeCase : public testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeCase, GivesUtf8) {
    const TDecodeCase& C = GetParam();
    EXPECT_EQ(DecodeText(C.Bytes, C.Form), C.Expected);
}

// Cut once and twice anywhere, between the bytes of a unit and between
// the units of a pair included, the blocks decode to the same bytes.
TEST_P(DecodeCase, BlocksSplitAnywhereGiveSameBytes) {
    const TDecodeCase& C = GetParam();
    if (C.Form.Encoding == teUtf8)
        return;
    const std::string_view Text = std::string_view(C.Bytes).substr(C.Form.MarkSize);
    for (std::size_t A = 0; A <= Text.size(); ++A)
        for (std::size_t B = A; B <= Text.size() && B <= A + 7; ++B) {
            TUtf16Decoder Decoder(C.Form.Encoding);
            std::string Out;
            Decoder.Feed(Text.substr(0, A), Out);
            Decoder.Feed(Text.substr(A, B - A), Out);
            Decoder.Feed(Text.substr(B), Out);
            Decoder.Finish(Out);
            ASSERT_EQ(Out, C.Expected) << "cut at " << A << " and " << B;
        }
}

INSTANTIATE_TEST_SUITE_P(Text, DecodeCase, testing::ValuesIn(DecodeCases()),
                         [](const testing::TestParamInfo<TDecodeCase>& I) { return I.param.Name; });

// Every code point (surrogates aside) comes back as glibc encodes it.
TEST(TextDecoding, EveryCodePointRoundTrips) {
    std::string All;
    for (char32_t C = 1; C <= 0x10FFFF; C = C == 0xD7FF ? 0xE000 : C + 1) {
        if (C < 0x80) {
            All += static_cast<char>(C);
        } else if (C < 0x800) {
            All += static_cast<char>(0xC0 | (C >> 6));
            All += static_cast<char>(0x80 | (C & 0x3F));
        } else if (C < 0x10000) {
            All += static_cast<char>(0xE0 | (C >> 12));
            All += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            All += static_cast<char>(0x80 | (C & 0x3F));
        } else {
            All += static_cast<char>(0xF0 | (C >> 18));
            All += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
            All += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            All += static_cast<char>(0x80 | (C & 0x3F));
        }
    }
    EXPECT_TRUE(DecodeText(Encoded(All, "UTF-16LE"), {teUtf16LE, 0}) == All);
    EXPECT_TRUE(DecodeText(Encoded(All, "UTF-16BE"), {teUtf16BE, 0}) == All);
}

// As the filter's and the window's messages list them.
TEST(TextDecoding, NamedCharacters) {
    EXPECT_EQ(NamedCharacter(0xE9), "\xC3\xA9 (U+00E9)");
    EXPECT_EQ(NamedCharacter(0x4E2D), "\xE4\xB8\xAD (U+4E2D)");
    EXPECT_EQ(NamedCharacter(0x1F600), "\xF0\x9F\x98\x80 (U+1F600)");
}

} // namespace

// The tokenizer's fast byte searches against their plain references, with
// every byte that they stop at placed at every position of buffers that
// end before, on and after a block's edge, and the UTF-8 check against one
// decoded sequence at a time; the named references against their table.
#include "html/HtmlScan.h"
#include "conversion/Unicode.h"
#include "html/CharacterReferences.h"
#include "html/HtmlTokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

using TScan = const char* (*)(const char*, const char*);

struct TScanCase {
    const char* Name;
    TScan Fast, Plain;
    std::string_view Stops; // bytes that end a scan
    char Filler;            // one that does not
};

class ScanCase : public testing::TestWithParam<TScanCase> {};

TEST_P(ScanCase, StopsWhereThePlainLoopStops) {
    const TScanCase& C = GetParam();
    for (std::size_t Length = 0; Length <= 140; ++Length)
        for (std::size_t Lead = 0; Lead < 3; ++Lead) // unaligned starts
            for (std::size_t At = 0; At <= Length; ++At)
                for (const char Stop : C.Stops) {
                    std::string Buffer(Lead + Length + 1, C.Filler);
                    Buffer.back() = Stop; // past End: never found
                    if (At < Length)
                        Buffer[Lead + At] = Stop;
                    const char* const Begin = Buffer.data() + Lead;
                    const char* const End = Begin + Length;
                    ASSERT_EQ(C.Fast(Begin, End), C.Plain(Begin, End))
                        << "length " << Length << ", stop " << int(Stop) << " at " << At;
                    ASSERT_EQ(C.Fast(Begin, End) - Begin, static_cast<std::ptrdiff_t>(At));
                }
}

const char* FindDoubleQuoted(const char* P, const char* End) {
    return FindQuotedStop(P, End, '"');
}
const char* FindDoubleQuotedPlain(const char* P, const char* End) {
    return FindQuotedStopPlain(P, End, '"');
}
const char* FindSingleQuoted(const char* P, const char* End) {
    return FindQuotedStop(P, End, '\'');
}
const char* FindSingleQuotedPlain(const char* P, const char* End) {
    return FindQuotedStopPlain(P, End, '\'');
}

// The fillers sit just outside a range that stops, or inside one that
// does not.
const TScanCase ScanCases[] = {
    {"TextStop", FindTextStop, FindTextStopPlain, std::string_view("<&\0", 3), 'x'},
    {"NonAscii", SkipAscii, SkipAsciiPlain, "\x80\xC3\xFF", '<'},
    {"LowerCaseFromA", SkipLowerCase, SkipLowerCasePlain, "`{AZ0-\0 \xE4"sv, 'a'},
    {"LowerCaseToZ", SkipLowerCase, SkipLowerCasePlain, "`{AZ\x80", 'z'},
    {"NameStopAbove", FindNameStop, FindNameStopPlain, "\0\x01\x1F \t\n\f\r/=>AZ"sv, '['},
    {"NameStopBelow", FindNameStop, FindNameStopPlain, "\x01 />=AZ", '@'},
    {"NameStopHigh", FindNameStop, FindNameStopPlain, "\x01 />=AZ", '\xFF'},
    {"DoubleQuoted", FindDoubleQuoted, FindDoubleQuotedPlain, "\"&\0"sv, '\''},
    {"SingleQuoted", FindSingleQuoted, FindSingleQuotedPlain, "'&\0"sv, '"'},
    {"Unquoted", FindUnquotedStop, FindUnquotedStopPlain, "\0\x01\x1F \t\n\f\r>&"sv, '\x7F'},
    {"UnquotedHigh", FindUnquotedStop, FindUnquotedStopPlain, " >&", '\x80'},
};

INSTANTIATE_TEST_SUITE_P(Html, ScanCase, testing::ValuesIn(ScanCases),
                         [](const testing::TestParamInfo<TScanCase>& I) { return I.param.Name; });

// Names and values of every size that a block may hold and some that it
// may not, each byte in turn made one that spoils the shape, each cut
// short at every length: the one load and the plain reading agree, and
// take the shape where it is whole.
TEST(Html, PlainAttributeReadAsThePlainReadingReadsIt) {
    for (std::size_t Name = 0; Name <= 16; ++Name)
        for (std::size_t Value = 0; Value + Name <= 17; ++Value) {
            std::string Whole = std::string(Name, 'h') + "=\"" + std::string(Value, 'v') + "\"";
            Whole.append(20, '"');
            for (std::size_t At = 0; At <= Name + Value + 3; ++At)
                for (const char Spoiler : "\0&AZ`{ '\"="sv) {
                    std::string Bytes = Whole;
                    if (At < Name + Value + 3)
                        Bytes[At] = Spoiler;
                    for (std::size_t Cut = 0; Cut <= Bytes.size(); ++Cut) {
                        const char* const Begin = Bytes.data();
                        std::size_t FastName = 99, FastValue = 99, PlainName = 99, PlainValue = 99;
                        const bool Fast =
                            ReadPlainAttribute(Begin, Begin + Cut, FastName, FastValue);
                        const bool Plain =
                            ReadPlainAttributePlain(Begin, Begin + Cut, PlainName, PlainValue);
                        ASSERT_EQ(Fast, Plain) << Bytes.substr(0, Cut);
                        ASSERT_EQ(FastName, PlainName) << Bytes.substr(0, Cut);
                        ASSERT_EQ(FastValue, PlainValue) << Bytes.substr(0, Cut);
                        if (At == Name + Value + 3 && Name > 0 &&
                            Name + Value + 3 <= std::min<std::size_t>(Cut, 16)) {
                            ASSERT_TRUE(Fast) << Bytes.substr(0, Cut);
                            ASSERT_EQ(FastName, Name);
                            ASSERT_EQ(FastValue, Value);
                        }
                    }
                }
        }
}

// One sequence at a time, each byte that begins none as U+FFFD.
std::string ReplacedOneByOne(std::string_view Bytes) {
    std::string Out;
    for (const char* P = Bytes.data(); P < Bytes.data() + Bytes.size();) {
        char32_t Ignored;
        if (const std::size_t Length = DecodeUtf8(P, Bytes.data() + Bytes.size(), Ignored)) {
            Out.append(P, Length);
            P += Length;
        } else {
            Out.append("\xEF\xBF\xBD");
            ++P;
        }
    }
    return Out;
}

TEST(Html, InvalidUtf8ReplacedAsOneSequenceAtATime) {
    // Each sequence, valid, cut short or stray, at every position around
    // the blocks of sixteen and sixty-four bytes.
    const std::string_view Sequences[] = {"\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                          "\xC3",     "\xE2\x82",     "\x80",
                                          "\xFF",     "\xED\xA0\x80", "\xC0\xAF"};
    for (const std::string_view S : Sequences)
        for (std::size_t At = 0; At < 140; ++At) {
            std::string Bytes(At, 'a');
            Bytes += S;
            Bytes.append(140 - At, 'b');
            const std::string Expected = ReplacedOneByOne(Bytes);
            std::string Out;
            if (ReplaceInvalidUtf8(Bytes, Out))
                ASSERT_EQ(Out, Expected) << "at " << At;
            else
                ASSERT_EQ(Bytes, Expected) << "at " << At;
        }
}

// The text that the tokenizer hands on, joined.
struct TTextOnly : THtmlHandler {
    std::string Joined;
    void StartTag(std::string_view, const std::vector<THtmlAttribute>&, bool) override {}
    void EndTag(std::string_view) override {}
    void Text(std::string_view T) override { Joined += T; }
};

TEST(Html, EveryNamedReferenceReadsAsTheTableHasIt) {
    // The common ones are looked up before the table: both must agree.
    for (std::size_t I = 0; I < CharacterReferenceCount; ++I) {
        const TCharacterReference& R = CharacterReferences[I];
        TTextOnly Handler;
        TokenizeHtml(std::string("&") + R.Name, Handler);
        ASSERT_EQ(Handler.Joined, R.Text) << R.Name;
    }
}

// The input that the tokenizer says it is done with: told in order, the
// last time at the end, and never of bytes that a later token still shows.
struct TPassedCheck : THtmlHandler {
    std::string_view Input;
    const char* Passed = nullptr;
    std::size_t Late = 0; // views into what was passed already
    void See(std::string_view V) {
        if (V.data() >= Input.data() && V.data() < Input.data() + Input.size() && V.data() < Passed)
            ++Late;
    }
    void StartTag(std::string_view Name, const std::vector<THtmlAttribute>& List, bool) override {
        See(Name);
        for (const THtmlAttribute& A : List) {
            See(A.Name);
            See(A.Value);
        }
    }
    void EndTag(std::string_view Name) override { See(Name); }
    void Text(std::string_view T) override { See(T); }
};

TEST(Html, PassedInputIsToldInOrderAndNeverOfWhatALaterTokenShows) {
    std::string Html = "<table>";
    while (Html.size() < (std::size_t(3) << 20))
        Html += "<tr><td class=\"c\" align=left>x &amp; y</td><td><b>z</b>\n";
    TPassedCheck Check;
    Check.Input = Html;
    Check.Passed = Html.data();
    std::vector<const char*> Told;
    const TPassedInput Passed = [&](const char* Before) {
        Told.push_back(Before);
        Check.Passed = Before;
    };
    TokenizeHtml(Html, Check, &Passed);
    ASSERT_GE(Told.size(), 3u);
    EXPECT_TRUE(std::is_sorted(Told.begin(), Told.end()));
    EXPECT_EQ(Told.back(), Html.data() + Html.size());
    EXPECT_EQ(Check.Late, 0u);
}

// Every call of the tokenizer's, written out.
struct TTokens : THtmlHandler {
    std::string Log;
    void StartTag(std::string_view Name, const std::vector<THtmlAttribute>& Attributes,
                  bool SelfClosing) override {
        Log.append("<").append(Name);
        for (const THtmlAttribute& A : Attributes)
            Log.append(" [").append(A.Name).append("]=[").append(A.Value).append("]");
        Log.append(SelfClosing ? "/>" : ">");
    }
    void EndTag(std::string_view Name) override { Log.append("</").append(Name).append(">"); }
    void Text(std::string_view T) override { Log.append("{").append(T).append("}"); }
};

std::string TokensOf(const std::string& Html) {
    TTokens Handler;
    TokenizeHtml(Html, Handler);
    return Handler.Log;
}

struct TTagCase {
    const char* Name;
    std::string_view Html;
};

class TagCase : public testing::TestWithParam<TTagCase> {};

// The tokenizer reads a tag of lower-case names in blocks and leaves the
// others to its byte-by-byte reading. A tag whose name begins in upper
// case is always read byte by byte and must give the same tokens, at the
// input's end and with a block's worth of text after it.
TEST_P(TagCase, ReadsAsTheByteByByteReadingDoes) {
    const std::string_view Html = GetParam().Html;
    for (const std::string_view After : {""sv, " and some text past a block's end"sv}) {
        const std::string Lower = std::string(Html) + std::string(After);
        std::string Upper = Lower;
        for (std::size_t I = 0; I + 1 < Upper.size(); ++I) {
            const std::size_t At = Upper[I + 1] == '/' ? I + 2 : I + 1;
            if (Upper[I] == '<' && At < Upper.size() && Upper[At] >= 'a' && Upper[At] <= 'z')
                Upper[At] = static_cast<char>(Upper[At] - 'a' + 'A');
        }
        ASSERT_NE(Lower, Upper);
        EXPECT_EQ(TokensOf(Lower), TokensOf(Upper)) << "followed by \"" << After << '"';
    }
}

std::string ManyAttributes(std::size_t Count, std::string_view Last) {
    std::string Html = "<td";
    for (std::size_t I = 0; I < Count; ++I)
        Html += " a" + std::to_string(I) + "=" + std::to_string(I);
    return Html.append(Last).append(">x</td>");
}

const std::string Sixteen = ManyAttributes(16, ""), SixteenAndAgain = ManyAttributes(16, " a0=y"),
                  Seventeen = ManyAttributes(17, ""),
                  SeventeenAndAgain = ManyAttributes(17, " a3=y");

// Names that differ in their first letter, which need not be compared
// with each other, and one of them again after twenty.
const std::string Twenty = "<td a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8 i=9 j=10 k l m n o p q r s t=20>",
                  TwentyAndAgain =
                      "<td a=1 b c d e f g h i j k l m n o p q r s t k=again j=\"again\">";

const TTagCase TagCases[] = {
    {"Spreadsheet", "<tr><td height=\"17\" align=\"left\"><b>v358</b><br></td></tr>"},
    {"Unquoted", "<td class=xl65 width=64 x:num>1</td>"},
    {"SingleQuoted", "<td style='height:15.0pt;width:48pt' x='\"'>"},
    {"LongValue", "<td style=\"font-family:Liberation Sans;font-size:x-small;color:#000000\">"},
    {"EmptyValues", "<input disabled checked=\"\" a= b c = 'd' e=''>"},
    {"Duplicates", "<td a=1 b=2 a=3 b=\"4\" c>"},
    {"SixteenAttributes", Sixteen},
    {"SixteenAndARepeat", SixteenAndAgain},
    {"SeventeenAttributes", Seventeen},
    {"SeventeenAndARepeat", SeventeenAndAgain},
    {"TwentyOfOtherLetters", Twenty},
    {"TwentyOfOtherLettersAndRepeats", TwentyAndAgain},
    {"SelfClosing", "<br/><img src=x.png /><hr a=1/>"},
    {"StraySlashes", "<td / a=1 /b / c=\"/\">"},
    {"NamesOfDigitsAndMarks", "<h1 data-x1=\"y\" x:num=3 _a.b=c \xC3\xA4=\xC3\xB6>"},
    {"ReferencesInValues", "<a href=\"?a=1&amp;b=2&copy=3\" t=&lt;x u='&#65;'>"},
    {"NulInValues", "<td a=\"x\0y\" b='\0' c=\0>"sv},
    {"NulInNames", "<t\0d a\0=1 \0b=2>"sv},
    {"UpperCaseAttribute", "<td Align=left aLIGN=right>"},
    {"ControlsInNames", "<t\x01"
                        "d a\x01"
                        "b=1 \x7F=2>"},
    {"ControlsInValues", "<td a=x\x01y b=\"\x01\" c=z\x0B>"},
    {"SpacesOfAllKinds", "<td\ta\n=\f1\r\nb\t=\t\"2\"\f>"},
    {"EqualsFirst", "<td =a=1 ==b>"},
    {"QuotesAndLessInNames", "<td a\"b=1 c'd=2 e<f=3 g`=4>"},
    {"EndTagWithAttributes", "<b>x</b a=\"1\" b=2></b/>"},
    {"EndOfInputInName", "<td"},
    {"EndOfInputAfterName", "<td a"},
    {"EndOfInputAfterEquals", "<td a="},
    {"EndOfInputInQuotedValue", "<td a=\"1"},
    {"EndOfInputInUnquotedValue", "<td a=1"},
    {"EndOfInputAfterSlash", "<td a=1 /"},
    {"RawText", "<style>td{x:1}</style><title>a&amp;b</title><textarea a=1>x</textarea>"},
};

INSTANTIATE_TEST_SUITE_P(Html, TagCase, testing::ValuesIn(TagCases),
                         [](const testing::TestParamInfo<TTagCase>& I) { return I.param.Name; });

} // namespace

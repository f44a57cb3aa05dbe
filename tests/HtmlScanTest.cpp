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

const TScanCase ScanCases[] = {
    {"TextStop", FindTextStop, FindTextStopPlain, std::string_view("<&\0", 3), 'x'},
    {"NonAscii", SkipAscii, SkipAsciiPlain, "\x80\xC3\xFF", '<'},
};

INSTANTIATE_TEST_SUITE_P(Html, ScanCase, testing::ValuesIn(ScanCases),
                         [](const testing::TestParamInfo<TScanCase>& I) { return I.param.Name; });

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

} // namespace

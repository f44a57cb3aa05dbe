// The hidden buffers' line semantics and their clipboard hand-over.
#include "platform/Memo.h"

#include <gtest/gtest.h>

namespace {

class TFakeClipboard : public TClipboard {
public:
    std::string Held;
    std::string Text() override { return Held; }
    std::string Html() override { return {}; }
    void SetText(const std::string& T) override { Held = T; }
};

struct TLinesCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Lines;
};

// Lines are cut as the generator cuts rows.
const TLinesCase LinesCases[] = {
    {"Empty", "", {}},
    {"OneWithoutBreak", "a", {"a"}},
    {"FinalCrLfAddsNoLine", "a\r\n", {"a"}},
    {"LoneLfAndCr", "a\nb\rc", {"a", "b", "c"}},
    {"EmptyLines", "\r\n\n\r", {"", "", ""}},
    {"CrLfCountsOnce", "a\r\n\r\nb\r\n", {"a", "", "b"}},
    {"LongLineKeptWhole", std::string(10000, 'x') + "\r\n", {std::string(10000, 'x')}},
    {"Binary", std::string("\0\xFF\n", 3), {std::string("\0\xFF", 2)}},
};

void PrintTo(const TLinesCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class MemoLines : public testing::TestWithParam<TLinesCase> {};

TEST_P(MemoLines, CountAndRead) {
    const TLinesCase& C = GetParam();
    TMemo Memo(nullptr, 0, 0, 25, 25);
    Memo.SetText(C.Text);
    ASSERT_EQ(Memo.Count(), static_cast<int>(C.Lines.size()));
    for (int I = 0; I < Memo.Count(); ++I)
        EXPECT_EQ(Memo.Line(I), C.Lines[static_cast<std::size_t>(I)]);
    EXPECT_EQ(Memo.Line(Memo.Count()), "");
    EXPECT_EQ(Memo.Line(-1), "");
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoLines, testing::ValuesIn(LinesCases),
                         [](const testing::TestParamInfo<TLinesCase>& I) { return I.param.Name; });

TEST(Memo, AddAppendsLineAndBreak) {
    TMemo Memo(nullptr, 0, 0, 25, 25);
    Memo.Add("a");
    EXPECT_EQ(Memo.Count(), 1); // index built here and kept up to date below
    Memo.Add("");
    Memo.Add("b");
    EXPECT_EQ(Memo.Text(), "a\n\nb\n");
    EXPECT_EQ(Memo.Count(), 3);
    EXPECT_EQ(Memo.Line(2), "b");

    Memo.SetText("x"); // a text without a final break gets one first
    Memo.Add("y");
    EXPECT_EQ(Memo.Text(), "x\ny\n");
    EXPECT_EQ(Memo.Count(), 2);
}

TEST(Memo, PasteAndCopyGoThroughTheClipboard) {
    TFakeClipboard Board;
    TMemo In(nullptr, 0, 0, 25, 25), Out(nullptr, 32, 0, 25, 25);
    In.SetClipboard(&Board);
    Out.SetClipboard(&Board);
    Board.Held = "Gr\xC3\xBC\xC3\x9F"
                 "e\t1\r\n";
    In.Clear();
    In.PasteFromClipboard();
    EXPECT_EQ(In.Text(), Board.Held);
    EXPECT_EQ(In.Count(), 1);

    Out.Add("one");
    Out.Add("two");
    Out.SelectAll();
    Out.CopyToClipboard();
    EXPECT_EQ(Board.Held, "one\ntwo\n");
    Board.Held.clear();
    In.Clear();
    In.PasteFromClipboard();
    EXPECT_EQ(In.Count(), 0);
}

} // namespace

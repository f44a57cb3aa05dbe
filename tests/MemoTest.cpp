// The hidden buffers: a paste takes both flavours of the clipboard at once,
// Add puts a break after each line, a copy hands the selection back.
#include "platform/Memo.h"
#include "FakeClipboard.h"

#include <gtest/gtest.h>

namespace {

TEST(Memo, AddAppendsLineAndBreak) {
    TMemo Memo(nullptr, 0, 0, 25, 25);
    Memo.Add("a");
    Memo.Add("");
    Memo.Add("b");
    EXPECT_EQ(Memo.Text(), "a\n\nb\n");

    Memo.SetText("x"); // a text without a final break gets one first
    Memo.Add("y");
    EXPECT_EQ(Memo.Text(), "x\ny\n");
}

TEST(Memo, PasteTakesBothFlavoursAndCopyHandsBack) {
    TFakeClipboard Board;
    TMemo In(nullptr, 0, 0, 25, 25), Out(nullptr, 32, 0, 25, 25);
    In.SetClipboard(&Board);
    Out.SetClipboard(&Board);
    Board.Held = std::string("Gr\xC3\xBC\xC3\x9F"
                             "e\t\0\xFF\r\n",
                             13);
    Board.HeldHtml = "<table><tr><td>x</td></tr></table>";
    In.Clear();
    In.PasteFromClipboard();
    EXPECT_EQ(In.Text(), Board.Held);
    EXPECT_EQ(In.Html(), Board.HeldHtml);

    Out.Add("one");
    Out.Add("two");
    Out.SelectAll();
    Out.CopyToClipboard();
    EXPECT_EQ(Board.Held, "one\ntwo\n");
    EXPECT_EQ(Board.HeldHtml, "");

    // Both flavours are kept from the moment of the paste, not read again.
    In.Clear();
    In.PasteFromClipboard();
    Board.Held = "later";
    Board.HeldHtml = "later";
    EXPECT_EQ(In.Text(), "one\ntwo\n");
    EXPECT_EQ(In.Html(), "");

    Board.HasText = false;
    In.Clear();
    In.PasteFromClipboard();
    EXPECT_EQ(In.Text(), "");
}

} // namespace

// The table model on its own, fed as the HTML reader feeds it: where each
// cell lands under the HTML standard's rules for spans (rowspan 0, the caps
// of 1,000 and 65,534, overlapping cells), the refusal of grids beyond
// 2^24 slots, and the caption.
#include "html/TableModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where a cell lies: its top-left slot and its spans.
struct TPlace {
    std::uint32_t Row, Column, ColumnSpan, RowSpan;
    bool operator==(const TPlace& O) const {
        return Row == O.Row && Column == O.Column && ColumnSpan == O.ColumnSpan &&
               RowSpan == O.RowSpan;
    }
};

std::ostream& operator<<(std::ostream& Out, const TPlace& P) {
    return Out << "(" << P.Row << "," << P.Column << " " << P.ColumnSpan << "x" << P.RowSpan << ")";
}

// A table in a short notation, items apart by spaces: "tbody", "/tbody",
// "tr", "/tr", "/td" and "td:COLSPAN:ROWSPAN", either attribute left out
// where it is empty ("td", "td:2", "td::0"). The table's end follows.
void Feed(TTableModel& Model, const std::string& Script) {
    std::istringstream Items(Script);
    for (std::string Item; Items >> Item;) {
        if (Item == "tbody") {
            Model.StartGroup();
        } else if (Item == "/tbody") {
            Model.EndGroup();
        } else if (Item == "tr") {
            Model.StartRow();
        } else if (Item == "/tr") {
            Model.EndRow();
        } else if (Item == "/td") {
            Model.EndCell();
        } else {
            ASSERT_EQ(Item.compare(0, 2, "td"), 0) << Item;
            std::string Spans[2];
            std::istringstream Rest(Item.substr(std::min<std::size_t>(Item.size(), 3)));
            std::getline(Rest, Spans[0], ':');
            std::getline(Rest, Spans[1], ':');
            Model.StartCell(Spans[0].empty() ? nullptr : Spans[0].c_str(),
                            Spans[1].empty() ? nullptr : Spans[1].c_str());
        }
    }
    Model.EndGroup();
}

std::vector<TPlace> PlacesOf(const TGrid& Grid) {
    std::vector<TPlace> Places;
    for (const TGridCell& C : Grid.Cells)
        Places.push_back({C.Row, static_cast<std::uint32_t>(C.Column),
                          static_cast<std::uint32_t>(C.ColumnSpan),
                          static_cast<std::uint32_t>(C.RowSpan)});
    return Places;
}

struct TLayoutCase {
    const char* Name;
    const char* Script;
    std::size_t Width, Height;
    std::vector<TPlace> Cells;
};

void PrintTo(const TLayoutCase& C, std::ostream* Out) {
    *Out << C.Name;
}

// Expected places worked out by hand from the standard's algorithm for
// forming a table ("processing rows", "ending a row group").
const TLayoutCase LayoutCases[] = {
    {"ColumnSpanTakesItsSlots", "tr td:2 td", 3, 1, {{0, 0, 2, 1}, {0, 2, 1, 1}}},
    {"RowSpanPushesLaterCellsRight",
     "tr td::2 td tr td",
     2,
     2,
     {{0, 0, 1, 2}, {0, 1, 1, 1}, {1, 1, 1, 1}}},
    {"RowSpanPastTheLastRowAddsRows", "tr td td::3", 2, 3, {{0, 0, 1, 1}, {0, 1, 1, 3}}},
    {"NextGroupStartsBelowASpan",
     "tbody tr td::3 /tbody tbody tr td td",
     2,
     4,
     {{0, 0, 1, 3}, {3, 0, 1, 1}, {3, 1, 1, 1}}},
    {"RowSpanZeroReachesItsGroupsEnd",
     "tbody tr td::0 td tr td tr td /tbody tbody tr td td",
     2,
     4,
     {{0, 0, 1, 3}, {0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}, {3, 0, 1, 1}, {3, 1, 1, 1}}},
    {"RowSpanZeroCoversRowsThatOthersAdd",
     "tr td::0 td::3 tr td",
     3,
     3,
     {{0, 0, 1, 3}, {0, 1, 1, 3}, {1, 2, 1, 1}}},
    {"RowSpanZeroAloneStaysOneRow", "tr td::0", 1, 1, {{0, 0, 1, 1}}},
    {"MinusZeroIsZero", "tr td::-0 tr td:2", 3, 2, {{0, 0, 1, 2}, {1, 1, 2, 1}}},
    {"JunkSpansAreOne",
     "tr td:0 td:x td:2junk:-2 td:+3",
     7,
     1,
     {{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 2, 1}, {0, 4, 3, 1}}},
    {"ColumnSpanCappedAt1000", "tr td:2147483648 td", 1001, 1, {{0, 0, 1000, 1}, {0, 1000, 1, 1}}},
    {"RowSpanCappedAt65534", "tr td::99999", 1, 65534, {{0, 0, 1, 65534}}},
    // The standard calls this a table model error and keeps both cells where
    // they fall: the second row's first cell reaches into the slot below the
    // first row's second.
    {"OverlappingCellsBothKept",
     "tr td td::2 tr td:2 td",
     3,
     2,
     {{0, 0, 1, 1}, {0, 1, 1, 2}, {1, 0, 2, 1}, {1, 2, 1, 1}}},
    {"CellsWithoutARowOpenOne", "td td /td /td /tr tr /tr", 2, 2, {{0, 0, 1, 1}, {0, 1, 1, 1}}},
};

class LayoutCase : public testing::TestWithParam<TLayoutCase> {};

TEST_P(LayoutCase, PlacesEachCell) {
    const TLayoutCase& C = GetParam();
    TTableModel Model;
    Feed(Model, C.Script);
    ASSERT_FALSE(Model.TooLarge());
    EXPECT_EQ(Model.Grid().Width, C.Width);
    EXPECT_EQ(Model.Grid().Height, C.Height);
    EXPECT_EQ(PlacesOf(Model.Grid()), C.Cells);
    // Kept as the cells come, for the reader's test against TeX's cap.
    std::uint32_t Widest = 0;
    for (const TPlace& P : C.Cells)
        Widest = std::max(Widest, P.ColumnSpan);
    EXPECT_EQ(Model.WidestSpan(), Widest);
}

INSTANTIATE_TEST_SUITE_P(TableModel, LayoutCase, testing::ValuesIn(LayoutCases),
                         [](const testing::TestParamInfo<TLayoutCase>& I) { return I.param.Name; });

struct TLimitCase {
    const char* Name;
    std::string Script;
};

void PrintTo(const TLimitCase& C, std::ostream* Out) {
    *Out << C.Name;
}

// 1,024 columns of 16,384 rows are 2^24 slots exactly: each of these needs
// one slot more.
const std::string FullGrid = "tr td:1000:16384 td:24";
const TLimitCase LimitCases[] = {
    {"OneColumnTooMany", "tr td:1000:16384 td:25"},
    {"OneRowTooMany", "tr td:1000:16384 td:24:16385"},
    {"RowAfterAFullGrid", FullGrid + " /tbody tr"},
    {"CellPastTheLastColumn", "tr td:1000:16384 td:24:2 tr td"},
    {"WideThenTall", "tr td:1000 tr td::65534"},
};

TEST(TableModel, ExactlyMaxSlotsIsAccepted) {
    TTableModel Model;
    Feed(Model, FullGrid);
    EXPECT_FALSE(Model.TooLarge());
    EXPECT_EQ(Model.Grid().Width * Model.Grid().Height, MaxSlots);
}

class LimitCase : public testing::TestWithParam<TLimitCase> {};

// A refused table takes nothing more.
TEST_P(LimitCase, RefusesBeyondMaxSlots) {
    TTableModel Model;
    Feed(Model, GetParam().Script);
    EXPECT_TRUE(Model.TooLarge());
    const TGrid& Grid = Model.Grid();
    EXPECT_LE(Grid.Width * Grid.Height, MaxSlots);
    const std::size_t Cells = Grid.Cells.size();
    Feed(Model, "tbody tr td");
    EXPECT_EQ(Grid.Cells.size(), Cells);
}

INSTANTIATE_TEST_SUITE_P(TableModel, LimitCase, testing::ValuesIn(LimitCases),
                         [](const testing::TestParamInfo<TLimitCase>& I) { return I.param.Name; });

// A cell's fields are as narrow as the caps allow: a column near 2^24, a
// row and a grown rowspan past 16 bits keep their values.
TEST(TableModel, PlacesAtTheCapsAreKept) {
    std::string Wide = "tr";
    for (int I = 0; I < 16777; ++I)
        Wide += " td:1000";
    TTableModel WideModel;
    Feed(WideModel, Wide);
    ASSERT_FALSE(WideModel.TooLarge());
    EXPECT_EQ(WideModel.Grid().Width, 16777000u);
    EXPECT_EQ(PlacesOf(WideModel.Grid()).back(), (TPlace{0, 16776000, 1000, 1}));

    std::string Tall = "tr td::0";
    for (int I = 1; I < 70000; ++I)
        Tall += " tr";
    TTableModel TallModel;
    Feed(TallModel, Tall + " td");
    EXPECT_EQ(TallModel.Grid().Height, 70000u);
    EXPECT_EQ(PlacesOf(TallModel.Grid()),
              (std::vector<TPlace>{{0, 0, 1, 70000}, {69999, 1, 1, 1}}));
}

// The grid's arrays grow in place and make their pages ready ahead of
// their end, past 2 MB in blocks of their own: every item written, by one
// or by many, reads back.
TEST(FlatArray, KeepsEveryItemAcrossGrowth) {
    TFlatArray<std::uint32_t> Items;
    std::vector<std::uint32_t> Expected;
    std::vector<std::uint32_t> Block(1000);
    for (std::uint32_t I = 0; Expected.size() < 3000000; ++I) {
        if (I % 7 == 0) {
            std::iota(Block.begin(), Block.begin() + I % 1000, I);
            Items.Append(Block.data(), I % 1000);
            Expected.insert(Expected.end(), Block.begin(), Block.begin() + I % 1000);
        } else {
            Items.push_back(I);
            Expected.push_back(I);
        }
    }
    const auto Holds = [](const TFlatArray<std::uint32_t>& Array,
                          const std::vector<std::uint32_t>& Values) {
        return std::equal(Array.begin(), Array.end(), Values.begin(), Values.end());
    };
    const TFlatArray<std::uint32_t> Copy = Items;
    EXPECT_TRUE(Holds(Items, Expected));
    EXPECT_TRUE(Holds(Copy, Expected));
    Items.clear();
    std::vector<std::uint32_t> Again;
    for (std::uint32_t I = 0; I < 100000; ++I) {
        Items.push_back(~I);
        Again.push_back(~I);
    }
    EXPECT_TRUE(Holds(Items, Again));
    EXPECT_TRUE(Holds(Copy, Expected));
}

// The few bytes of a cell's text are copied without memcpy: every length
// about the sizes of its loads, from and to every alignment, writes exactly
// those bytes.
TEST(SmallCopy, CopiesWhatMemcpyCopies) {
    std::string From(64, '\0');
    for (std::size_t I = 0; I < From.size(); ++I)
        From[I] = static_cast<char>('a' + I % 26);
    for (std::size_t Bytes = 0; Bytes <= 40; ++Bytes)
        for (std::size_t Shift = 0; Shift < 8; ++Shift) {
            std::string Expected(64, '.'), Copied(64, '.');
            std::memcpy(&Expected[Shift], &From[7 - Shift], Bytes);
            CopyBytes(&Copied[Shift], &From[7 - Shift], Bytes);
            ASSERT_EQ(Copied, Expected) << Bytes << " bytes, shift " << Shift;
        }
}

// What the parser hands over between cells (the white space between </td>
// and <td>) is no cell's text.
TEST(TableModel, TextOutsideCellsIsDropped) {
    TTableModel Model;
    Model.Text("vor", TFormat());
    Model.StartRow();
    Model.Text("\n\t", TFormat());
    Model.StartCell(nullptr, nullptr);
    Model.Text("drin", TFormat());
    Model.EndCell();
    Model.Text("nach", TFormat());
    Model.EndGroup();
    const TGrid Grid = Model.TakeGrid();
    ASSERT_EQ(Grid.Runs.size(), 1u);
    EXPECT_EQ(TextOf(Grid, Grid.Runs[0]), "drin");
    EXPECT_EQ(RunsOf(Grid, Grid.Cells.at(0)), 1u);
}

// The table's caption is its first, on one line; like a browser, a caption
// ends the rows before it, and a cell after it starts a new group.
TEST(TableModel, CaptionIsTheFirstOnOneLine) {
    TTableModel Model;
    Model.StartRow();
    Model.StartCell(nullptr, nullptr);
    Model.Text("x", TFormat());
    Model.StartCaption();
    Model.Text(" Tabelle\n 1 ", TFormat());
    Model.Break();
    Model.Text("Teil", TFormat());
    Model.EndCaption();
    Model.Text("nach", TFormat());
    Model.StartCaption();
    Model.Text("zweite", TFormat());
    Model.EndCaption();
    Model.StartCell(nullptr, nullptr);
    Model.Text("y", TFormat());
    Model.EndGroup();
    const TGrid Grid = Model.TakeGrid();
    EXPECT_EQ(Grid.Caption, "Tabelle 1 Teil");
    EXPECT_EQ(PlacesOf(Grid), (std::vector<TPlace>{{0, 0, 1, 1}, {1, 0, 1, 1}}));
    ASSERT_EQ(Grid.Runs.size(), 2u);
    EXPECT_EQ(TextOf(Grid, Grid.Runs[0]), "x");
    EXPECT_EQ(TextOf(Grid, Grid.Runs[1]), "y");
}

// Text of one cell shares a run where it differs from the text before it
// only in what a run does not keep; each field of a run's format splits.
TEST(TableModel, OneRunForWhatARunKeepsAlike) {
    struct TChange {
        const char* Field;
        void (*Apply)(TFormat&);
        std::size_t Runs;
    };
    const TChange Changes[] = {
        {"Bold", [](TFormat& F) { F.Bold = true; }, 2},
        {"Italic", [](TFormat& F) { F.Italic = true; }, 2},
        {"Underline", [](TFormat& F) { F.Underline = true; }, 2},
        {"Strike", [](TFormat& F) { F.Strike = true; }, 2},
        {"Superscript", [](TFormat& F) { F.Superscript = true; }, 2},
        {"Subscript", [](TFormat& F) { F.Subscript = true; }, 2},
        {"Color", [](TFormat& F) { F.Color = 0x000000; }, 2},
        {"Invisible", [](TFormat& F) { F.Invisible = true; }, 1},
        {"Alignment", [](TFormat& F) { F.Alignment = caRight; }, 1},
        {"Background", [](TFormat& F) { F.Background = 0xFF0000; }, 1},
    };
    for (const TChange& C : Changes) {
        TFormat Changed;
        C.Apply(Changed);
        TTableModel Model;
        Model.StartRow();
        Model.StartCell(nullptr, nullptr);
        Model.Text("a", TFormat());
        Model.Text("b", Changed);
        Model.StartCell(nullptr, nullptr);
        Model.Text("c", Changed);
        Model.Text("d", TFormat());
        Model.EndGroup();
        const TGrid Grid = Model.TakeGrid();
        EXPECT_EQ(RunsOf(Grid, Grid.Cells.at(0)), C.Runs) << C.Field;
        EXPECT_EQ(RunsOf(Grid, Grid.Cells.at(1)), C.Runs) << C.Field;
        EXPECT_EQ(TextOf(Grid, Grid.Runs[0]), C.Runs == 1 ? "ab" : "a") << C.Field;
    }
}

} // namespace

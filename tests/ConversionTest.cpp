#include "conversion/TabularGenerator.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using TLines = std::vector<std::string>;

std::string Join(const TLines& Lines) {
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line + "\n";
    return Text;
}

TTableOptions FirstStart() {
    return TTableOptions();
}

TTableOptions AllRulesCaptionAbove() {
    TTableOptions O;
    O.CaptionEnabled = true;
    O.CaptionPlacement = cpAbove;
    O.CaptionText = "Messwerte";
    O.LeftRule = O.RightRule = O.TopRule = O.BottomRule = true;
    return O;
}

TTableOptions Plain() // no environment, no rules
{
    TTableOptions O;
    O.TableAlignment = 0;
    O.InnerColumnRules = O.HeaderRule = false;
    return O;
}

template <typename F> TTableOptions With(TTableOptions O, F Change) {
    Change(O);
    return O;
}

struct TCase {
    const char* Name;
    std::string Text;
    TTableOptions Options;
    TLines Expected;
};

const std::string Worked = "Name\tWert\tEinheit\r\nA\t5%\tm\r\n";

const TCase Cases[] = {
    // The two worked examples of the generator's description.
    {"WorkedExample",
     Worked,
     FirstStart(),
     {"\\begin{center}", "\\begin{tabular}[h]{c|c|c}", "  Name & Wert & Einheit\\\\\\hline",
      "  A & 5\\% & m\\\\", "\\end{tabular}", "\\end{center}"}},
    {"WorkedExampleCaptionAllRules",
     Worked,
     AllRulesCaptionAbove(),
     {"\\begin{table}[h]", "\\begin{center}", "\\caption{Messwerte}",
      "\\begin{tabular}[h]{|c|c|c|}", "  \\hline", "  Name & Wert & Einheit\\\\\\hline",
      "  A & 5\\% & m\\\\\\hline", "\\end{tabular}", "\\end{center}", "\\end{table}"}},
    {"CaptionBelowFlushRight",
     "x\n",
     With(FirstStart(),
          [](TTableOptions& O) {
              O.CaptionEnabled = true;
              O.CaptionText = "T & $x$ %";
              O.TableAlignment = 2;
          }),
     {"\\begin{table}[h]", "\\begin{flushright}", "\\begin{tabular}[h]{c}", "  x\\\\\\hline",
      "\\end{tabular}", "\\caption{T & $x$ %}", "\\end{flushright}", "\\end{table}"}},
    {"CaptionTextIgnoredWhenDisabled",
     "x\n",
     With(Plain(),
          [](TTableOptions& O) {
              O.CaptionText = "unused";
              O.CaptionPlacement = cpAbove;
          }),
     {"\\begin{tabular}[h]{c}", "  x\\\\", "\\end{tabular}"}},
    {"EmptyText",
     "",
     FirstStart(),
     {"\\begin{center}", "\\begin{tabular}[h]{c}", "\\end{tabular}", "\\end{center}"}},
    {"TopRuleWithoutRows",
     "",
     With(Plain(), [](TTableOptions& O) { O.TopRule = true; }),
     {"\\begin{tabular}[h]{c}", "  \\hline", "\\end{tabular}"}},
    {"InnerColumnRulesOneColumn",
     "a\r\nb\r\n",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\", "\\end{tabular}"}},
    {"OneRowHeaderAndBottom",
     "a\tb",
     With(Plain(),
          [](TTableOptions& O) {
              O.HeaderRule = O.BottomRule = true;
              O.ColumnAlignment = 0;
          }),
     {"\\begin{tabular}[h]{ll}", "  a & b\\\\\\hline\\hline", "\\end{tabular}"}},
    {"InnerRowsTwoRows",
     "a\r\nb\r\n",
     With(Plain(), [](TTableOptions& O) { O.InnerRowRules = true; }),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\", "\\end{tabular}"}},
    {"InnerRowsFourRows",
     "a\r\nb\r\nc\r\nd\r\n",
     With(Plain(), [](TTableOptions& O) { O.InnerRowRules = true; }),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\\\hline", "  c\\\\\\hline", "  d\\\\",
      "\\end{tabular}"}},
    {"AlignmentNoneKeepsBars",
     "a\tb\tc\r\n",
     With(Plain(),
          [](TTableOptions& O) {
              O.ColumnAlignment = -1;
              O.InnerColumnRules = true;
          }),
     {"\\begin{tabular}[h]{||}", "  a & b & c\\\\", "\\end{tabular}"}},
    {"RightAlignedWithOuterBars",
     "a\tb\r\n",
     With(Plain(),
          [](TTableOptions& O) {
              O.ColumnAlignment = 2;
              O.LeftRule = O.RightRule = true;
          }),
     {"\\begin{tabular}[h]{|rr|}", "  a & b\\\\", "\\end{tabular}"}},
    {"PercentAfterBackslashAndDoubled",
     "\\%\t%%\r\n",
     Plain(),
     {"\\begin{tabular}[h]{cc}", "  \\\\% & \\%\\%\\\\", "\\end{tabular}"}},
    {"OtherSpecialsPassThrough",
     "&$_{}^~#\\\r\n",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  &$_{}^~#\\\\\\", "\\end{tabular}"}},
    {"NeighbouringTabs",
     "a\t\tb\r\n",
     Plain(),
     {"\\begin{tabular}[h]{ccc}", "  a &  & b\\\\", "\\end{tabular}"}},
    {"EmptyLastRowGetsLastRules",
     "a\r\n\r\n",
     With(Plain(), [](TTableOptions& O) { O.BottomRule = true; }),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  \\\\\\hline", "\\end{tabular}"}},
    {"EmptyFirstRowDecidesColumns",
     "\r\na\tb\r\n",
     With(Plain(), [](TTableOptions& O) { O.HeaderRule = true; }),
     {"\\begin{tabular}[h]{c}", "  \\\\\\hline", "  a & b\\\\", "\\end{tabular}"}},
    {"RaggedRowsKeepTheirCells",
     "a\tb\r\nc\r\nd\te\tf\r\n",
     Plain(),
     {"\\begin{tabular}[h]{cc}", "  a & b\\\\", "  c\\\\", "  d & e & f\\\\", "\\end{tabular}"}},
    {"NoFinalBreak",
     "a\r\nb",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\", "\\end{tabular}"}},
    // Row ends: CR LF, a lone LF and a lone CR each end one row.
    {"LoneLineFeeds",
     "a\tb\nc\td\n",
     Plain(),
     {"\\begin{tabular}[h]{cc}", "  a & b\\\\", "  c & d\\\\", "\\end{tabular}"}},
    {"LoneCarriageReturns",
     "a\rb\r",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\", "\\end{tabular}"}},
    {"MixedBreaksAndEmptyRows",
     "a\r\rb\n\r\nc\n\r",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  \\\\", "  b\\\\", "  \\\\", "  c\\\\", "  \\\\",
      "\\end{tabular}"}},
    {"LoneBreakOnly", "\n", Plain(), {"\\begin{tabular}[h]{c}", "  \\\\", "\\end{tabular}"}},
    {"BytesPassThrough",
     std::string("\xC3\xA4\0\xFF\t\x80", 6) + "\r\n",
     Plain(),
     {"\\begin{tabular}[h]{cc}", std::string("  \xC3\xA4\0\xFF & \x80\\\\", 12), "\\end{tabular}"}},
};

void PrintTo(const TCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class ConvertTableCase : public testing::TestWithParam<TCase> {};

TEST_P(ConvertTableCase, GivesExactLines) {
    const TCase& C = GetParam();
    EXPECT_EQ(ConvertTable(C.Text, C.Options), C.Expected);
}

INSTANTIATE_TEST_SUITE_P(Generator, ConvertTableCase, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase>& Info) { return Info.param.Name; });

// Rows are never cut: a row far longer than any buffer keeps every cell and
// the column count comes from the whole first row.
TEST(Generator, LongRowIsKeptWhole) {
    std::string Row(10000, 'x');
    Row += "\t%";
    const TLines Lines = ConvertTable(Row + "\r\n", Plain());
    ASSERT_EQ(Lines.size(), 3u);
    EXPECT_EQ(Lines[0], "\\begin{tabular}[h]{cc}");
    EXPECT_EQ(Lines[1], "  " + std::string(10000, 'x') + " & \\%\\\\");
}

std::string RandomTable(std::mt19937& Random, std::size_t Size) {
    static const char Alphabet[] = "ab%\t\r\n\\&";
    std::uniform_int_distribution<int> Pick(0, sizeof Alphabet - 2);
    std::string Text;
    for (std::size_t I = 0; I < Size; ++I)
        Text += Alphabet[Pick(Random)];
    return Text;
}

std::size_t RowCount(const std::string& Text) {
    std::size_t Rows = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\n' || (Text[I] == '\r' && (I + 1 == Text.size() || Text[I + 1] != '\n')))
            ++Rows;
    }
    const char Last = Text.empty() ? '\n' : Text.back();
    return Rows + (Last != '\n' && Last != '\r' ? 1 : 0);
}

// Every way of splitting the input into blocks gives the same lines, CR LF
// pairs split between blocks included.
TEST(GeneratorProperties, BlockSplittingGivesSameBytes) {
    std::mt19937 Random(7);
    for (int Round = 0; Round < 200; ++Round) {
        const std::string Text = RandomTable(Random, 1 + Round % 60);
        const TTableOptions O = AllRulesCaptionAbove();
        const std::string Whole = Join(ConvertTable(Text, O));
        for (std::size_t Block = 1; Block <= 7; ++Block) {
            TLines Lines;
            TTabularWriter Writer(O, [&Lines](std::string_view L) { Lines.emplace_back(L); });
            for (std::size_t I = 0; I < Text.size(); I += Block)
                Writer.Feed(std::string_view(Text).substr(I, Block));
            Writer.Finish();
            ASSERT_EQ(Join(Lines), Whole)
                << "block " << Block << " text " << testing::PrintToString(Text);
        }
    }
}

// Row lines equal rows, every "%" escaped once, no other cell byte lost.
TEST(GeneratorProperties, RowsPercentsAndBytesAccountedFor) {
    std::mt19937 Random(11);
    for (int Round = 0; Round < 300; ++Round) {
        const std::string Text = RandomTable(Random, Round % 80);
        const TLines Lines = ConvertTable(Text, Plain());
        const std::size_t Rows = RowCount(Text);
        ASSERT_EQ(Lines.size(), Rows + 2) << testing::PrintToString(Text);

        std::string Cells, Out;
        for (const char C : Text)
            if (C != '\r' && C != '\n' && C != '\t')
                Cells += C;
        for (std::size_t I = 1; I + 1 < Lines.size(); ++I) {
            std::string Body = Lines[I].substr(2, Lines[I].size() - 4);
            for (std::size_t P = 0; (P = Body.find(" & ", P)) != std::string::npos;)
                Body.erase(P, 3);
            for (std::size_t P = 0; (P = Body.find("\\%", P)) != std::string::npos; ++P)
                Body.erase(P, 1);
            Out += Body;
        }
        EXPECT_EQ(Out, Cells) << testing::PrintToString(Text);
    }
}

} // namespace

// pdflatex judges the generator's output: random cells of letters and every
// LaTeX special, in markup mode (with only valid markup of their own) and in
// text mode (anything at all), and the table a user reported.
#include "Latex.h"
#include "ConversionCases.h"
#include "conversion/TabularGenerator.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

constexpr int Rows = 60;
constexpr int Columns = 5;

// A cell of a few pieces. In markup mode the cell's own markup is valid, as
// a user's would be: known commands, whole formulas, a lone "$" only at the
// end; the rest of the specials stand free for the escaping to mend. (No
// "\\": between two free braces it would end the row inside a group.)
std::string RandomCell(std::mt19937& Random, TEscapeMode Mode) {
    static const char* const MarkupPieces[] = {
        "a",           "Z",     "\xC3\xA4", "&",   "#",
        "%",           "_",     "^",        "~",   "{",
        "}",           " ",     "\\%",      "\\,", "\\&",
        "\\textbf{x}", "$x_1$", "$a^{2}$",  "{b}", "\\textit{\\%}",
    };
    static const char* const TextPieces[] = {"a", "Z", "\xC3\xA4", "\\", "{", "}", "$",
                                             "&", "#", "%",        "_",  "^", "~", " "};
    std::string Cell;
    const int Pieces = std::uniform_int_distribution<int>(0, 8)(Random);
    for (int I = 0; I < Pieces; ++I) {
        if (Mode == emMarkup)
            Cell += MarkupPieces[std::uniform_int_distribution<std::size_t>(
                0, std::size(MarkupPieces) - 1)(Random)];
        else
            Cell += TextPieces[std::uniform_int_distribution<std::size_t>(0, std::size(TextPieces) -
                                                                                 1)(Random)];
    }
    const int End = std::uniform_int_distribution<int>(0, 5)(Random);
    if (Mode == emMarkup && End == 0)
        Cell += "$"; // no partner
    if (Mode == emMarkup && End == 1)
        Cell += "\\"; // would eat the TAB
    return Cell;
}

std::string RandomTable(TEscapeMode Mode) {
    std::mt19937 Random(20261216);
    std::string Text;
    for (int R = 0; R < Rows; ++R) {
        for (int C = 0; C < Columns; ++C)
            Text += (C > 0 ? "\t" : "") + RandomCell(Random, Mode);
        Text += "\r\n";
    }
    return Text;
}

class RandomCells : public testing::TestWithParam<TEscapeMode> {};

TEST_P(RandomCells, EveryTableTypesets) {
    TTableOptions O;
    O.Escape = GetParam();
    O.CaptionEnabled = true;
    O.CaptionText = "Anteil in % & {x";
    O.LeftRule = O.RightRule = O.TopRule = O.BottomRule = O.InnerRowRules = true;
    const TTypesetResult R = Typeset(ConvertTable(RandomTable(GetParam()), O));
    EXPECT_TRUE(R.Ok) << R.Log;
}

INSTANTIATE_TEST_SUITE_P(Latex, RandomCells, testing::Values(emMarkup, emText),
                         [](const testing::TestParamInfo<TEscapeMode>& I) {
                             return I.param == emMarkup ? "Markup" : "Text";
                         });

// As reported: cells copied from a spreadsheet stopped pdflatex at the first
// row, and so did the caption.
TEST(Latex, ReportedCellsTypeset) {
    TTableOptions O;
    O.CaptionEnabled = true;
    O.CaptionText = "Anteil in %";
    const std::string Cells = "Bereich\tIndex\tAnteil\r\nR&D\tx_1\t5%\r\n";
    const TTypesetResult R = Typeset(ConvertTable(Cells, O));
    EXPECT_TRUE(R.Ok) << R.Log;

    O.Escape = emPercent; // the old output does not
    EXPECT_FALSE(Typeset(ConvertTable(Cells, O)).Ok);
}

// A web table's text starts with its caption, and a long range runs past
// a page: both typeset, the long one over several pages.
TEST(Latex, RaggedAndLongTablesTypeset) {
    std::string Long = "Nr\tWert\n";
    for (int I = 1; I <= 120; ++I)
        Long += std::to_string(I) + "\t" + std::to_string(I * I) + "\n";
    for (const std::string& Text :
         {std::string("Umsatz je Quartal\nRegion\tQ1\nNord\t5\n"), Long}) {
        TTableOptions O = AllRulesCaptionAbove();
        O.InnerRowRules = true;
        const TTypesetResult R = Typeset(ConvertTable(Text, O));
        EXPECT_TRUE(R.Ok) << R.Log;
    }
}

} // namespace

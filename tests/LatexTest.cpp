// pdflatex judges the generator's output: random cells of letters, every
// LaTeX special and markup whole and broken, in markup and in text mode,
// and the tables users reported.
#include "Latex.h"
#include "ConversionCases.h"
#include "CsvCases.h"
#include "conversion/Csv.h"
#include "conversion/TabularGenerator.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

constexpr int Rows = 60;
constexpr int Columns = 5;

// A cell of a few pieces: letters, every LaTeX special, markup whole and
// broken, paths, prices, ligatures and symbols outside T1. Whatever the
// pieces, markup and text mode must typeset.
std::string RandomCell(std::mt19937& Random) {
    static const char* const Pieces[] = {
        "a",
        "Z",
        "\xC3\xA4",
        "&",
        "#",
        "%",
        "_",
        "^",
        "~",
        "{",
        "}",
        " ",
        "\\",
        "$",
        "\\\\",
        "\\%",
        "\\,",
        "\\&",
        "\\textbf{",
        "\\textbf",
        "{b}",
        "\\textit{\\%}",
        "$x_1$",
        "$a^{2}$",
        "$x^",
        "^^",
        "\\frac{a}{b}",
        "$\\frac{1}",
        "\\alpha",
        "$\\alpha$",
        "C:\\Users",
        "$5",
        "~/",
        "--",
        "''",
        "<<",
        "`",
        "\\'",
        "\\\"",
        "{\\bf ",
        "\xE2\x88\x92",
        "\xE2\x89\xA4",
        "\xCE\xB1",
        "\xC2\xB5",
        "\xE2\x80\x94",
        "\xE2\x81\xB4",
        "\xE2\x84\x83",
        "\xEF\xBF\xBD",
        "$\xCE\xB1$",
        "\xFF",
        "\\{",
        "\\$",
        "1.60E\xE2\x88\x92"
        "19",
        "[",
        "*",
        "[2ex]",
        "$x^\\sin$",
        "$x^\\,a$",
        "\xE2\x81\xB0",
        "\xE2\x80\xB2",
        "$x' '$",
        "\\i",
        "\xCE\x91",
        "\xCE\xBF",
        "$x^\xE2\x81\xB0$",
    };
    std::string Cell;
    const int Count = std::uniform_int_distribution<int>(0, 8)(Random);
    for (int I = 0; I < Count; ++I)
        Cell +=
            Pieces[std::uniform_int_distribution<std::size_t>(0, std::size(Pieces) - 1)(Random)];
    return Cell;
}

std::string RandomTable(unsigned Seed) {
    std::mt19937 Random(Seed);
    std::string Text;
    for (int R = 0; R < Rows; ++R) {
        for (int C = 0; C < Columns; ++C)
            Text += (C > 0 ? "\t" : "") + RandomCell(Random);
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
    for (const unsigned Seed : {20261216u, 7u, 1234u}) {
        const std::string Text = RandomTable(Seed);
        const TTypesetResult R = Typeset(ConvertTable(Text, O));
        EXPECT_TRUE(R.Ok) << testing::PrintToString(Text) << R.Log;
    }
}

INSTANTIATE_TEST_SUITE_P(Latex, RandomCells, testing::Values(emMarkup, emText),
                         [](const testing::TestParamInfo<TEscapeMode>& I) {
                             return I.param == emMarkup ? "Markup" : "Text";
                         });

// Every style and option of the current forms on random cells and on
// columns of numbers, with the packages that the comment line names only.
struct TStyleCase {
    const char* Name;
    void (*Set)(TTableOptions&);
};

void PrintTo(const TStyleCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const TStyleCase StyleCases[] = {
    {"Booktabs", [](TTableOptions& O) { O.Style = tsBooktabs; }},
    {"BooktabsSheetLabel",
     [](TTableOptions& O) {
         O.Style = tsBooktabs;
         O.ColumnAlignment = aiSheet;
         O.Label = "tab:zufall";
     }},
    {"BooktabsSiunitxTabular",
     [](TTableOptions& O) {
         O.Style = tsBooktabs;
         O.Numbers = ncSiunitx;
         O.LongTable = ltNo;
         O.TableAlignment = aiLeft;
     }},
    {"ClassicSiunitxLabelNoCaption",
     [](TTableOptions& O) {
         O.Numbers = ncSiunitx;
         O.CaptionEnabled = false;
         O.Label = "tab:a";
         O.LongTable = ltNo;
     }},
};

class CurrentForms : public testing::TestWithParam<TStyleCase> {};

TEST_P(CurrentForms, EveryTableTypesets) {
    TTableOptions O = AllRulesCaptionAbove();
    O.InnerRowRules = true;
    GetParam().Set(O);
    // Random cells, and columns of plain numbers of both decimal marks
    // beside one of numbers as a sheet shows them.
    std::string Numbers = "Nr\tWert\tAnteil\tText\n";
    for (int I = 1; I <= 50; ++I)
        Numbers += std::to_string(I) + "\t-" + std::to_string(I) + "," + std::to_string(I % 7) +
                   "e" + std::to_string(I % 3) + "\t" + std::to_string(I) + ".5 %\tx\n";
    for (const std::string& Text : {RandomTable(20261216u), Numbers}) {
        const TTypesetResult R = Typeset(ConvertTable(Text, O));
        EXPECT_TRUE(R.Ok) << testing::PrintToString(Text) << R.Log;
    }
}

INSTANTIATE_TEST_SUITE_P(Latex, CurrentForms, testing::ValuesIn(StyleCases),
                         [](const testing::TestParamInfo<TStyleCase>& I) { return I.param.Name; });

// The CSV cases whose columns follow their numbers, S columns included.
TEST(Latex, CsvNumberColumnsTypeset) {
    for (const TCsvCase& C : CsvCases) {
        if (!NeedsNumbers(C.Options))
            continue;
        const TTypesetResult R = Typeset(ConvertCsv(C.Csv, C.Options, C.Delimiter));
        EXPECT_TRUE(R.Ok) << C.Name << R.Log;
    }
}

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

// A web table's text starts with its caption, a long range runs past a
// page, and math may need amsmath: each typesets with the packages named.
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

// A row longer than a line TeX reads, in markup mode.
TEST(Latex, RowLongerThanTexReadsInALineTypesets) {
    std::string Cell;
    while (Cell.size() < 400000)
        Cell += "Wert $x_1$ und 5% ^ \\alpha ";
    const TTypesetResult R = Typeset(ConvertTable("Kopf\n" + Cell + "\n", TTableOptions()));
    EXPECT_TRUE(R.Ok) << R.Log.substr(0, 2000);
}

// A CSV field as long, of the byte whose escape is the longest, read field
// by field: its last record has no line break after it.
TEST(Latex, CsvFieldLongerThanTexReadsInALineTypesets) {
    const std::string Half(300000, '^');
    const std::string Csv = "Kopf\n\"" + Half + "\"\"" + Half + "\"";
    const TTypesetResult R = Typeset(ConvertCsv(Csv, TTableOptions(), ','));
    EXPECT_TRUE(R.Ok) << R.Log.substr(0, 2000);
}

} // namespace

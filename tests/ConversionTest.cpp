#include "ConversionCases.h"
#include "conversion/Csv.h"
#include "conversion/Escape.h"
#include "conversion/Numbers.h"
#include "conversion/TabularGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class ConvertTableCase : public testing::TestWithParam<TCase> {};

TEST_P(ConvertTableCase, GivesExactLines) {
    const TCase& C = GetParam();
    EXPECT_EQ(ConvertTable(C.Text, C.Options), C.Expected);
}

// The text cut into blocks of whole rows, and between CR and LF, gives the
// same lines.
TEST_P(ConvertTableCase, BlocksOfWholeRowsGiveSameLines) {
    const TCase& C = GetParam();
    for (const bool Split : {false, true})
        for (std::size_t Rows = 1; Rows <= 3; ++Rows)
            ASSERT_EQ(FedInRows(C.Text, C.Options, Rows, Split), C.Expected)
                << Rows << " rows a block, split " << Split;
}

// Written in segments, as the filter's threads write a large table, from
// marks at every row on to marks a few rows apart: the lines, and what the
// report says, of one writer.
TEST_P(ConvertTableCase, SegmentsFromAnyMarksGiveSameLines) {
    const TCase& C = GetParam();
    const TConversionReport Whole = ConvertTable(C.Text, C.Options, [](std::string_view) {});
    for (const std::size_t Every : {1, 2, 5, 17, 64}) {
        TConversionReport Report;
        ASSERT_EQ(TextInSegments(C.Text, C.Options, Every, Report), C.Expected)
            << "marks every " << Every << " bytes";
        ExpectSameReport(Report, Whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Generator, ConvertTableCase, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase>& Info) { return Info.param.Name; });

struct TEscapeCase {
    const char* Name;
    TEscapeMode Mode;
    std::string Cell;
    std::string Expected;
};

void PrintTo(const TEscapeCase& C, std::ostream* Out) {
    *Out << C.Name;
}

// The examples of the escaping issue and the edge cases around them.
const TEscapeCase EscapeCases[] = {
    {"MarkupAmpersand", emMarkup, "R&D", "R\\&D"},
    {"MarkupUnderscore", emMarkup, "x_1", "x\\_1"},
    {"MarkupMathKept", emMarkup, "$x_1$", "$x_1$"},
    {"MarkupEscapedPercentKept", emMarkup, "5\\%", "5\\%"},
    {"MarkupLoneDollar", emMarkup, "Preis ($)", "Preis (\\$)"},
    {"MarkupOpenBrace", emMarkup, "{x", "\\{x"},
    {"MarkupCaret", emMarkup, "a^2", "a\\textasciicircum{}2"},
    {"MarkupCommandKept", emMarkup, "\\textbf{fett}", "\\textbf{fett}"},
    {"MarkupBackslashAtEnd", emMarkup, "Pfad\\", "Pfad\\textbackslash{}"},
    {"MarkupPathLooksLikeCommand", emMarkup, "C:\\Temp", "C:\\textbackslash{}Temp"},
    {"MarkupHashAndPercent", emMarkup, "#1 100%", "\\#1 100\\%"},
    {"MarkupNestedBracesAreText", emMarkup, "\\textit{a{b}c}", "\\textit{a\\{b\\}c}"},
    {"MarkupNestedOpenBraces", emMarkup, "{{a}", "\\{\\{a\\}"},
    {"MarkupCloseBraceFirst", emMarkup, "}a{", "\\}a\\{"},
    {"MarkupEmptyMath", emMarkup, "$$", "\\$\\$"},
    {"MarkupThreeDollars", emMarkup, "$a$ b_c $", "$a$ b\\_c \\$"},
    {"MarkupLastDollarOpensNothing", emMarkup, "$a$ $b_2", "$a$ \\$b\\_2"},
    {"MarkupDollarInBraces", emMarkup, "{$}", "\\{\\$\\}"},
    {"MarkupMathWithBraces", emMarkup, "$a^{2}$", "$a^{2}$"},
    {"MarkupEscapedDollarIsNoMath", emMarkup, "\\$5 x_1 $", "\\$5 x\\_1 \\$"},
    {"MarkupEscapedBracesAreNoBraces", emMarkup, "\\{a}", "\\{a\\}"},
    // A cell's "\\\\" would end the row early.
    {"MarkupLineBreakIsText", emMarkup, "a\\\\b", "a\\textbackslash{}\\textbackslash{}b"},
    {"MarkupDoubleBackslashAtEnd", emMarkup, "a\\\\", "a\\textbackslash{}\\textbackslash{}"},
    {"MarkupTildeKept", emMarkup, "a~b", "a~b"},
    {"MarkupUtf8BesideSpecials", emMarkup, "\xC3\xA4&\xE2\x82\xAC_", "\xC3\xA4\\&\xE2\x82\xAC\\_"},
    {"MarkupBackslashBeforeUtf8", emMarkup, "\\\xC3\xA4", "\\textbackslash{}\xC3\xA4"},
    // Read as a careful reader would: paths, prices and braces of plain
    // text stay text; markup stays where it is markup.
    {"MarkupUnknownCommandIsText", emMarkup, "C:\\Users\\Anna",
     "C:\\textbackslash{}Users\\textbackslash{}Anna"},
    {"MarkupPricesAreNoMath", emMarkup, "von $5 bis $10", "von \\$5 bis \\$10"},
    {"MarkupPriceRangeIsNoMath", emMarkup,
     "$2 - $3 je St\xC3\xBC"
     "ck",
     "\\$2 - \\$3 je St\xC3\xBC"
     "ck"},
    {"MarkupMathBeforeADigitIsNoMath", emMarkup, "$x$5", "\\$x\\$5"},
    {"MarkupMathAfterASpaceIsNoMath", emMarkup, "$ x$", "\\$ x\\$"},
    {"MarkupPlainBracesAreText", emMarkup, "{x}", "\\{x\\}"},
    {"MarkupGroupOfACommandKept", emMarkup, "{\\bf x}", "{\\bf x}"},
    {"MarkupCommandWithoutItsArgumentIsText", emMarkup, "\\textbf x", "\\textbackslash{}textbf x"},
    {"MarkupMathCommandInTextIsText", emMarkup, "\\frac{a}{b}",
     "\\textbackslash{}frac\\{a\\}\\{b\\}"},
    {"MarkupMathCommandKept", emMarkup, "$\\frac{a}{b} \\leq \\alpha$",
     "$\\frac{a}{b} \\leq \\alpha$"},
    {"MarkupScriptGroupsKept", emMarkup, "$x^{2}_3$", "$x^{2}_3$"},
    {"MarkupDoubleSuperscriptIsText", emMarkup, "$x^2^3$",
     "\\$x\\textasciicircum{}2\\textasciicircum{}3\\$"},
    {"MarkupScriptWithoutOperandIsText", emMarkup, "$x^$ y", "\\$x\\textasciicircum{}\\$ y"},
    {"MarkupTextCommandInMathIsText", emMarkup, "$\\textbf{x}$", "\\$\\textbf{x}\\$"},
    {"MarkupAccentKept", emMarkup, "Caf\\'e", "Caf\\'e"},
    {"MarkupTieBeforeSlashIsText", emMarkup, "~/neu", "\\textasciitilde{}/neu"},
    {"MarkupTieAfterSpaceIsText", emMarkup, "a ~b", "a \\textasciitilde{}b"},
    {"MarkupUnicodeInText", emMarkup,
     "\xE2\x88\x92"
     "5 \xE2\x89\xA4 \xCE\xB1",
     "\\textminus{}5 \\(\\leq\\) \\(\\alpha\\)"},
    {"MarkupUnicodeInMath", emMarkup, "$\xCE\xB1 \xE2\x88\x92 1$", "$\\alpha  - 1$"},
    {"MarkupUnicodeWithoutMathFormIsText", emMarkup, "$\xC3\xA4$", "\\$\xC3\xA4\\$"},
    {"MarkupInvalidUtf8Replaced", emMarkup, "a\xFF", "a\\textbf{?}"},
    // Math whose scripts TeX would refuse is text: a macro, a space or a
    // form with a script of its own as the operand, a prime after a space.
    {"MarkupScriptOfAMacroIsText", emMarkup, "$x^\\sin$",
     "\\$x\\textasciicircum{}\\textbackslash{}sin\\$"},
    {"MarkupScriptOfASpaceIsText", emMarkup, "$x^\\,a$", "\\$x\\textasciicircum{}\\,a\\$"},
    {"MarkupScriptOfASymbolKept", emMarkup, "$x^\\alpha y'^2$", "$x^\\alpha y'^2$"},
    {"MarkupSuperscriptDigitAfterScriptIsText", emMarkup, "$x\xE2\x81\xB0^2$",
     "\\$x\\textsuperscript{0}\\textasciicircum{}2\\$"},
    {"MarkupPrimeAfterSpaceIsText", emMarkup, "$x' '$", "\\$x' '\\$"},
    {"MarkupLetterFormEndsNoCommand", emMarkup, "\\i\xCE\x91", "\\i{}A"},
    {"TextEverySpecial", emText, "\\{}$&#%_^~",
     "\\textbackslash{}\\{\\}\\$\\&\\#\\%\\_\\textasciicircum{}\\textasciitilde{}"},
    {"TextMathIsText", emText, "$x_1$", "\\$x\\_1\\$"},
    {"TextPath", emText, "C:\\Temp", "C:\\textbackslash{}Temp"},
    {"TextUtf8Unchanged", emText, "Ma\xC3\x9F", "Ma\xC3\x9F"},
    {"TextUnicodeConverted", emText,
     "\xE2\x88\x92"
     "5",
     "\\textminus{}5"},
    // Ligatures of the T1 fonts are broken, so that each shows as typed.
    {"TextLigaturesBroken", emText, "a--b---c ``x'' <<y>> !` ?` ,,",
     "a-{}-b-{}-{}-c `{}`x'{}' <{}<y>{}> !{}` ?{}` ,{},"},
    {"TextLigatureAtCellEndKept", emText, "a-", "a-"},
    {"PercentOnlyPercent", emPercent, "\\%&_$", "\\\\%&_$"},
};

class EscapeCase : public testing::TestWithParam<TEscapeCase> {};

TEST_P(EscapeCase, CellAndCaption) {
    const TEscapeCase& C = GetParam();
    std::string Out;
    AppendEscaped(C.Cell, C.Mode, Out);
    EXPECT_EQ(Out, C.Expected);

    // The same cell in a one-row table, and as the caption (raw in percent
    // mode).
    TTableOptions O = Plain();
    O.Escape = C.Mode;
    O.CaptionEnabled = true;
    O.CaptionText = C.Cell;
    const TLines Lines = ConvertTable(C.Cell, O);
    ASSERT_EQ(Lines.size(), 6u);
    EXPECT_EQ(Lines[2], "  " + C.Expected + "\\\\");
    EXPECT_EQ(Lines[4], "\\caption{" + (C.Mode == emPercent ? C.Cell : C.Expected) + "}");
}

INSTANTIATE_TEST_SUITE_P(Escape, EscapeCase, testing::ValuesIn(EscapeCases),
                         [](const testing::TestParamInfo<TEscapeCase>& I) { return I.param.Name; });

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

// A row far longer than a line TeX reads goes out in lines ended by "%",
// which TeX reads as one: joined, they are the row, and no line after the
// first starts with a space that TeX would drop.
TEST(Generator, LongRowGoesOutInLinesThatTexJoins) {
    const std::array<std::string, 2> Cells = LongMixedCells();
    TTableOptions O = Plain();
    O.Escape = emText;
    const TLines Lines = ConvertTable("a\tb\n" + Cells[0] + "\t" + Cells[1] + "\n", O);
    std::string Escaped[2];
    for (int I = 0; I < 2; ++I)
        AppendEscaped(Cells[I], emText, Escaped[I]);
    std::string Joined;
    std::size_t Pieces_ = 0;
    for (std::size_t I = 2; I + 1 < Lines.size(); ++I) {
        EXPECT_LT(Lines[I].size(), 200000u);
        if (I > 2) {
            EXPECT_TRUE(Lines[I][0] != ' ' || Lines[I].rfind(" & ", 0) == 0) << I;
        }
        Joined += Lines[I];
        if (!Joined.empty() && Joined.back() == '%' && I + 2 < Lines.size()) {
            Joined.pop_back();
            ++Pieces_;
        }
    }
    EXPECT_GT(Pieces_, 5u);
    EXPECT_EQ(Joined, "  " + Escaped[0] + " & " + Escaped[1] + "\\\\");
}

std::string RandomTable(std::mt19937& Random, std::size_t Size) {
    static const char Alphabet[] = "ab%\t\r\n\\&";
    std::uniform_int_distribution<int> Pick(0, sizeof Alphabet - 2);
    std::string Text;
    for (std::size_t I = 0; I < Size; ++I)
        Text += Alphabet[Pick(Random)];
    return Text;
}

// Lines with text, and the empty ones between them.
std::size_t RowCount(const std::string& Text) {
    std::vector<bool> HasText{false};
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\n' || (Text[I] == '\r' && (I + 1 == Text.size() || Text[I + 1] != '\n')))
            HasText.push_back(false);
        else if (Text[I] != '\r')
            HasText.back() = true;
    }
    const auto First = std::find(HasText.begin(), HasText.end(), true);
    const auto Last = std::find(HasText.rbegin(), HasText.rend(), true);
    return First == HasText.end() ? 0 : static_cast<std::size_t>(Last.base() - First);
}

// Numbers as the sheets show them (LibreOffice's and Gnumeric's number
// formats in the fixtures, both conventions), and which of them siunitx
// prints back as typed.
struct TNumberCase {
    const char* Name;
    const char* Cell;
    unsigned Traits;
};

void PrintTo(const TNumberCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const TNumberCase NumberCases[] = {
    {"Integer", "42", ntNumber | ntPlain},
    {"Negative", "-5", ntNumber | ntPlain},
    {"DecimalDot", "0.25", ntNumber | ntPlain | ntDecimalDot},
    {"DecimalComma", "-2,25", ntNumber | ntPlain | ntDecimalComma},
    {"Exponent", "1.60E-19", ntNumber | ntPlain | ntDecimalDot},
    {"SpacesAround", " 7 ", ntNumber | ntPlain},
    {"ExplicitPlus", "+5", ntNumber},  // siunitx drops the plus
    {"LeadingZeros", "007", ntNumber}, // and the zeros
    {"ExponentPlus", "6.02E+23", ntNumber},
    {"UnicodeMinus",
     "\xE2\x88\x92"
     "12.50",
     ntNumber},
    {"ThousandsEnglish", "1,234.50", ntNumber},
    {"ThousandsGerman", "1.234.567,5", ntNumber},
    {"ThousandsSpace", "1 234", ntNumber},
    {"ThousandsNoBreakSpace",
     "12\xC2\xA0"
     "345,5",
     ntNumber},
    {"ThousandsApostrophe", "1'234.5", ntNumber},
    {"OnlyThousands", "1.234.567", ntNumber},
    {"Percent", "25.00%", ntNumber},
    {"PercentSpaced", "7 %", ntNumber},
    {"Euro", "1.234,50 \xE2\x82\xAC", ntNumber},
    {"Celsius",
     "21,5 \xC2\xB0"
     "C",
     ntNumber},
    {"Unit", "12 kg", ntNumber},
    {"LeadingMark", ".5", ntNumber},
    {"BadGroup", "1,23,4", 0},
    {"TwoDecimalMarks", "1.2.3,4,5", 0},
    {"MarkAtEnd", "5.", 0},
    {"Date", "2023-03-15", 0},
    {"Word", "Zahl", 0},
    {"LongUnit", "5 Stueck", 0},
    {"Empty", "", 0},
    {"SignAlone", "-", 0},
    {"Code", "A1", 0},
};

class NumberCase : public testing::TestWithParam<TNumberCase> {};

TEST_P(NumberCase, HasItsTraits) {
    EXPECT_EQ(NumberTraits(GetParam().Cell), GetParam().Traits);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberCase, testing::ValuesIn(NumberCases),
                         [](const testing::TestParamInfo<TNumberCase>& I) { return I.param.Name; });

// In the booktabs style no line holds \hline and no column line a bar,
// whatever rules, placement, caption and length.
TEST(GeneratorProperties, BooktabsDrawsNoHlineAndNoBar) {
    std::mt19937 Random(3);
    for (int Round = 0; Round < 200; ++Round) {
        TTableOptions O;
        O.Style = tsBooktabs;
        const unsigned Bits = static_cast<unsigned>(Random());
        O.LeftRule = Bits & 1, O.InnerColumnRules = Bits & 2, O.RightRule = Bits & 4;
        O.TopRule = Bits & 8, O.HeaderRule = Bits & 16, O.InnerRowRules = Bits & 32;
        O.BottomRule = Bits & 64, O.CaptionEnabled = Bits & 128;
        O.TableAlignment = static_cast<int>(Bits >> 8 & 3) - 1;
        O.LongTable = static_cast<TLongTable>(Bits >> 10 & 1 ? ltYes : ltAuto);
        O.ColumnAlignment = Bits >> 11 & 1 ? aiSheet : aiCenter;
        O.Numbers = Bits >> 12 & 1 ? ncSiunitx : ncAsLetters;
        const std::string Text = RandomTable(Random, Round % 60);
        for (const std::string& Line : ConvertTable(Text, O)) {
            EXPECT_EQ(Line.find("\\hline"), std::string::npos) << Line;
            const bool ColumnLine =
                Line.rfind("\\begin{tabular}", 0) == 0 || Line.rfind("\\begin{longtable}", 0) == 0;
            EXPECT_FALSE(ColumnLine && Line.find('|') != std::string::npos) << Line;
        }
    }
}

// Every way of splitting the input into blocks of whole rows gives the same
// lines, CR LF pairs split between blocks included.
TEST(GeneratorProperties, BlockSplittingGivesSameBytes) {
    std::mt19937 Random(7);
    for (int Round = 0; Round < 200; ++Round) {
        const std::string Text = RandomTable(Random, 1 + Round % 60);
        const TTableOptions O = AllRulesCaptionAbove();
        const TLines Whole = ConvertTable(Text, O);
        for (std::size_t Rows = 1; Rows <= 3; ++Rows)
            ASSERT_EQ(FedInRows(Text, O, Rows, Rows == 2), Whole)
                << Rows << " rows, text " << testing::PrintToString(Text);
    }
}

// Random tables cut into segments at every row and a few rows apart give
// the bytes and the report of one writer, under options that change the
// first row (braced for siunitx), the last one's rules, the spilling of long
// rows and the escaping.
TEST(GeneratorProperties, SegmentsGiveTheWholesBytesAndReport) {
    std::vector<TTableOptions> OptionSets = {TTableOptions(), AllRulesCaptionAbove(), Booktabs(),
                                             PlainPercent()};
    OptionSets.push_back(With(TTableOptions(), [](TTableOptions& O) {
        O.Numbers = ncSiunitx;
        O.ColumnAlignment = aiSheet;
        O.LongTable = ltYes;
    }));
    OptionSets.push_back(With(TTableOptions(), [](TTableOptions& O) {
        O.Escape = emText;
        O.Fit = ftNo;
        O.LongTable = ltNo;
    }));
    std::mt19937 Random(17);
    for (int Round = 0; Round < 120; ++Round) {
        const std::string Text = RandomPieces(Random, 1 + Round * 40);
        for (const TTableOptions& O : OptionSets) {
            TConversionReport Whole;
            TLines Lines;
            Whole = ConvertTable(Text, O, [&Lines](std::string_view L) { Lines.emplace_back(L); });
            for (const std::size_t Every : {1, 3, 200}) {
                TConversionReport Report;
                ASSERT_EQ(TextInSegments(Text, O, Every, Report), Lines)
                    << "marks every " << Every << ", text " << testing::PrintToString(Text);
                ExpectSameReport(Report, Whole);
            }
        }
    }
}

// A segment that alone meets more characters that pdflatex cannot typeset
// than the report lists, among them every one the segments before it met:
// the whole's list, and that there were more.
// Measured in two pieces as the filter's threads measure a large file: the
// cases and random text as they are, and after a sample's worth of plain
// rows, cut within them. Every break ends a row, so only a start without a
// row with text before it, or before the sample's end, is read on.
TEST(GeneratorProperties, MeasuredInPiecesAsWhole) {
    std::mt19937 Random(29);
    std::vector<std::string> Texts;
    for (const TCase& C : Cases)
        Texts.push_back(C.Text);
    for (int Round = 0; Round < 20; ++Round)
        Texts.push_back(RandomPieces(Random, 1 + Round * 20, {"\n\n", "\\emph"}));
    std::string Sample;
    while (Sample.size() <= TColumnWidths::SampleBytes)
        Sample += "p\tq\n";
    std::size_t Joined = 0, ReadOn = 0;
    for (const std::string& Text : Texts) {
        ExpectPiecesMeasureAsWhole<TTabularWriter>(
            Sample + Text, Sample.size() - 1, 4096, TTableOptions(), [] { return TTextMeasure(); },
            [](const TTextMeasure& M) { return M.Size(); },
            [](const TTextSize& S) -> const TTextSize& { return S; },
            [](const TTextSize&) { return false; }, Joined, ReadOn);
        ExpectPiecesMeasureAsWhole<TTabularWriter>(
            Text, 1, 3, TTableOptions(), [] { return TTextMeasure(); },
            [](const TTextMeasure& M) { return M.Size(); },
            [](const TTextSize& S) -> const TTextSize& { return S; },
            [](const TTextSize&) { return false; }, Joined, ReadOn);
    }
    EXPECT_GT(Joined, 100u);
    EXPECT_GT(ReadOn, 100u);
}

TEST(GeneratorProperties, SegmentsKeepTheUntypesetCap) {
    std::string Text = "\xE4\xB8\x80\n"; // U+4E00
    for (int C = 0x4E00; C < 0x4E00 + 40; ++C)
        Text += {static_cast<char>(0xE0 | (C >> 12)), static_cast<char>(0x80 | ((C >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (C & 0x3F))};
    const TTableOptions O;
    const TConversionReport Whole = ConvertTable(Text, O, [](std::string_view) {});
    ASSERT_TRUE(Whole.Untypeset.HasMore());
    TConversionReport Report;
    TextInSegments(Text, O, 1, Report);
    ExpectSameReport(Report, Whole);
}

// Markup mode's fast path, in rows of any length and cut into blocks, writes
// every cell as the plain byte-by-byte reference does: the pairing of
// dollars and braces and the mending of cells that leave them unpaired.
TEST(GeneratorProperties, MarkupMatchesTheReference) {
    std::mt19937 Random(5);
    const std::string Alphabet = "ab _^%&#~\\$${{}}";
    std::uniform_int_distribution<std::size_t> Pick(0, Alphabet.size() - 1), Length(0, 90);
    for (int Round = 0; Round < 300; ++Round) {
        std::string Row, Expected = "  ";
        for (int Cell = 0; Cell < 6; ++Cell) {
            std::string Text;
            for (std::size_t I = Length(Random); I > 0; --I)
                Text += Alphabet[Pick(Random)];
            std::string Alone;
            AppendEscaped(Text, emMarkup, Alone);
            ASSERT_EQ(Alone, ReferenceMarkup(Text)) << testing::PrintToString(Text);
            Row += (Cell > 0 ? "\t" : "") + Text;
            Expected += (Cell > 0 ? " & " : "") + Alone;
        }
        TTableOptions Options;
        Options.HeaderRule = false;
        Options.Fit = ftNo; // six long cells: wider than a line
        ASSERT_EQ(ConvertTable(Row, Options).at(2), Expected + "\\\\")
            << testing::PrintToString(Row);
    }
}

// A spreadsheet's short cell takes a shortcut past the copy loop, a long
// one the loop itself: every byte, alone and beside its neighbours, comes
// out of a short text as it does where spaces make the text long. (In
// markup mode a backslash, dollar or brace reads the whole cell as markup,
// spaces and all.)
TEST(GeneratorProperties, ShortTextsEscapeAsLongOnes) {
    const std::string Padding(40, ' ');
    for (const TEscapeMode Mode : {emMarkup, emText, emPercent})
        for (const TUnicodeMode Unicode : {umConvert, umKeep})
            for (int B = 1; B < 256; ++B) {
                const char C = static_cast<char>(B);
                if (Mode == emMarkup && (C == '\\' || C == '$' || C == '{'))
                    continue;
                for (const std::string& Text :
                     {std::string(1, C), std::string(2, C), "a" + std::string(1, C),
                      std::string(1, C) + "`", "v8" + std::string(1, C) + "2",
                      std::string(31, 'x') + C, std::string(32, 'x') + C}) {
                    const auto Escaped = [Mode, Unicode](const std::string& T) {
                        TCellEscaper Escaper(Mode, Unicode);
                        TLineBuffer Out;
                        Escaper.AppendText(T, Out);
                        return std::string(Out.View());
                    };
                    EXPECT_EQ(Escaped(Text) + Padding, Escaped(Text + Padding))
                        << "mode " << Mode << ", unicode " << Unicode << ", text "
                        << testing::PrintToString(Text);
                }
            }
}

// The grid's shortcut for a short text escapes it a byte at a time, each
// byte as the table says: every text of one or two bytes that it takes
// comes out as AppendText writes it, and a spreadsheet's "A&B" and
// "x_1 v0%" are taken.
TEST(GeneratorProperties, ShortEscapesAsTheCopyLoop) {
    for (const TEscapeMode Mode : {emMarkup, emText, emPercent})
        for (const TUnicodeMode Unicode : {umConvert, umKeep}) {
            const auto Check = [Mode, Unicode](const std::string& Text) {
                TCellEscaper Escaper(Mode, Unicode);
                TLineBuffer Short, Whole;
                Short.Append("x");
                if (!Escaper.AppendEscapedShort(Escaper.AloneFormsOfMode(), Text, Short))
                    return false;
                Whole.Append("x");
                Escaper.AppendText(Text, Whole);
                EXPECT_EQ(Short.View(), Whole.View()) << "mode " << Mode << ", unicode " << Unicode
                                                      << ", text " << testing::PrintToString(Text);
                return true;
            };
            for (int A = 0; A < 256; ++A) {
                Check(std::string(1, static_cast<char>(A)));
                for (int B = 0; B < 256; ++B)
                    Check({static_cast<char>(A), static_cast<char>(B)});
            }
            EXPECT_TRUE(Check("A&B v244")) << "mode " << Mode;
            EXPECT_TRUE(Check("x_1 v0%")) << "mode " << Mode;
            EXPECT_FALSE(Check(std::string(TCellEscaper::ShortText + 1, '%')));
        }
}

// Row lines equal rows, every "%" escaped once, no other cell byte lost.
TEST(GeneratorProperties, RowsPercentsAndBytesAccountedFor) {
    std::mt19937 Random(11);
    for (int Round = 0; Round < 300; ++Round) {
        const std::string Text = RandomTable(Random, Round % 80);
        const TLines Lines = ConvertTable(Text, PlainPercent());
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

#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define QUORVEL_NO_ASAN 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define QUORVEL_NO_ASAN 1
#endif
#endif

// Runs Convert in a child whose address space is capped at 200 MB plus
// Input's size; its exit status, 3 where memory ran out.
template <typename F> int InCappedChild(const std::string& Input, F&& Convert) {
    const pid_t Child = ::fork();
    if (Child < 0)
        return -1;
    if (Child == 0) {
        const rlimit Cap{200u * 1024 * 1024 + Input.size(), 200u * 1024 * 1024 + Input.size()};
        ::setrlimit(RLIMIT_AS, &Cap);
        try {
            ::_exit(Convert() ? 0 : 2);
        } catch (const std::bad_alloc&) {
            ::_exit(3);
        }
    }
    int Status = 0;
    if (::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status))
        return -1;
    return WEXITSTATUS(Status);
}

// Fed in one piece, as the window feeds a whole clipboard, the writer's
// memory follows its rows, not the size of the piece: 20 MB of escape-heavy
// cells convert in a capped child. (The sanitizers' shadow memory cannot
// live under such a cap.)
TEST(GeneratorMemory, OnePieceStaysWithinAFixedBudget) {
#if !defined(QUORVEL_NO_ASAN)
    GTEST_SKIP() << "address space capped: not under AddressSanitizer";
#else
    std::string Input;
    const std::string Row = "^^~~\t\\\\{$x_1$}\t%&#_\t^~\\\\^~\\\\\r\n";
    while (Input.size() < 20 * 1024 * 1024)
        Input += Row;
    for (const TEscapeMode Mode : {emMarkup, emText, emPercent}) {
        const int Status = InCappedChild(Input, [&] {
            TTableOptions Options;
            Options.Escape = Mode;
            std::size_t Lines = 0;
            ConvertTable(Input, Options, [&Lines](std::string_view) { ++Lines; });
            // The rows, and the tabular and center environments around them.
            return Lines == Input.size() / Row.size() + 4;
        });
        EXPECT_EQ(Status, 0) << "mode " << Mode;
    }
#endif
}

// One row of what costs the escaper most converts within the cap; a row
// longer than the writers take is refused before a line is written.
TEST(GeneratorMemory, HostileRowsConvertOrAreRefused) {
#if !defined(QUORVEL_NO_ASAN)
    GTEST_SKIP() << "address space capped: not under AddressSanitizer";
#else
    const std::size_t Size = 4 * 1024 * 1024;
    std::string DollarX;
    while (DollarX.size() < Size)
        DollarX += "$x";
    for (const std::string& Cell :
         {std::string(Size, '{'), std::string(Size, '^'), DollarX, std::string(Size, '\\')}) {
        for (const TEscapeMode Mode : {emMarkup, emText}) {
            const int Status = InCappedChild(Cell, [&] {
                TTableOptions Options;
                Options.Escape = Mode;
                std::size_t Lines = 0;
                const TConversionReport Report =
                    ConvertTable(Cell, Options, [&Lines](std::string_view) { ++Lines; });
                return !Report.RowTooLong && Report.Rows == 1 && Lines >= 5;
            });
            EXPECT_EQ(Status, 0) << "mode " << Mode << ", cell of " << Cell.substr(0, 2);
        }
    }
    const std::string TooLong = std::string(MaxRowBytes + 1, 'a') + "\nb\n";
    const int Status = InCappedChild(TooLong, [&] {
        std::size_t Lines = 0;
        const TConversionReport Report =
            ConvertTable(TooLong, Plain(), [&Lines](std::string_view) { ++Lines; });
        return Report.RowTooLong && Lines == 0;
    });
    EXPECT_EQ(Status, 0);
#endif
}

// A CSV record is held to the same bound, on the first reading: one of
// MaxRowBytes converts within the cap, plain or as one quoted field, taken
// whole or field by field, and one a byte longer is refused before a line
// is written.
TEST(GeneratorMemory, CsvRecordsConvertOrAreRefusedAtTheRowBound) {
#if !defined(QUORVEL_NO_ASAN)
    GTEST_SKIP() << "address space capped: not under AddressSanitizer";
#else
    const struct {
        const char* Name;
        char Fill;        // of one quoted field; 0: cells of 4 KiB without quotes
        std::string Lead; // the quoted field's first bytes
        std::size_t Bytes;
    } Records[] = {
        {"plain", 0, "", MaxRowBytes},
        {"quoted", 'q', "", MaxRowBytes},
        // Read field by field, as a line break in quotes makes it, and of
        // the byte whose escape is the longest: its LaTeX, 18 times its
        // size, goes out in lines.
        {"quoted, a doubled quote, a line break and carets", '^', "\"\"\n", MaxRowBytes},
        {"plain, a byte longer", 0, "", MaxRowBytes + 1},
        {"quoted, a byte longer", 'q', "", MaxRowBytes + 1},
    };
    for (const auto& R : Records) {
        // Made here, since the child's cap counts what the parent holds.
        std::string Input = "a,b\n";
        if (R.Fill != 0) {
            Input += '"' + R.Lead + std::string(R.Bytes - 2 - R.Lead.size(), R.Fill) + '"';
        } else {
            // Cells of 4 KiB, so that the other rows, filled to the width,
            // stay short.
            std::string Cell;
            while (Cell.size() < 4096)
                Cell += "5% x_1 ";
            Cell.back() = ',';
            while (Input.size() < 4 + R.Bytes)
                Input += Cell;
            Input.resize(4 + R.Bytes);
        }
        Input += "\nc,d\n";
        const bool Refused = R.Bytes > MaxRowBytes;
        const int Status = InCappedChild(Input, [&] {
            std::size_t Lines = 0;
            const TConversionReport Report =
                ConvertCsv(Input, Plain(), ',', [&Lines](std::string_view) { ++Lines; });
            return Refused ? Report.RowTooLong && Lines == 0
                           : !Report.RowTooLong && Report.Rows == 3 && Lines >= 5;
        });
        EXPECT_EQ(Status, 0) << R.Name;
    }
#endif
}

} // namespace

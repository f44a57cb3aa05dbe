// The clipboard's HTML into a tabular: fixtures captured from real
// spreadsheets (and three hand-written forms) byte for byte through the
// library and the filter and typeset by pdflatex; the table model, cell
// text and formatting rules as named cases; what a browser shows and hides,
// header cells, the caption, raised, lowered and struck-through text;
// documents that hold no single table; and hostile input.
#include "ConversionCases.h"
#include "HostileHtml.h"
#include "Latex.h"
#include "ProcessRunner.h"
#include "conversion/Grid.h"
#include "html/HtmlTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

const std::string Filter = QUORVEL_CONVERT_PATH;
const std::string Fixtures = QUORVEL_FIXTURES_DIR;

TTableOptions AllRulesCaption() {
    TTableOptions O;
    O.LeftRule = O.RightRule = O.TopRule = O.InnerRowRules = O.BottomRule = true;
    O.CaptionEnabled = true;
    O.CaptionText = "Messung";
    return O;
}
const TArgs AllRulesCaptionArgs = {"--rules=left,inner,right,top,header,rows,bottom",
                                   "--caption=Messung"};

struct TFixtureCase {
    const char* Name;
    const char* Input;    // in tests/fixtures
    const char* Expected; // in tests/fixtures/expected
    TTableOptions Options;
    TArgs Args;
};

void PrintTo(const TFixtureCase& C, std::ostream* Out) {
    *Out << C.Name;
}

// The form that a careful author writes today: booktabs' rules, the
// columns as the sheet aligns them, a label, merged rows centred over
// their rows.
TTableOptions Current(TTableOptions O = TTableOptions()) {
    O.Style = tsBooktabs;
    O.ColumnAlignment = aiSheet;
    O.TopRule = O.BottomRule = true;
    O.CaptionEnabled = true;
    O.CaptionText = "Messung";
    O.Label = "tab:messung";
    O.Multirow = true;
    return O;
}
const TArgs CurrentArgs = {"--style=booktabs",    "--content=sheet",
                           "--label=tab:messung", "--caption=Messung",
                           "--multirow",          "--rules=inner,top,header,bottom"};
TArgs With(TArgs Args, const TArgs& More) {
    Args.insert(Args.end(), More.begin(), More.end());
    return Args;
}

const TFixtureCase FixtureCases[] = {
    {"LibreOffice", "libreoffice-calc.html", "libreoffice-calc.tex", AllRulesCaption(),
     AllRulesCaptionArgs},
    {"LibreOfficeFirstStart",
     "libreoffice-calc.html",
     "libreoffice-calc-first-start.tex",
     TTableOptions(),
     {}},
    {"Gnumeric", "gnumeric.html", "gnumeric.tex", AllRulesCaption(), AllRulesCaptionArgs},
    {"HandwrittenClassRules", "handwritten-class-rules.html", "handwritten-class-rules.tex",
     AllRulesCaption(), AllRulesCaptionArgs},
    {"HandwrittenInlineStyle", "handwritten-inline-style.html", "handwritten-inline-style.tex",
     AllRulesCaption(), AllRulesCaptionArgs},
    // A row hidden by its style, a column by a class rule on each of its cells.
    {"HandwrittenHiddenRows", "handwritten-hidden-rows.html", "handwritten-hidden-rows.tex",
     AllRulesCaption(), AllRulesCaptionArgs},
    // The README's picture: rules broken by merged rows become \cmidrule.
    {"LibreOfficeCurrent", "libreoffice-calc.html", "libreoffice-calc-booktabs.tex",
     With(Current(), [](TTableOptions& O) { O.InnerRowRules = true; }),
     With(CurrentArgs, {"--rules=inner,top,header,rows,bottom"})},
    // LibreOffice aligns numbers right: their columns are right-aligned,
    // the header cells keep their own alignment.
    {"LibreOfficeFormatsCurrent", "real/libreoffice-formats.html",
     "libreoffice-formats-booktabs.tex", Current(), CurrentArgs},
    {"GnumericLongSiunitx", "real/gnumeric-long.html", "gnumeric-long-siunitx.tex",
     With(Current(), [](TTableOptions& O) { O.Numbers = ncSiunitx; }),
     With(CurrentArgs, {"--numbers=siunitx"})},
    {"GnumericMergedCurrent", "real/gnumeric-merged.html", "gnumeric-merged-booktabs.tex",
     With(Current(), [](TTableOptions& O) { O.InnerRowRules = true; }),
     With(CurrentArgs, {"--rules=inner,top,header,rows,bottom"})},
    // A longtable in booktabs' rules, its bottom rule in the last foot.
    {"LibreOfficeLongCurrent", "real/libreoffice-long.html", "libreoffice-long-booktabs.tex",
     Current(), CurrentArgs},
    // Backgrounds from bgcolor, a row, a class rule and a style; text
    // colours from a <font> and styles; white and black not written.
    {"HandwrittenColors", "handwritten-colors.html", "handwritten-colors.tex",
     With(Current(), [](TTableOptions& O) { O.Colors = true; }), With(CurrentArgs, {"--colors"})},
    {"HandwrittenColorsOff",
     "handwritten-colors.html",
     "handwritten-colors-off.tex",
     TTableOptions(),
     {}},
};

class FixtureCase : public testing::TestWithParam<TFixtureCase> {};

TEST_P(FixtureCase, ByteForByteAndTypeset) {
    const TFixtureCase& C = GetParam();
    const std::string Html = ReadFileBytes(Fixtures + "/" + C.Input);
    const std::string Expected = ReadFileBytes(Fixtures + "/expected/" + C.Expected);
    ASSERT_FALSE(Html.empty());
    TGrid Grid;
    std::string Why;
    ASSERT_TRUE(ReadHtmlTable(Html, Grid, Why)) << Why;
    const TLines Lines = ConvertGrid(Grid, C.Options);
    EXPECT_EQ(Joined(Lines), Expected);

    TArgs Args = C.Args;
    Args.push_back("--from=html");
    Args.push_back(Fixtures + "/" + C.Input);
    const TRunResult R = RunProgram(Filter, Args, "");
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Expected);

    const TTypesetResult T = Typeset(Lines);
    EXPECT_TRUE(T.Ok) << T.Log;
}

INSTANTIATE_TEST_SUITE_P(Html, FixtureCase, testing::ValuesIn(FixtureCases),
                         [](const testing::TestParamInfo<TFixtureCase>& I) {
                             return I.param.Name;
                         });

// The text flavour of the captures in the current form: numbers right as
// the sheet shows them, plain numbers in S columns.
const TFixtureCase TextFixtureCases[] = {
    {"LibreOfficeFormatsText", "real/libreoffice-formats.txt", "libreoffice-formats-text.tex",
     Current(), CurrentArgs},
    {"GnumericFormatsText", "real/gnumeric-formats.txt", "gnumeric-formats-text.tex", Current(),
     CurrentArgs},
    {"GnumericLongTextSiunitx", "real/gnumeric-long.txt", "gnumeric-long-text-siunitx.tex",
     With(Current(), [](TTableOptions& O) { O.Numbers = ncSiunitx; }),
     With(CurrentArgs, {"--numbers=siunitx"})},
};

class TextFixtureCase : public testing::TestWithParam<TFixtureCase> {};

TEST_P(TextFixtureCase, ByteForByteAndTypeset) {
    const TFixtureCase& C = GetParam();
    const std::string Text = ReadFileBytes(Fixtures + "/" + C.Input);
    const std::string Expected = ReadFileBytes(Fixtures + "/expected/" + C.Expected);
    ASSERT_FALSE(Text.empty());
    const TLines Lines = ConvertTable(Text, C.Options);
    EXPECT_EQ(Joined(Lines), Expected);
    TArgs Args = C.Args;
    Args.push_back(Fixtures + "/" + C.Input);
    const TRunResult R = RunProgram(Filter, Args, "");
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Expected);
    const TTypesetResult T = Typeset(Lines);
    EXPECT_TRUE(T.Ok) << T.Log;
}

INSTANTIATE_TEST_SUITE_P(Html, TextFixtureCase, testing::ValuesIn(TextFixtureCases),
                         [](const testing::TestParamInfo<TFixtureCase>& I) {
                             return I.param.Name;
                         });

// The text flavour of the same capture keeps today's output and typesets.
TEST(Html, CapturedTextFlavourTypesets) {
    const std::string Text = ReadFileBytes(Fixtures + "/libreoffice-calc.txt");
    const TLines Lines = ConvertTable(Text, TTableOptions());
    EXPECT_EQ(Joined(Lines), ReadFileBytes(Fixtures + "/expected/libreoffice-calc-text.tex"));
    const TTypesetResult T = Typeset(Lines);
    EXPECT_TRUE(T.Ok) << T.Log;
}

struct TGridCase {
    const char* Name;
    std::string Html; // inside <table>
    TLines Rows;      // the column line, the row lines and the end of the tabular
};

void PrintTo(const TGridCase& C, std::ostream* Out) {
    *Out << C.Name;
}

// Options for these: no environment, left, inner and right bars, the header
// and inner row rules.
TTableOptions GridOptions() {
    TTableOptions O = Plain();
    O.LeftRule = O.InnerColumnRules = O.RightRule = O.HeaderRule = O.InnerRowRules = true;
    return O;
}

const TGridCase GridCases[] = {
    {"RaggedRowsFillTheWidth",
     "<tr><td>a<td>b<td>c<tr><td>d",
     {"\\begin{tabular}[h]{|c|c|c|}", "  a & b & c\\\\\\hline", "  d &  & \\\\", "\\end{tabular}"}},
    {"MergeInTheMiddleKeepsItsBar",
     "<tr><td>a<td colspan=2>b<td>c<tr><td>1<td>2<td>3<td>4",
     {"\\begin{tabular}[h]{|c|c|c|c|}", "  a & \\multicolumn{2}{c|}{b} & c\\\\\\hline",
      "  1 & 2 & 3 & 4\\\\", "\\end{tabular}"}},
    {"VerticalMergeClines",
     "<tr><td>h<td>h<td>h<tr><td>a<td rowspan=3>b<td>c<tr><td>d<td>e<tr><td>f<td>g",
     {"\\begin{tabular}[h]{|c|c|c|}", "  h & h & h\\\\\\hline",
      "  a & b & c\\\\\\cline{1-1}\\cline{3-3}", "  d &  & e\\\\\\cline{1-1}\\cline{3-3}",
      "  f &  & g\\\\", "\\end{tabular}"}},
    {"MergeOverEveryColumnHasNoRule",
     "<tr><td>h<tr><td rowspan=2>a<tr><tr><td>z",
     {"\\begin{tabular}[h]{|c|}", "  h\\\\\\hline", "  a\\\\", "  \\\\\\hline", "  z\\\\",
      "\\end{tabular}"}},
    {"MergeBothWays",
     "<tr><td colspan=2 rowspan=2>a<td>b<tr><td>c<tr><td>d<td>e<td>f",
     {"\\begin{tabular}[h]{|c|c|c|}", "  \\multicolumn{2}{|c|}{a} & b\\\\\\cline{3-3}",
      "  \\multicolumn{2}{|c|}{} & c\\\\\\hline", "  d & e & f\\\\", "\\end{tabular}"}},
    {"RowspanBeyondRowsAddsRows",
     "<tr><td>a<td rowspan=3>b",
     {"\\begin{tabular}[h]{|c|c|}", "  a & b\\\\\\cline{1-1}", "   & \\\\\\cline{1-1}", "   & \\\\",
      "\\end{tabular}"}},
    {"RowspanZeroGrowsToItsGroupsEnd",
     "<tbody><tr><td rowspan=0>a<td>b<tr><td>c<tr><td>d</tbody><tbody><tr><td>e<td>f</tbody>",
     {"\\begin{tabular}[h]{|c|c|}", "  a & b\\\\\\cline{2-2}", "   & c\\\\\\cline{2-2}",
      "   & d\\\\\\hline", "  e & f\\\\", "\\end{tabular}"}},
    {"JunkAndZeroSpansAreOne",
     "<tr><td colspan=0>a<td colspan=x>b<td rowspan=-2 colspan=' 2junk'>c",
     {"\\begin{tabular}[h]{|c|c|c|c|}", "  a & b & \\multicolumn{2}{c|}{c}\\\\\\hline",
      "\\end{tabular}"}},
    {"HeadBodyFootInDocumentOrder",
     "<thead><tr><th>1</thead><tfoot><tr><td>3</tfoot><tbody><tr><td>2</tbody>",
     {"\\begin{tabular}[h]{|c|}", "  \\textbf{1}\\\\\\hline", "  3\\\\\\hline", "  2\\\\",
      "\\end{tabular}"}},
    {"WhiteSpaceAndEntities",
     "<tr><td>\n  a \t &amp;\n b&lt;&#x41;&eacute;  </td>",
     {"\\begin{tabular}[h]{|c|}", "  a \\& b<A\xC3\xA9\\\\\\hline", "\\end{tabular}"}},
    {"LinesFromBreaksAndBlocks",
     "<tr><td><br><p>eins</p><div>zwei<br><br>vier</div><br></td>",
     {"\\begin{tabular}[h]{|c|}",
      "  \\begin{tabular}[c]{@{}c@{}}eins\\\\zwei\\\\\\\\vier\\end{tabular}\\\\\\hline",
      "\\end{tabular}"}},
    {"EmptyCellOfABreak",
     "<tr><td><br></td><td> </td>",
     {"\\begin{tabular}[h]{|c|c|}", "   & \\\\\\hline", "\\end{tabular}"}},
    {"FormattingNestsInOrderLineByLine",
     "<tr><td><u><i>a<b>b<br>c</b></i></u> d",
     {"\\begin{tabular}[h]{|c|}",
      "  \\begin{tabular}[c]{@{}c@{}}\\textit{\\underline{a}}\\textbf{\\textit{\\underline{b}}}"
      "\\\\\\textbf{\\textit{\\underline{c}}} d\\end{tabular}\\\\\\hline",
      "\\end{tabular}"}},
    {"CssWeightsAndStyles",
     "<tr><td style='font-weight:600'>a<td style='font-weight:500'>b"
     "<td style='font: italic bold 10pt Arial'>c<td style='font-style:oblique 10deg'>d"
     "<td style='font-weight:bold'><span style='font-weight:normal'>e</span>",
     {"\\begin{tabular}[h]{|c|c|c|c|c|}",
      "  \\textbf{a} & b & \\textbf{\\textit{c}} & \\textit{d} & e\\\\\\hline", "\\end{tabular}"}},
    {"SpecialsEscapedPerRun",
     "<tr><td><b>$x</b>$ 5%",
     {"\\begin{tabular}[h]{|c|}", "  \\textbf{\\$x}\\$ 5\\%\\\\\\hline", "\\end{tabular}"}},
};

class GridCase : public testing::TestWithParam<TGridCase> {};

TEST_P(GridCase, GivesExactLines) {
    const TGridCase& C = GetParam();
    TGrid Grid;
    std::string Why;
    ASSERT_TRUE(ReadHtmlTable("<table>" + C.Html + "</table>", Grid, Why)) << Why;
    EXPECT_EQ(ConvertGrid(Grid, GridOptions()), C.Rows);
}

INSTANTIATE_TEST_SUITE_P(Html, GridCase, testing::ValuesIn(GridCases),
                         [](const testing::TestParamInfo<TGridCase>& I) { return I.param.Name; });

struct TNoTableCase {
    const char* Name;
    std::string Html;
    const char* Why;
};

void PrintTo(const TNoTableCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const TNoTableCase NoTableCases[] = {
    {"PlainText", "Name\tWert\n", "it holds no table"},
    {"Empty", "", "it holds no table"},
    {"TwoTables", "<table><tr><td>a</table><table><tr><td>b</table>",
     "it holds more than one table"},
    {"TextBeside", "<p>Hallo</p><table><tr><td>a</table>", "it holds more than a table"},
    {"ImageBeside", "<table><tr><td>a</table><img src=x>", "it holds more than a table"},
    {"TableInACell", "<table><tr><td><table><tr><td>a</table></table>",
     "its table holds another table"},
    {"NoRows", "<table></table>", "its table has no cells"},
    {"TableHidden", "<table style='display:none'><tr><td>a</table>", "it holds no table"},
    {"Oversized", "<table><tr><td colspan=1000 rowspan=65534></table>",
     "its table has more than 16777216 cells"},
    // Beyond what \multicolumn takes; capped at the standard's 1,000 first.
    {"SpanBeyondTex", "<table><tr><td colspan=\"2147483647\">a<td>b</table>",
     "a cell of its table spans more than 255 columns, more than TeX can span"},
};

class NoTableCase : public testing::TestWithParam<TNoTableCase> {};

TEST_P(NoTableCase, SaysWhy) {
    TGrid Grid;
    std::string Why;
    EXPECT_FALSE(ReadHtmlTable(GetParam().Html, Grid, Why));
    EXPECT_EQ(Why, GetParam().Why);
}

INSTANTIATE_TEST_SUITE_P(Html, NoTableCase, testing::ValuesIn(NoTableCases),
                         [](const testing::TestParamInfo<TNoTableCase>& I) {
                             return I.param.Name;
                         });

// Comments, <style>, <script>, <title>, white space and wrappers are no
// content; a byte order mark is skipped.
TEST(Html, WrappersAndInvisibleContentAllowed) {
    const std::string Html =
        "\xEF\xBB\xBF<html><head><title>T</title><style>.a{font-weight:bold}</style></head>"
        "<body>\n<!--StartFragment--><div><span>\n<table><tr><td class=a>x</table></span></div>"
        "<script>var t = '<table>';</script><!--EndFragment--></body></html>";
    TGrid Grid;
    std::string Why;
    ASSERT_TRUE(ReadHtmlTable(Html, Grid, Why)) << Why;
    EXPECT_EQ(ConvertGrid(Grid, Plain())[1], "  \\textbf{x}\\\\");
}

struct TStyleCase {
    const char* Name;
    std::string Html;
    const char* Row; // the cell's row line under the plain options
};

void PrintTo(const TStyleCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const std::string BoldA = "<style>.a{font-weight:bold}</style>";
const std::string TableOfA = "<table><tr><td class='a b'>x</table>";

// Each <style> is a sheet of its own, in force from its end tag on,
// whatever else the head holds around it.
const TStyleCase StyleCases[] = {
    // Reported: the rules were lost where a <title> came after the <style>.
    {"StyleThenTitle", "<html><head>" + BoldA + "<title>T</title></head><body>" + TableOfA,
     "  \\textbf{x}\\\\"},
    {"StyleThenScriptInHead", "<head>" + BoldA + "<script>var s;</script></head>" + TableOfA,
     "  \\textbf{x}\\\\"},
    {"TwoStylesAroundATitle",
     "<head>" + BoldA + "<title>T</title><style>.b{font-style:italic}</style></head>" + TableOfA,
     "  \\textbf{\\textit{x}}\\\\"},
    {"UnclosedBlockEndsWithItsSheet",
     "<head><style>.a{font-weight:bold</style><style>.b{font-style:italic}</style></head>" +
         TableOfA,
     "  \\textbf{\\textit{x}}\\\\"},
    {"StyleInBody", "<body>" + BoldA + TableOfA, "  \\textbf{x}\\\\"},
    {"StyleAfterTheTable", TableOfA + BoldA, "  x\\\\"},
};

class StyleCase : public testing::TestWithParam<TStyleCase> {};

TEST_P(StyleCase, LibraryAndFilterApplyTheRules) {
    const TStyleCase& C = GetParam();
    TGrid Grid;
    std::string Why;
    ASSERT_TRUE(ReadHtmlTable(C.Html, Grid, Why)) << Why;
    EXPECT_EQ(ConvertGrid(Grid, Plain())[1], C.Row);

    const TRunResult R = RunProgram(Filter, PlainArgs({"--from=html"}), C.Html);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, "\\begin{tabular}[h]{c}\n" + std::string(C.Row) + "\n\\end{tabular}\n");
}

INSTANTIATE_TEST_SUITE_P(Html, StyleCase, testing::ValuesIn(StyleCases),
                         [](const testing::TestParamInfo<TStyleCase>& I) { return I.param.Name; });

// Columns of "l" with bars at both ends and between, so that a cell of its
// own alignment shows its letter and the bars it keeps.
TTableOptions LeftWithBars() {
    TTableOptions O = Plain();
    O.ColumnAlignment = aiLeft;
    O.LeftRule = O.InnerColumnRules = O.RightRule = true;
    return O;
}
const TArgs LeftWithBarsArgs = {"--placement=left", "--rules=left,inner,right", "--content=left"};

// The caption switched on without a text of its own.
TTableOptions CaptionFromHtml() {
    TTableOptions O = Plain();
    O.CaptionEnabled = true;
    return O;
}

std::string Table(const std::string& Rows) {
    return "<table>" + Rows + "</table>";
}

// Text, Count times over.
std::string Times(const std::string& Text, int Count) {
    std::string Copies;
    for (int I = 0; I < Count; ++I)
        Copies += Text;
    return Copies;
}

const std::string UlemLine = "% \\usepackage[normalem]{ulem}";

// The lines of the document's table, or the reason why there is none.
TLines Converted(const std::string& Html, const TTableOptions& Options) {
    TGrid Grid;
    std::string Why;
    return ReadHtmlTable(Html, Grid, Why) ? ConvertGrid(Grid, Options) : TLines{Why};
}

struct TReaderCase {
    const char* Name;
    std::string Html;
    TTableOptions Options;
    TArgs Args; // the same options for the filter
    TLines Lines;
};

void PrintTo(const TReaderCase& C, std::ostream* Out) {
    *Out << C.Name;
}

// What a browser shows of each document, worked out from the HTML
// standard's rendering section (its default style sheet for th, sup, sub,
// s, strike, del and [hidden]) and CSS's cascade.
const TReaderCase ReaderCases[] = {
    // Hidden content gives no text, and a hidden cell is no cell.
    {"HiddenByInlineStyle",
     Table("<tr><td>a<span style='display:none'>x</span>b<td style='display: none'>y<td>c"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{cc}", "  ab & c\\\\", "\\end{tabular}"}},
    {"HiddenByElementRule",
     "<style>span { display: none }</style>" + Table("<tr><td>a<span>x</span>b"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  ab\\\\", "\\end{tabular}"}},
    {"HiddenByClassRule",
     "<style>.h{display:none}</style>" + Table("<tr><td>a<b class='x h'>x</b>b"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  ab\\\\", "\\end{tabular}"}},
    {"HiddenAttribute",
     Table("<tr><td>a<span hidden>x</span>b"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  ab\\\\", "\\end{tabular}"}},
    // An element without an end tag hides only itself.
    {"HiddenEmptyElementsHideNoMore",
     Table("<col style='display:none'><tr><td>a<br hidden>b<td>c"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{cc}", "  ab & c\\\\", "\\end{tabular}"}},
    // As LibreOffice 7.4 writes a cell with a note, rules and all.
    {"LibreOfficeNote",
     "<style>a.comment-indicator:hover + comment { background:#ffd; display:block; }\n"
     "a.comment-indicator { background:red; display:inline-block; }\n"
     "comment { display:none; }</style>" +
         Table("<tr><td align='right'><a class='comment-indicator'></a>\n"
               "<comment>gesch\xC3\xA4tzt</comment>\n17</td>"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  17\\\\", "\\end{tabular}"}},
    // A browser shows <comment> as any unknown element: only the rule hides it.
    {"NoteWithoutTheRuleShown",
     Table("<tr><td><comment>Notiz</comment>\n17"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  Notiz 17\\\\", "\\end{tabular}"}},
    {"LaterRuleShowsAgain",
     "<style>comment { display:none } .shown { display:inline }</style>" +
         Table("<tr><td><comment class=shown>Notiz</comment> 17"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  Notiz 17\\\\", "\\end{tabular}"}},
    {"ScriptStyleTemplateInACell",
     Table("<tr><td>a<script>x</script><style>y</style><template>z</template>b"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  ab\\\\", "\\end{tabular}"}},
    {"HiddenWinsOverShownInside",
     "<style>.s{display:inline}</style>" +
         Table("<tr><td>a<span style='display:none'>x<b class=s>y</b></span>b"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  ab\\\\", "\\end{tabular}"}},
    // Unlike display, visibility inherits and a child may undo it; the
    // cell stays.
    {"InvisibleTextKeepsItsCell",
     Table("<tr><td><span style='visibility:hidden'>x<b style='visibility:visible'>y</b></span>z"
           "<td style='visibility:hidden'>w<td>v"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{ccc}", "  \\textbf{y}z &  & v\\\\", "\\end{tabular}"}},
    {"HiddenRowsAreNoRows",
     "<style>.h{display:none}</style>" +
         Table("<tr><td>1<td>2<tr class=h><td>x<td>y<tr style='display:none'><td>z<tr><td>3<td>4"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{cc}", "  1 & 2\\\\", "  3 & 4\\\\", "\\end{tabular}"}},
    {"HiddenBesideTheTable",
     "<div style='display:none'>Text</div><p hidden>mehr <img src=x></p>" + Table("<tr><td>a"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "\\end{tabular}"}},

    // A <th> is bold and centred where its row leaves the alignment as it
    // starts; its letter differs from the column's, so it gets a cell of
    // its own with the bars of the column line.
    {"HeaderBoldAndCentred",
     Table("<tr><th>a<th>b<tr><td>c<td>d"),
     LeftWithBars(),
     LeftWithBarsArgs,
     {"\\begin{tabular}[h]{|l|l|}",
      "  \\multicolumn{1}{|c|}{\\textbf{a}} & \\multicolumn{1}{c|}{\\textbf{b}}\\\\", "  c & d\\\\",
      "\\end{tabular}"}},
    {"HeaderInACentredColumn",
     Table("<tr><th>a"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  \\textbf{a}\\\\", "\\end{tabular}"}},
    {"HeaderOverriddenByRules",
     "<style>th { font-weight: normal } .r { text-align: right }</style>" +
         Table("<tr><th>a<th class=r>b<th style='text-align:left'>c"),
     LeftWithBars(),
     LeftWithBarsArgs,
     {"\\begin{tabular}[h]{|l|l|l|}",
      "  \\multicolumn{1}{|c|}{a} & \\multicolumn{1}{r|}{b} & c\\\\", "\\end{tabular}"}},
    // A browser copies "text-align: start" onto the table: still centred.
    {"HeaderTakesItsRowsAlignment",
     "<table style='text-align: start'><tr align=right><th>a<th align=left>b"
     "<tr style='text-align:start'><th>c<th style='font-weight:400'>d</table>",
     LeftWithBars(),
     LeftWithBarsArgs,
     {"\\begin{tabular}[h]{|l|l|}", "  \\multicolumn{1}{|r|}{\\textbf{a}} & \\textbf{b}\\\\",
      "  \\multicolumn{1}{|c|}{\\textbf{c}} & \\multicolumn{1}{c|}{d}\\\\", "\\end{tabular}"}},
    {"HeaderMergedOfTwoLines",
     Table("<tr><th colspan=2>a<br>b<tr><td>c<td>d"),
     LeftWithBars(),
     LeftWithBarsArgs,
     {"\\begin{tabular}[h]{|l|l|}",
      "  \\multicolumn{2}{|c|}{\\begin{tabular}[c]{@{}c@{}}\\textbf{a}\\\\\\textbf{b}"
      "\\end{tabular}}\\\\",
      "  c & d\\\\", "\\end{tabular}"}},
    // A cell of lines is as wide as its longest; a merge leaves the width to
    // the columns' own cells. 2 x 40 characters in a row would be boxed.
    {"WidthOfLinesAndMerges",
     Table("<tr><td colspan=2>" + std::string(70, 'm') + "<tr><td>" + std::string(40, 'a') +
           "<br>" + std::string(40, 'b') + "<td>c"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{cc}", "  \\multicolumn{2}{c}{" + std::string(70, 'm') + "}\\\\",
      "  \\begin{tabular}[c]{@{}c@{}}" + std::string(40, 'a') + "\\\\" + std::string(40, 'b') +
          "\\end{tabular} & c\\\\",
      "\\end{tabular}"}},
    {"WideWebTableBoxed",
     Table("<tr><td>" + std::string(40, 'a') + "<td>" + std::string(40, 'b')),
     Plain(),
     PlainArgs(),
     {"% \\usepackage{adjustbox}", "\\begin{adjustbox}{max width=\\linewidth}",
      "\\begin{tabular}[h]{cc}",
      "  " + std::string(40, 'a') + " & " + std::string(40, 'b') + "\\\\", "\\end{tabular}",
      "\\end{adjustbox}"}},
    // Characters, not bytes: 60 of them, whose 120 bytes would be boxed.
    {"WidthCountsCharactersNotBytes",
     Table("<tr><td>" + Times("\u00e4", 30) + "<td>" + Times("\u00f6", 30)),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{cc}", "  " + Times("\u00e4", 30) + " & " + Times("\u00f6", 30) + "\\\\",
      "\\end{tabular}"}},
    // 64 characters, as wide as fits; the text's last byte, its 65th,
    // continues its only character that is not ASCII.
    {"WidthCountsACharacterThatEndsTheText",
     Table("<tr><td>" + std::string(31, 'a') + "<td>" + std::string(32, 'b') + "\u00e4"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{cc}",
      "  " + std::string(31, 'a') + " & " + std::string(32, 'b') + "\u00e4\\\\", "\\end{tabular}"}},
    // A <td>'s alignment follows the column, as before.
    {"DataCellsFollowTheColumn",
     Table("<tr><td style='text-align:right'>a<td align=center>b"),
     LeftWithBars(),
     LeftWithBarsArgs,
     {"\\begin{tabular}[h]{|l|l|}", "  a & b\\\\", "\\end{tabular}"}},
    // The align attribute's keywords in any case; a word near one is none,
    // and leaves a <th> centred.
    {"AlignAttributeInAnyCase",
     Table("<tr><th align=LEFT>a<th align=Justify>b<th align=cEnTeR>c<th align=MIDDLE>d"
           "<th align=rigHt>e<th align=lef>f<th align='left '>g<th align=lefts>h"),
     LeftWithBars(),
     LeftWithBarsArgs,
     {"\\begin{tabular}[h]{|l|l|l|l|l|l|l|l|}",
      "  \\textbf{a} & \\textbf{b} & \\multicolumn{1}{c|}{\\textbf{c}} & "
      "\\multicolumn{1}{c|}{\\textbf{d}} & \\multicolumn{1}{r|}{\\textbf{e}} & "
      "\\multicolumn{1}{c|}{\\textbf{f}} & \\multicolumn{1}{c|}{\\textbf{g}} & "
      "\\multicolumn{1}{c|}{\\textbf{h}}\\\\",
      "\\end{tabular}"}},

    {"CaptionFromTheTable",
     Table("<caption> Tabelle <b>1</b>:<br>5% &amp; mehr </caption><tr><td>a"),
     CaptionFromHtml(),
     PlainArgs({"--caption-from-html"}),
     {"\\begin{table}[h]", "\\begin{tabular}[h]{c}", "  a\\\\", "\\end{tabular}",
      "\\caption{Tabelle 1: 5\\% \\& mehr}", "\\end{table}"}},
    {"CaptionOfTheOptionsWins",
     Table("<caption>Tabelle</caption><tr><td>a"),
     With(Plain(),
          [](TTableOptions& O) {
              O.CaptionEnabled = true;
              O.CaptionText = "Messung";
          }),
     PlainArgs({"--caption=Messung"}),
     {"\\begin{table}[h]", "\\begin{tabular}[h]{c}", "  a\\\\", "\\end{tabular}",
      "\\caption{Messung}", "\\end{table}"}},
    {"CaptionOnlyWhereEnabled",
     Table("<caption>Tabelle</caption><tr><td>a"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "\\end{tabular}"}},

    {"RaisedAndLowered",
     Table("<tr><td>m<sup>2</sup> H<sub>2</sub>O <span style='vertical-align:super'>3</span>"
           "<td style='vertical-align:sub'>x"),
     Plain(),
     PlainArgs(),
     {"\\begin{tabular}[h]{cc}",
      "  m\\textsuperscript{2} H\\textsubscript{2}O \\textsuperscript{3} & x\\\\",
      "\\end{tabular}"}},
    {"StruckThrough",
     "<style>em { text-decoration: line-through } .x { text-decoration: line-through }</style>" +
         Table("<tr><td><s>a</s> <strike>b</strike> <del>c</del> "
               "<span style='text-decoration: underline line-through'>d</span> <em>e</em> "
               "<b class=x>f&amp;</b>"),
     Plain(),
     PlainArgs(),
     {UlemLine, "\\begin{tabular}[h]{c}",
      "  \\sout{a} \\sout{b} \\sout{c} \\underline{\\sout{d}} \\textit{\\sout{e}} "
      "\\textbf{\\sout{f\\&}}\\\\",
      "\\end{tabular}"}},
    // An element's own text-decoration replaces its default; its parent's
    // lines it cannot take away.
    {"DecorationNoneOnlyForItsOwn",
     Table("<tr><td><s style='text-decoration:none'>a</s> "
           "<s><span style='text-decoration:none'>b</span></s>"),
     Plain(),
     PlainArgs(),
     {UlemLine, "\\begin{tabular}[h]{c}", "  a \\sout{b}\\\\", "\\end{tabular}"}},
    {"WrappersNestInOneOrder",
     Table("<tr><td><s><u><sub><sup><i><b>x</b></i></sup></sub></u></s>"),
     Plain(),
     PlainArgs(),
     {UlemLine, "\\begin{tabular}[h]{c}",
      "  \\textbf{\\textit{\\textsuperscript{\\textsubscript{\\underline{\\sout{x}}}}}}\\\\",
      "\\end{tabular}"}},
    // Commands of amssymb in a cell name the package, in markup mode only.
    {"AmsCommandNamesItsPackage",
     Table("<tr><td>$\\mathbb{R}$"),
     Plain(),
     PlainArgs(),
     {"% \\usepackage{amssymb}", "\\begin{tabular}[h]{c}", "  $\\mathbb{R}$\\\\",
      "\\end{tabular}"}},
};

class ReaderCase : public testing::TestWithParam<TReaderCase> {};

TEST_P(ReaderCase, LibraryAndFilterShowWhatABrowserShows) {
    const TReaderCase& C = GetParam();
    EXPECT_EQ(Converted(C.Html, C.Options), C.Lines);

    TArgs Args = C.Args;
    Args.push_back("--from=html");
    const TRunResult R = RunProgram(Filter, Args, C.Html);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Joined(C.Lines));
}

INSTANTIATE_TEST_SUITE_P(Html, ReaderCase, testing::ValuesIn(ReaderCases),
                         [](const testing::TestParamInfo<TReaderCase>& I) { return I.param.Name; });

// The current forms from the HTML, each option alone, each typeset with
// the packages that its first line names.
const TReaderCase CurrentCases[] = {
    // Each column as the sheet aligns most of its body cells, from align=
    // or a class rule; a header cell of its own alignment keeps it.
    {"SheetAlignmentOfMostBodyCells",
     "<table><tr><td align=left>Wert<td>B<tr><td align=right>1<td>x<tr><td align=right>2<td>y"
     "<tr><td align=left>n/a<td>z</table>",
     With(Plain(), [](TTableOptions& O) { O.ColumnAlignment = aiSheet; }),
     PlainArgs({"--content=sheet"}),
     {"\\begin{tabular}[h]{rl}", "  \\multicolumn{1}{l}{Wert} & B\\\\", "  1 & x\\\\",
      "  2 & y\\\\", "  n/a & z\\\\", "\\end{tabular}"}},
    {"SheetAlignmentFromClassRule",
     "<style>.n{text-align:right}</style><table><tr><th>Wert<tr><td class=n>1,5"
     "<tr><td class=\"n\">-2,25</table>",
     With(Plain(), [](TTableOptions& O) { O.ColumnAlignment = aiSheet; }),
     PlainArgs({"--content=sheet"}),
     {"\\begin{tabular}[h]{r}", "  \\multicolumn{1}{c}{\\textbf{Wert}}\\\\", "  1,5\\\\",
      "  -2,25\\\\", "\\end{tabular}"}},
    {"SiunitxHeaderInBraces",
     "<table><tr><th>Wert<tr><td>1,5<tr><td>-2,25</table>",
     With(Plain(), [](TTableOptions& O) { O.Numbers = ncSiunitx; }),
     PlainArgs({"--numbers=siunitx"}),
     {"% \\usepackage{siunitx}", "\\begin{tabular}[h]{S[output-decimal-marker={,}]}",
      "  {\\textbf{Wert}}\\\\", "  1,5\\\\", "  -2,25\\\\", "\\end{tabular}"}},
    // Centred over its rows; the rules around it as without.
    {"MultirowAlone",
     "<table><tr><td rowspan=2>a<td>b<tr><td>c</table>",
     With(Plain(),
          [](TTableOptions& O) {
              O.Multirow = true;
              O.HeaderRule = true;
          }),
     PlainArgs({"--multirow", "--rules=header"}),
     {"% \\usepackage{multirow}", "\\begin{tabular}[h]{cc}",
      "  \\multirow{2}{*}{a} & b\\\\\\cline{2-2}", "   & c\\\\", "\\end{tabular}"}},
    {"ColorsAlone",
     "<table><tr><td bgcolor=\"#FFCC00\" style=\"color:#336699\">a"
     "<td style=\"background:white;color:black\">b</table>",
     With(Plain(), [](TTableOptions& O) { O.Colors = true; }),
     PlainArgs({"--colors"}),
     {"% \\usepackage[table]{xcolor}", "\\begin{tabular}[h]{cc}",
      "  \\cellcolor[HTML]{FFCC00}\\textcolor[HTML]{336699}{a} & b\\\\", "\\end{tabular}"}},
};

class CurrentCase : public testing::TestWithParam<TReaderCase> {};

TEST_P(CurrentCase, LibraryAndFilterAndTypeset) {
    const TReaderCase& C = GetParam();
    EXPECT_EQ(Converted(C.Html, C.Options), C.Lines);
    TArgs Args = C.Args;
    Args.push_back("--from=html");
    const TRunResult R = RunProgram(Filter, Args, C.Html);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Joined(C.Lines));
    const TTypesetResult T = Typeset(C.Lines);
    EXPECT_TRUE(T.Ok) << T.Log;
}

INSTANTIATE_TEST_SUITE_P(Html, CurrentCase, testing::ValuesIn(CurrentCases),
                         [](const testing::TestParamInfo<TReaderCase>& I) { return I.param.Name; });

// Every case's table in one document, with the packages they name loaded,
// typesets.
TEST(Html, ReaderCasesTypeset) {
    TLines Lines = {UlemLine + " \\usepackage{amssymb} \\usepackage{adjustbox}"};
    for (const TReaderCase& C : ReaderCases)
        for (const std::string& L : Converted(C.Html, C.Options))
            if (L.rfind("% \\usepackage", 0) != 0)
                Lines.push_back(L);
    const TTypesetResult T = Typeset(Lines);
    EXPECT_TRUE(T.Ok) << T.Log;
}

// A web table's row far longer than a line TeX reads goes out in lines
// ended by "%", as copied text's does: joined, they are the row with each
// run escaped alone, and so is a caption as long; TeX reads the row.
TEST(Html, LongRowGoesOutInLinesThatTexJoins) {
    const std::array<std::string, 2> Cells = LongMixedCells();
    TGrid Grid;
    std::string Why;
    ASSERT_TRUE(ReadHtmlTable("<table><tr><td>a<td>b<tr><td><b>" + Cells[0] + "</b><td>" +
                                  Cells[1] + "</table>",
                              Grid, Why))
        << Why;
    ASSERT_EQ(Grid.Runs.size(), 4u);
    for (const TEscapeMode Mode : {emText, emMarkup}) {
        TTableOptions O = Plain();
        O.Escape = Mode;
        O.CaptionEnabled = true;
        O.CaptionText = Cells[1];
        std::string Escaped[3];
        for (int I = 0; I < 2; ++I)
            AppendEscaped(TextOf(Grid, Grid.Runs[2 + I]), Mode, Escaped[I]);
        AppendEscaped(Cells[1], Mode, Escaped[2]);
        const TLines Lines = ConvertGrid(Grid, O);
        std::vector<std::string> Joined(1);
        for (const std::string& Line : Lines) {
            EXPECT_LT(Line.size(), 200000u);
            if (!Joined.back().empty() && Joined.back().back() == '%') {
                EXPECT_TRUE(Line[0] != ' ' || Line.rfind(" & ", 0) == 0) << Line.substr(0, 20);
                Joined.back().pop_back();
                Joined.back() += Line;
            } else {
                Joined.push_back(Line);
            }
        }
        EXPECT_GT(Lines.size(), Joined.size() + 10) << "mode " << Mode;
        EXPECT_EQ(std::count(Joined.begin(), Joined.end(),
                             "  \\textbf{" + Escaped[0] + "} & " + Escaped[1] + "\\\\"),
                  1)
            << "mode " << Mode;
        EXPECT_EQ(std::count(Joined.begin(), Joined.end(), "\\caption{" + Escaped[2] + "}"), 1)
            << "mode " << Mode;
        if (Mode == emMarkup) {
            // Without the caption, whose box TeX cannot measure at this length.
            O.CaptionEnabled = false;
            const TTypesetResult T = Typeset(ConvertGrid(Grid, O));
            EXPECT_TRUE(T.Ok) << T.Log.substr(0, 2000);
        }
    }
}

// Hostile input gets a table or a reason, never a crash and never memory
// beyond a bound.
TEST(Html, HostileInputIsBounded) {
    TGrid Grid;
    std::string Why;
    ASSERT_TRUE(ReadHtmlTable("<table><tr><td colspan=255>a<td>b", Grid, Why));
    EXPECT_EQ(Grid.Width, 256u); // as wide as TeX spans

    std::string Deep = "<table><tr><td>";
    for (int I = 0; I < 100000; ++I)
        Deep += "<b>";
    Deep += "tief";
    EXPECT_TRUE(ReadHtmlTable(Deep, Grid, Why)) << Why;
    EXPECT_EQ(ConvertGrid(Grid, Plain())[1], "  \\textbf{tief}\\\\");

    EXPECT_TRUE(ReadHtmlTable("<table><tr><td>a<tr><td><i>b<td><u>c", Grid, Why)) << Why;
    EXPECT_EQ(Grid.Height, 2u);

    const std::string Binary("<table><tr><td>a\0b\xFF\xFE\xC3(</td></tr></table>", 38);
    ASSERT_TRUE(ReadHtmlTable(Binary, Grid, Why)) << Why;
    EXPECT_EQ(Grid.Height, 1u);
}

// Each hostile document of 4 MB converts, or is refused with its message,
// under an address-space limit of a few times its size (none under the
// sanitizers, whose shadow memory takes terabytes of address space).
class HostileCase : public testing::TestWithParam<THostileHtml> {};

TEST_P(HostileCase, ConvertsOrIsRefusedInBoundedMemory) {
    const THostileHtml& C = GetParam();
    const std::string Html = C.Make(4u << 20);
    const std::string Limit = std::to_string(QUORVEL_ADDRESS_LIMIT_MB * 1024);
    const TRunResult R = QUORVEL_ADDRESS_LIMIT_MB > 0
                             ? RunProgram("/bin/sh",
                                          {"-c", "ulimit -v " + Limit + " && exec \"$0\" \"$@\"",
                                           Filter, "--from=html", "--long=no"},
                                          Html)
                             : RunProgram(Filter, {"--from=html", "--long=no"}, Html);
    if (C.Refusal) {
        EXPECT_EQ(R.ExitCode, 1);
        EXPECT_EQ(R.Err, "quorvel-convert: no single table in the HTML of standard input: " +
                             std::string(C.Refusal) + "\n");
    } else {
        EXPECT_EQ(R.ExitCode, 0) << R.Err;
        EXPECT_NE(R.Out.find("\\end{tabular}"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Html, HostileCase, testing::ValuesIn(HostileHtml),
                         [](const testing::TestParamInfo<THostileHtml>& I) {
                             return I.param.Name;
                         });

// Each byte that begins no valid UTF-8 sequence reads as one U+FFFD, as
// Qt 6.4's QString::fromUtf8 reads the clipboard's HTML for the window.
TEST(Html, InvalidUtf8ReadsAsReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> Cases[] = {
        {"a\xFF"
         "b",
         "a" + R + "b"},
        {"\xC3(", R + "("},
        {"\xE2\x82", R + R},
        {"\xE2\x82\xE2\x82\xAC", R + R + "\xE2\x82\xAC"},
        {"\xE0\x80\x80", R + R + R},
        {"\xED\xA0\x80", R + R + R},
        {"\xF0\x9F\x98", R + R + R},
        {"\xF4\x90\x80\x80", R + R + R + R},
        {"\xC0\xAF", R + R},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
    };
    for (const auto& [Bytes, Text] : Cases) {
        TGrid Grid;
        std::string Why;
        ASSERT_TRUE(ReadHtmlTable("<table><tr><td>" + Bytes + "</table>", Grid, Why)) << Why;
        ASSERT_EQ(Grid.Runs.size(), 1u);
        EXPECT_EQ(TextOf(Grid, Grid.Runs[0]), Text) << Bytes;
    }
    // In a name or a value it is no byte of theirs either: no <td>, no span.
    TGrid Grid;
    std::string Why;
    ASSERT_TRUE(ReadHtmlTable("<table><tr><td colspan=\xFF"
                              "2>x<t\xFF"
                              "d>y</table>",
                              Grid, Why));
    EXPECT_EQ(Grid.Width, 1u);
    EXPECT_EQ(ConvertGrid(Grid, Plain())[1], "  xy\\\\");
}

struct TEncodingCase {
    const char* Name;
    std::string Bytes;
    std::string Utf8; // what Qt 6.4's QMimeData::html() makes of the bytes for the window
};

void PrintTo(const TEncodingCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const std::string CellOf = "<table><tr><td>";

// Latin-1 text in UTF-16LE, with its byte order mark.
std::string Utf16Le(const std::string& Latin1) {
    std::string Out = "\xFF\xFE";
    for (const char C : Latin1)
        Out += std::string{C, '\0'};
    return Out;
}

const TEncodingCase EncodingCases[] = {
    {"Latin1", "<meta charset=\"iso-8859-1\">" + CellOf + "\xE4\xF6</table>",
     CellOf + "\xC3\xA4\xC3\xB6</table>"},
    {"Latin1InContentType",
     "<meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\"/>" + CellOf +
         "\xE4</table>",
     CellOf + "\xC3\xA4</table>"},
    {"Windows1252", "<meta charset=windows-1252>" + CellOf + "\x80</table>",
     CellOf + "\xE2\x82\xAC</table>"},
    {"ShiftJis", "<meta charset=\"Shift_JIS\">" + CellOf + "\x93\xFA\x96\x7B</table>",
     CellOf + "\xE6\x97\xA5\xE6\x9C\xAC</table>"},
    {"Utf16WithItsMark", Utf16Le(CellOf + "\xE4</table>"), CellOf + "\xC3\xA4</table>"},
    {"UnknownNameIsUtf8", "<meta charset=\"nonsense\">" + CellOf + "\xC3\xA4</table>",
     CellOf + "\xC3\xA4</table>"},
    // Qt reads these bytes as UTF-16 and finds no table; the HTML standard,
    // and the filter, read a "meta" legible as ASCII as UTF-8.
    {"Utf16NamedButAscii", "<meta charset=\"utf-16\">" + CellOf + "\xC3\xA4</table>",
     CellOf + "\xC3\xA4</table>"},
};

class EncodingCase : public testing::TestWithParam<TEncodingCase> {};

TEST_P(EncodingCase, FilterDecodesAsTheWindowsToolkit) {
    const TEncodingCase& C = GetParam();
    const TRunResult R = RunProgram(Filter, PlainArgs({"--from=html"}), C.Bytes);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Joined(Converted(C.Utf8, Plain())));
}

INSTANTIATE_TEST_SUITE_P(Html, EncodingCase, testing::ValuesIn(EncodingCases),
                         [](const testing::TestParamInfo<TEncodingCase>& I) {
                             return I.param.Name;
                         });

TEST(Html, FiftyMegabyteTable) {
    std::string Html = "<table>";
    const std::string Row = "<tr><td>eins</td><td><b>zwei</b></td><td>drei<br>vier</td></tr>\n";
    while (Html.size() < 50u * 1024 * 1024)
        Html += Row;
    Html += "</table>";
    TGrid Grid;
    std::string Why;
    ASSERT_TRUE(ReadHtmlTable(Html, Grid, Why)) << Why;
    EXPECT_EQ(Grid.Width, 3u);
    EXPECT_EQ(Grid.Height, (Html.size() - 15) / Row.size());
    std::size_t Lines = 0;
    ConvertGrid(Grid, With(Plain(), [](TTableOptions& O) { O.LongTable = ltNo; }),
                [&Lines](std::string_view) { ++Lines; });
    EXPECT_EQ(Lines, Grid.Height + 2);
}

TEST(Html, FilterSaysWhenThereIsNoTable) {
    TRunResult R = RunProgram(Filter, {"--from=html"}, "<p>nur Text</p>");
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Err, "quorvel-convert: no single table in the HTML of standard input: it holds "
                     "no table\n");
    EXPECT_EQ(R.Out, "");

    R = RunProgram(Filter, {"--from=xml"}, "");
    EXPECT_EQ(R.ExitCode, 2);
    EXPECT_NE(R.Err.find("'xml' for --from"), std::string::npos) << R.Err;
}

} // namespace

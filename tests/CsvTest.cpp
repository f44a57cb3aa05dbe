// CSV through the library: the table of cases, in one piece and split at
// every byte, the delimiter detected from the first lines, and a quote
// that never closes.
#include "conversion/Csv.h"
#include "CsvCases.h"
#include "conversion/TabularFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

class CsvCase : public testing::TestWithParam<TCsvCase> {};

TEST_P(CsvCase, GivesExpectedLines) {
    const TCsvCase& C = GetParam();
    EXPECT_EQ(ConvertCsv(C.Csv, C.Options, C.Delimiter), C.Expected);
    const TCsvSize Size = MeasureCsv(C.Csv, C.Delimiter);
    EXPECT_EQ(Size.Unclosed, C.Expected.empty());
    if (Size.Unclosed) {
        EXPECT_EQ(Size.QuoteLine, C.QuoteLine);
    }
}

// Both readings fed in two blocks split anywhere, a CR LF pair and a
// doubled quote included, give the bytes of one piece.
TEST_P(CsvCase, SplitAnywhereGivesTheSameLines) {
    const TCsvCase& C = GetParam();
    if (C.Expected.empty())
        GTEST_SKIP() << "no table";
    for (std::size_t At = 0; At <= C.Csv.size(); ++At) {
        const std::string_view Text = C.Csv, Head = Text.substr(0, At), Tail = Text.substr(At);
        TCsvMeasure Measure(C.Delimiter, true, NeedsNumbers(C.Options));
        Measure.Feed(Head);
        Measure.Feed(Tail);
        TLines Lines;
        TCsvWriter Writer(C.Options, Measure.Finish(),
                          [&Lines](std::string_view L) { Lines.emplace_back(L); });
        Writer.Feed(Head);
        Writer.Feed(Tail);
        Writer.Finish();
        EXPECT_EQ(Lines, C.Expected) << "split at " << At;
    }
}

// Written in segments from marks at every record on, as the filter's
// threads write a large CSV: the lines of one writer. A mark is never within
// quotes, whose line breaks end no record.
TEST_P(CsvCase, SegmentsFromAnyMarksGiveSameLines) {
    const TCsvCase& C = GetParam();
    if (C.Expected.empty())
        GTEST_SKIP() << "no table";
    for (const std::size_t Every : {1, 2, 7, 40}) {
        TCsvMeasure Measure(C.Delimiter, true, NeedsNumbers(C.Options));
        Measure.MarkRows(Every);
        Measure.Feed(C.Csv);
        const TCsvSize Size = Measure.Finish();
        TConversionReport Report;
        EXPECT_EQ(
            InSegments<TCsvWriter>(C.Csv, C.Options, Size, Size.Size.Rows, Measure.Marks(), Report),
            C.Expected)
            << "marks every " << Every << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Csv, CsvCase, testing::ValuesIn(CsvCases),
                         [](const testing::TestParamInfo<TCsvCase>& I) { return I.param.Name; });

// Random CSV, its quoted fields holding delimiters, doubled quotes and line
// breaks, cut into segments at every record and further apart: the bytes and
// the report of one writer, the delimiter given and detected.
TEST(Csv, SegmentsGiveTheWholesBytesAndReport) {
    const std::vector<std::string> Own = {",",    ",",        ",",     "\"a,\"\"b\r\nc\"",
                                          "\"\"", "\"x\ny\"", "\"q\"z"};
    TTableOptions Sheet;
    Sheet.Numbers = ncSiunitx;
    Sheet.ColumnAlignment = aiSheet;
    std::mt19937 Random(19);
    for (int Round = 0; Round < 150; ++Round) {
        const std::string Csv = RandomPieces(Random, 1 + Round * 30, Own);
        for (const TTableOptions& O : {TTableOptions(), Sheet, AllRulesCaptionAbove()})
            for (const char Delimiter : {',', '\0'}) {
                TLines Lines;
                const TConversionReport Whole = ConvertCsv(
                    Csv, O, Delimiter, [&Lines](std::string_view L) { Lines.emplace_back(L); });
                if (Lines.empty())
                    continue; // a quote that never closes
                for (const std::size_t Every : {1, 5, 300}) {
                    TCsvMeasure Measure(Delimiter, O.Escape == emMarkup, NeedsNumbers(O));
                    Measure.MarkRows(Every);
                    Measure.Feed(Csv);
                    const TCsvSize Size = Measure.Finish();
                    TConversionReport Report;
                    ASSERT_EQ(InSegments<TCsvWriter>(Csv, O, Size, Size.Size.Rows, Measure.Marks(),
                                                     Report),
                              Lines)
                        << "marks every " << Every << ", CSV " << testing::PrintToString(Csv);
                    ExpectSameReport(Report, Whole);
                }
            }
    }
}

// Measured in two pieces as the filter's threads measure a large file: the
// cases and random CSV as they are, and after a sample's worth of plain
// records, cut within them.
TEST(Csv, MeasuredInPiecesAsWhole) {
    const std::vector<std::string> Own = {
        ",", ",", ",", "\"a,\"\"b\r\nc\"", "\"\"", "\"x\ny\"", "\"q\"z", "\\textbf{a}", "\n\n"};
    std::mt19937 Random(23);
    std::vector<std::string> Texts;
    for (const TCsvCase& C : CsvCases)
        Texts.push_back(C.Csv);
    for (int Round = 0; Round < 20; ++Round)
        Texts.push_back(RandomPieces(Random, 1 + Round * 20, Own));
    Texts.push_back("\n\n\na,b\n\nc,\"d\ne\"\r\n\r\n");
    std::string Sample;
    while (Sample.size() <= TColumnWidths::SampleBytes)
        Sample += "p,q\n";
    std::size_t Joined = 0, ReadOn = 0;
    for (const std::string& Csv : Texts)
        for (const auto& [Text, From, Every] : {std::tuple{Csv, std::size_t{1}, std::size_t{3}},
                                                {Sample + Csv, Sample.size() - 1, 4096}}) {
            const char Delimiter = TCsvMeasure::JudgeDelimiter(Text, true);
            ExpectPiecesMeasureAsWhole<TCsvWriter>(
                Text, From, Every, TTableOptions(),
                [Delimiter] { return TCsvMeasure(Delimiter, true); },
                [](TCsvMeasure& M) { return M.Finish(); },
                [](const TCsvSize& S) -> const TTextSize& { return S.Size; },
                [](const TCsvSize& S) { return S.Unclosed; }, Joined, ReadOn);
        }
    EXPECT_GT(Joined, 100u);
    EXPECT_GT(ReadOn, 100u);
}

// A record without quotes is copied whole by the text's loop, one with
// quotes field by field: the same cells give the same bytes either way,
// and the bytes of the same cells copied as text.
TEST(Csv, QuotedOrNotTheSameCellsAsText) {
    const char* const Cells[] = {
        "a",    "5%",       "$x_1$", "\\textbf{b}", "R&D",
        "",     "{v}",      "2^3",   "$",           "\xC3\xA4 \xE2\x82\xAC",
        "a  b", "\\emph{c", "[1]",   "*",           "~",
        "x_1"};
    std::string Text, Bare, Quoted;
    unsigned Next = 7;
    for (int Row = 0; Row < 400; ++Row) {
        for (int Cell = 0; Cell <= Row % 6; ++Cell) {
            Next = Next * 1103515245u + 12345u;
            const std::string C = Cells[(Next >> 16) % std::size(Cells)];
            const char* Between = Cell == 0 ? "" : ",";
            Text += (Cell == 0 ? "" : "\t") + C;
            Bare += Between + C;
            Quoted += Between + ("\"" + C + "\"");
        }
        Text += "\n";
        Bare += "\n";
        Quoted += "\n";
    }
    for (const TTableOptions& O : {TTableOptions(), Plain(), PlainPercent(),
                                   With(Plain(), [](TTableOptions& T) { T.Escape = emText; })}) {
        const TLines Expected = ConvertTable(Text, O);
        EXPECT_EQ(ConvertCsv(Bare, O, ','), Expected);
        EXPECT_EQ(ConvertCsv(Quoted, O, ','), Expected);
    }
}

// Fed a byte at a time, no run of records is ever whole in a block, so
// every record is read field by field: the runs taken in one go from a
// whole text must give the same measure and the same bytes. The records
// mix plain ones with quoted fields, line breaks and doubled quotes in
// quotes, quotes past a field's start, TABs of their own, commands, empty
// lines, CR LF and lone CRs, in runs longer than one round.
TEST(Csv, RunsInOneGoAsFieldByField) {
    const char* const Records[] = {
        "a,5%,$x_1$,\\textbf{b},R&D",
        "v1,v2,v3,v4,v5,v6,v7,v8,v9,v10,v11,v12,v13,v14,v15,v16,v17,v18,v19,v20",
        "\"q,1\",b",
        "\"two\nlines\",x",
        "tab\there,y",
        "",
        "\"say \"\"hi\"\"\",z",
        "a\"b,c",
        "[1],*,~,\xC3\xA4 \xE2\x82\xAC",
        ",,",
        "\"\"",
        "$\\binom{n}{k}$,\"\\checkmark\"",
        "\"a\"b,c",
        "x,\"y\",\"\",\"z\"",
        "\"d,\"\"\"\",e\"",
        "\"long field, with a delimiter, that runs on past one round of sixty-four bytes\",f",
    };
    const char* const Breaks[] = {"\n", "\n", "\n", "\r\n", "\r", "\n"};
    for (const char D : {',', ';', '\t'}) {
        std::string Csv;
        unsigned Next = 11;
        for (int Row = 0; Row < 3000; ++Row) {
            Next = Next * 1103515245u + 12345u;
            std::string Record = Records[(Next >> 16) % std::size(Records)];
            std::replace(Record.begin(), Record.end(), ',', D);
            Csv += Record + Breaks[(Next >> 8) % std::size(Breaks)];
        }
        for (const TTableOptions& O : {TTableOptions(), Plain(), PlainPercent()}) {
            const TCsvSize Whole = MeasureCsv(Csv, D, O.Escape == emMarkup);
            TCsvMeasure Measure(D, O.Escape == emMarkup);
            for (const char& C : Csv)
                Measure.Feed(std::string_view(&C, 1));
            const TCsvSize Bytewise = Measure.Finish();
            EXPECT_EQ(Whole.Size.Rows, Bytewise.Size.Rows);
            EXPECT_EQ(Whole.Size.Columns, Bytewise.Size.Columns);
            EXPECT_EQ(Whole.Size.Packages, Bytewise.Size.Packages);
            if (O.Escape == emMarkup) {
                EXPECT_EQ(Whole.Size.Packages, unsigned{pkAmsmath | pkAmssymb});
            }
            EXPECT_EQ(Whole.Size.LongestRow, Bytewise.Size.LongestRow);
            TLines Lines;
            TCsvWriter Writer(O, Bytewise, [&Lines](std::string_view L) { Lines.emplace_back(L); });
            for (const char& C : Csv)
                Writer.Feed(std::string_view(&C, 1));
            Writer.Finish();
            EXPECT_EQ(ConvertCsv(Csv, O, D), Lines) << "delimiter " << int(D);
        }
        // The lines that the runs pass, line breaks in quotes included,
        // name the line of a quote that never closes.
        const std::string Open = Csv + "\"open\n";
        TCsvMeasure Measure(D, true);
        for (const char& C : Open)
            Measure.Feed(std::string_view(&C, 1));
        const TCsvSize Bytewise = Measure.Finish(), Whole = MeasureCsv(Open, D);
        EXPECT_TRUE(Whole.Unclosed);
        EXPECT_EQ(Whole.QuoteLine, Bytewise.QuoteLine);
    }
}

// The widest record counted where it stands amid plain ones, and every
// record, empty lines between included.
TEST(Csv, WidestRecordInARun) {
    std::string Csv;
    for (int Row = 0; Row < 1000; ++Row)
        Csv += Row == 500 ? "a,b,c,d\n" : Row % 100 == 7 ? "\n" : "a,b\n";
    const TCsvSize Size = MeasureCsv(Csv, ',');
    EXPECT_EQ(Size.Size.Columns, 4u);
    EXPECT_EQ(Size.Size.Rows, 1000u);
}

// The delimiter that most lines agree on, not the one seen most often.
TEST(Csv, DelimiterOfTheMostLinesAlike) {
    const struct {
        const char* Head;
        char Delimiter;
    } Heads[] = {
        {"a;b;c\n1,5;2,5;3,5\n", ';'},     // commas in every line, but never alike
        {"x|y\n1|2\n3|4\n", '|'},          //
        {"one\ntwo\n", ','},               // one column: the default
        {"a,b\n\"1\n2,3\",4\n", ','},      // a line break in quotes is no record's end
        {"a\tb\tc\nd\te\tf\ng;h\n", '\t'}, //
        {"\"a,b\";c\n\"d,e\";f\n", ';'},   // the commas are in quotes
    };
    for (const auto& H : Heads)
        EXPECT_EQ(DetectDelimiter(H.Head, true), H.Delimiter) << H.Head;
    // A head cut inside its last record judges by the whole ones.
    EXPECT_EQ(DetectDelimiter("a;b\nc;d\ne,f,g,h", false), ';');
}

} // namespace

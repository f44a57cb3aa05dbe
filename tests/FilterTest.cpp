// The filter as a process: the same tables as through the library, its
// options, and its exit codes and messages for bad input and failed writes.
#include "ConversionCases.h"
#include "CsvCases.h"
#include "ProcessRunner.h"
#include "conversion/Csv.h"
#include "conversion/TabularFrame.h"
#include "conversion/TabularGenerator.h"
#include "conversion/TextDecoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

const std::string Filter = QUORVEL_CONVERT_PATH;

// The library's table, byte for byte through the filter, wherever the
// filter's options can say the same.
std::vector<TCase> FilterCases() {
    std::vector<TCase> Some;
    for (const TCase& C : Cases)
        if (C.FilterArgs)
            Some.push_back(C);
    return Some;
}

class FilterCase : public testing::TestWithParam<TCase> {};

const std::string NoCells = "quorvel-convert: no cells in the input\n";

TEST_P(FilterCase, GivesExactBytes) {
    const TCase& C = GetParam();
    const TRunResult R = RunProgram(Filter, *C.FilterArgs, C.Text);
    const TConversionReport Report = ConvertTable(C.Text, C.Options, [](std::string_view) {});
    if (Report.Rows == 0) {
        // The library's empty tabular; the filter says that a pipeline broke.
        EXPECT_EQ(R.ExitCode, 1);
        EXPECT_EQ(R.Err, NoCells);
        EXPECT_EQ(R.Out, "");
        return;
    }
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Joined(C.Expected));
    // Standard error only where the library's report has something to say.
    const bool Warns = !Report.Untypeset.Empty() || Report.Dropped != 0 ||
                       (C.Options.LongTable == ltNo && LongerThanPage(Report.Rows)) ||
                       (C.Options.Fit == ftNo && Report.Fit.Wide) || Report.Fit.StillWide;
    EXPECT_EQ(R.Err.empty(), !Warns) << R.Err;
}

INSTANTIATE_TEST_SUITE_P(Table, FilterCase, testing::ValuesIn(FilterCases()),
                         [](const testing::TestParamInfo<TCase>& I) { return I.param.Name; });

struct TOptionCase {
    const char* Name;
    std::vector<std::string> Args;
    TTableOptions Options;
    std::string LineEnd;
};

TTableOptions Make(void (*Change)(TTableOptions&)) {
    return With(TTableOptions(), Change);
}

const TOptionCase OptionCases[] = {
    {"Defaults", {}, TTableOptions(), "\n"},
    {"ContentLeftPlacementRight",
     {"--content=left", "--placement=right"},
     Make([](TTableOptions& O) {
         O.ColumnAlignment = 0;
         O.TableAlignment = 2;
     }),
     "\n"},
    {"PlacementLeftHasNoEnvironment",
     {"--placement=left", "--content=right"},
     Make([](TTableOptions& O) {
         O.TableAlignment = 0;
         O.ColumnAlignment = 2;
     }),
     "\n"},
    {"NoRules",
     {"--rules="},
     Make([](TTableOptions& O) { O.InnerColumnRules = O.HeaderRule = false; }),
     "\n"},
    {"RowsRuleAndCaptionBelow",
     {"--rules=rows,rows", "--caption=a % b"},
     Make([](TTableOptions& O) {
         O.InnerColumnRules = O.HeaderRule = false;
         O.InnerRowRules = true;
         O.CaptionEnabled = true;
         O.CaptionText = "a % b";
     }),
     "\n"},
    {"CrLf", {"--crlf", "-"}, TTableOptions(), "\r\n"},
};

void PrintTo(const TOptionCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class FilterOptions : public testing::TestWithParam<TOptionCase> {};

TEST_P(FilterOptions, MatchesLibrary) {
    const TOptionCase& C = GetParam();
    const std::string Input = "a\tb\tc\r\n1\t2%\t3\n4\t5\t6\r7\r\n\r\n";
    const TRunResult R = RunProgram(Filter, C.Args, Input);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Joined(ConvertTable(Input, C.Options), C.LineEnd));
}

INSTANTIATE_TEST_SUITE_P(Filter, FilterOptions, testing::ValuesIn(OptionCases),
                         [](const testing::TestParamInfo<TOptionCase>& I) { return I.param.Name; });

struct TErrorCase {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
    std::string MessagePart;
};

const TErrorCase ErrorCases[] = {
    {"BadContent", {"--content=middle"}, 2, "'middle' for --content"},
    {"BadPlacement", {"--placement="}, 2, "--placement"},
    {"UnknownRule", {"--rules=left,diagonal"}, 2, "'diagonal'"},
    {"BadEscape", {"--escape=Markup"}, 2, "'Markup' for --escape"},
    {"UnknownLongOption", {"--colour"}, 2, "'--colour'"},
    {"UnknownShortOption", {"-x"}, 2, "invalid option -- 'x'"},
    {"MissingValue", {"--caption"}, 2, "option '--caption' requires an argument"},
    {"ValueForASwitch", {"--help=x"}, 2, "option '--help' doesn't allow an argument"},
    {"MissingOutputFile", {"-o"}, 2, "option requires an argument -- 'o'"},
    {"OutputInMissingFolder",
     {"-o", "/nonexistent/table.tex"},
     1,
     "cannot create '/nonexistent/table.tex': No such file or directory"},
    {"TwoFiles", {"a", "b"}, 2, "more than one input file"},
    {"MissingFile",
     {"/nonexistent/cells.txt"},
     1,
     "cannot open '/nonexistent/cells.txt': No such file or directory"},
    {"DirectoryAsFile", {"/"}, 1, "cannot read '/': Is a directory"},
    {"MissingSettings", {"--settings=/nonexistent/Quorvel.ini"}, 1, "/nonexistent/Quorvel.ini"},
    {"SettingsIsDirectory", {"--settings=/"}, 1, "cannot read settings file '/': Is a directory"},
    // Read until memory ran out.
    {"SettingsIsDevice",
     {"--settings=/dev/zero"},
     1,
     "cannot read settings file '/dev/zero': not a regular file"},
};

void PrintTo(const TErrorCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class FilterErrors : public testing::TestWithParam<TErrorCase> {};

TEST_P(FilterErrors, ExitCodeAndOneLineMessage) {
    const TErrorCase& C = GetParam();
    const TRunResult R = RunProgram(Filter, C.Args, Worked);
    EXPECT_EQ(R.ExitCode, C.ExitCode);
    EXPECT_NE(R.Err.find(C.MessagePart), std::string::npos) << R.Err;
    EXPECT_EQ(R.Err.find('\n'), R.Err.size() - 1) << "one line: " << R.Err;
    if (C.ExitCode == 2) {
        EXPECT_NE(R.Err.find("--help"), std::string::npos);
    }
    EXPECT_EQ(R.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Filter, FilterErrors, testing::ValuesIn(ErrorCases),
                         [](const testing::TestParamInfo<TErrorCase>& I) { return I.param.Name; });

TEST(Filter, FailedWritesExitOne) {
    TRunResult R = RunProgram(Filter, {}, Worked, TStdout::DevFull);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_NE(R.Err.find("No space left on device"), std::string::npos) << R.Err;
}

// A reader that has gone ends the filter as it ends cat in a pipeline:
// killed by SIGPIPE, shown by the shell as 141, and nothing said; also
// where the filter was started with the signal ignored.
TEST(Filter, ClosedPipeEndsQuietlyAsCat) {
    for (const std::vector<std::string>& Args : {TArgs{}, TArgs{"--help"}}) {
        const TRunResult R = RunProgram(Filter, Args, Worked, TStdout::ClosedPipe);
        EXPECT_EQ(R.Signal, SIGPIPE);
        EXPECT_EQ(R.Err, "");
    }
    std::string Big;
    while (Big.size() < 4 * 1024 * 1024)
        Big += "cell\t5%\tmore\n";
    // On one thread and on several.
    for (const char* Threads : {"-T1", "-T3"}) {
        const TRunResult R =
            RunProgram("/bin/bash",
                       {"-c", "trap '' PIPE; \"$0\" \"$1\" | head -1; echo \" ${PIPESTATUS[0]}\"",
                        Filter, Threads},
                       Big);
        EXPECT_EQ(R.Out, "% \\usepackage{longtable}\n 141\n") << Threads;
        EXPECT_EQ(R.Err, "");
    }
}

// Refused before a line is written, from a file and through a pipe alike,
// as text and as CSV, its record plain or in quotes.
TEST(Filter, RowLongerThanTheWritersTakeIsRefused) {
    TTempDir Dir;
    const std::string Long(MaxRowBytes + 1, 'x');
    const struct {
        const char* File;
        std::string Input;
        TArgs Args;
    } Inputs[] = {
        {"long.txt", "a\tb\n" + Long + "\n", {}},
        {"long.csv", "a,b\n" + Long + "\n", {"--from=csv"}},
        {"quoted.csv", "a,b\n\"" + Long + "\"\n", {"--from=csv"}},
    };
    for (const auto& In : Inputs) {
        Dir.Write(In.File, In.Input);
        TArgs Named = In.Args;
        Named.push_back(Dir.File(In.File));
        for (const TRunResult& R :
             {RunProgram(Filter, Named, ""), RunProgram(Filter, In.Args, In.Input)}) {
            EXPECT_EQ(R.ExitCode, 1) << In.File;
            EXPECT_EQ(R.Out, "") << In.File;
            EXPECT_NE(R.Err.find("is longer than 64 MiB, the longest a row may be"),
                      std::string::npos)
                << R.Err;
        }
    }
}

// Several megabytes, far past the filter's blocks, with rows and CR LF pairs
// split across block ends, come out as the library makes them.
TEST(Filter, StreamsInputLargerThanItsBuffers) {
    std::mt19937 Random(3);
    std::uniform_int_distribution<int> Pick(0, 9);
    std::string Input;
    while (Input.size() < 3 * 1024 * 1024) {
        const int P = Pick(Random);
        Input += P < 6 ? "cell" : P == 6 ? "\t" : P == 7 ? "%" : P == 8 ? "\r\n" : "\n";
    }
    TTempDir Dir;
    Dir.Write("cells.txt", Input);
    const TRunResult R = RunProgram(Filter, {"--rules=rows,bottom", Dir.File("cells.txt")}, "");
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    TTableOptions O;
    O.InnerColumnRules = O.HeaderRule = false;
    O.InnerRowRules = O.BottomRule = true;
    EXPECT_TRUE(R.Out == Joined(ConvertTable(Input, O)));
}

// The three ways in: a file by name, standard input from a file, and
// standard input from a pipe, as after "xclip -o |".
enum TWayIn { wiNamedFile, wiRedirectedFile, wiPipe };
const char* const WayNames[] = {"NamedFile", "RedirectedFile", "Pipe"};

TRunResult RunFilter(TWayIn Way, std::vector<std::string> Args, const std::string& Input) {
    if (Way == wiNamedFile) {
        TTempDir Dir;
        Dir.Write("cells.txt", Input);
        Args.push_back(Dir.File("cells.txt"));
        return RunProgram(Filter, Args, "");
    }
    if (Way == wiRedirectedFile)
        return RunProgram(Filter, Args, Input);
    std::vector<std::string> Shell = {"-c", "cat | \"$0\" \"$@\"", Filter};
    Shell.insert(Shell.end(), Args.begin(), Args.end());
    return RunProgram("/bin/sh", Shell, Input);
}

// The filter hands the text to the writer in blocks of about a MiB, each
// carried on to a row's break.
constexpr std::size_t MiB = 1024 * 1024;

// Rows of ragged width, each ended by Break, up to at least Size bytes.
std::string RaggedRows(std::size_t Size, std::string_view Break = "\n") {
    std::string Text;
    for (int I = 0; Text.size() < Size; ++I) {
        Text += "c" + std::to_string(I) + std::string(static_cast<std::size_t>(I % 5), '\t');
        // Markup and characters that a block cut inside would change.
        Text += I % 3 == 0 ? "$x_1$" : I % 3 == 1 ? "5% \xC3\xA4" : "\\textbf{a}";
        Text += Break;
    }
    return Text;
}

// Ragged rows in which a row's Break begins at byte At.
std::string BreakAt(std::size_t At, std::string_view Break) {
    std::string Text = RaggedRows(At - 64);
    Text += std::string(At - Text.size(), 'x');
    Text += Break;
    return Text + RaggedRows(4096);
}

struct TTextCase {
    const char* Name;
    std::string Input;
    std::string Utf8;     // what the library is given for the same table
    const char* Err = ""; // the warnings
};

std::vector<TTextCase> TextCases() {
    std::string LongRow = RaggedRows(1000) + std::string(3 * MiB, 'y');
    for (std::size_t I = 1000; I < LongRow.size(); I += 4099)
        LongRow[I] = '\t';
    LongRow += "\r\n" + RaggedRows(1000);
    const std::vector<TTextCase> Plain = {
        {"Empty", "", ""},
        {"OnlyBreaks", "\n\r\n\r\r\n", ""},
        {"RaggedRows", "a\tb\tc\r\n1\n\t\t\t4\r\n", ""},
        {"EmptyLinesAround", "\n\r\na\tb\n\n\nc\n\n\r\n", ""},
        {"CrLineEndsNoFinalBreak", "a\rb\tc\r\rd", ""},
        {"BreakEndsFirstBlock", BreakAt(MiB - 1, "\n"), ""},
        {"CrLfAcrossFirstBlockEnd", BreakAt(MiB - 1, "\r\n"), ""},
        {"CrLfJustAfterFirstBlock", BreakAt(MiB, "\r\n"), ""},
        // Hundreds of cells in a row are wider than a page, even in \tiny.
        {"RowLongerThanBlocks", LongRow, "",
         "quorvel-convert: the table looks wider than a page even in \\tiny; landscape or fewer "
         "columns would show it\n"},
        {"CrLineEndsOverBlocks", RaggedRows(3 * MiB, "\r"), ""},
    };
    std::vector<TTextCase> All;
    for (const TTextCase& C : Plain)
        All.push_back({C.Name, C.Input, C.Input, C.Err});
    All.push_back({"Utf8MarkSkipped",
                   "\xEF\xBB\xBF"
                   "a\tb\n",
                   "a\tb\n"});
    return All;
}

std::string CaseName(const testing::TestParamInfo<std::tuple<TTextCase, TWayIn>>& I) {
    return std::string(std::get<0>(I.param).Name) + WayNames[std::get<1>(I.param)];
}

void PrintTo(const TTextCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class FilterText : public testing::TestWithParam<std::tuple<TTextCase, TWayIn>> {};

// Measured on one reading and written on the next, by whichever way the
// text comes in: the library's bytes.
TEST_P(FilterText, GivesLibraryBytes) {
    const auto& [C, Way] = GetParam();
    const TRunResult R = RunFilter(Way, {}, C.Input);
    if (MeasureText(C.Utf8).Rows == 0) {
        EXPECT_EQ(R.ExitCode, 1);
        EXPECT_EQ(R.Err, NoCells);
        EXPECT_EQ(R.Out, "");
        return;
    }
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Err, C.Err);
    const std::string Expected = Joined(ConvertTable(C.Utf8, TTableOptions()));
    EXPECT_EQ(R.Out.size(), Expected.size());
    EXPECT_TRUE(R.Out == Expected)
        << "first difference at byte "
        << std::mismatch(R.Out.begin(), R.Out.end(), Expected.begin(), Expected.end()).first -
               R.Out.begin();
}

INSTANTIATE_TEST_SUITE_P(Filter, FilterText,
                         testing::Combine(testing::ValuesIn(TextCases()),
                                          testing::Values(wiNamedFile, wiRedirectedFile, wiPipe)),
                         CaseName);

class FilterCsv : public testing::TestWithParam<std::tuple<TCsvCase, TWayIn>> {};

// The library's CSV table through the filter, by each way in; a quote that
// never closes is an error that names its line, with nothing written.
TEST_P(FilterCsv, GivesTheLibrarysLines) {
    const auto& [C, Way] = GetParam();
    TArgs Args = PlainArgs(C.Args);
    Args.push_back("--from=csv");
    if (C.Delimiter != 0)
        Args.push_back(std::string("--delimiter=") + C.Delimiter);
    const TRunResult R = RunFilter(Way, Args, C.Raw.empty() ? C.Csv : C.Raw);
    if (C.Expected.empty()) {
        EXPECT_EQ(R.ExitCode, 1);
        EXPECT_NE(R.Err.find("the quote opened in line " + std::to_string(C.QuoteLine) + " of "),
                  std::string::npos)
            << R.Err;
        EXPECT_EQ(R.Out, "");
        return;
    }
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Joined(C.Expected));
}

INSTANTIATE_TEST_SUITE_P(Filter, FilterCsv,
                         testing::Combine(testing::ValuesIn(CsvCases),
                                          testing::Values(wiNamedFile, wiRedirectedFile, wiPipe)),
                         [](const testing::TestParamInfo<std::tuple<TCsvCase, TWayIn>>& I) {
                             return std::string(std::get<0>(I.param).Name) +
                                    WayNames[std::get<1>(I.param)];
                         });

// Megabytes of CSV whose quoted fields hold delimiters, doubled quotes and
// line breaks across the filter's blocks: the library's bytes, and the same
// again with the delimiter given.
TEST(Filter, StreamsCsvLargerThanItsBuffers) {
    std::mt19937 Random(5);
    std::uniform_int_distribution<int> Pick(0, 9);
    std::string Input;
    while (Input.size() < 3 * MiB) {
        const int P = Pick(Random);
        Input += P < 4    ? "cell"
                 : P < 6  ? ";"
                 : P == 6 ? "\"a;\"\"b\r\nc\""
                 : P == 7 ? "5%"
                 : P == 8 ? "\r\n"
                          : "\n";
    }
    TTempDir Dir;
    Dir.Write("cells.csv", Input);
    const std::string Expected = Joined(ConvertCsv(Input, TTableOptions()));
    for (const TArgs& Args : {TArgs{"--from=csv"}, TArgs{"--delimiter=;"}}) {
        TArgs WithFile = Args;
        WithFile.push_back(Dir.File("cells.csv"));
        const TRunResult R = RunProgram(Filter, WithFile, "");
        ASSERT_EQ(R.ExitCode, 0) << R.Err;
        EXPECT_TRUE(R.Out == Expected);
    }
}

// Megabytes, enough that every thread gets segments, give the bytes, the
// warnings and the exit code of one thread: text and CSV, from a file and
// through a pipe, under options that change the first and the last row, the
// escaping and the line ends. The first rows hold nothing but a control
// character, which the first reading counts and the writer leaves out; the
// characters that pdflatex cannot typeset are more than the warning lists.
TEST(Filter, ThreadsWriteTheBytesOfOne) {
    std::mt19937 Random(23);
    const std::string Text = "\x02\n\x03\n" + RandomPieces(Random, 3 * MiB);
    const std::string Csv =
        "\x02\n" + RandomPieces(Random, 3 * MiB, {",", ",", ",", "\"a,\"\"b\r\nc\"", "\"x\ny\""});
    const TArgs OptionSets[] = {
        {},
        {"--style=booktabs", "--rules=top,header,bottom", "--caption=T"},
        {"--escape=text", "--crlf", "--long=no"},
        {"--numbers=siunitx", "--content=sheet", "--escape=percent"},
    };
    for (const bool IsCsv : {false, true})
        for (const TWayIn Way : {wiNamedFile, wiPipe})
            for (const TArgs& Options : OptionSets) {
                TArgs One = Options;
                if (IsCsv)
                    One.push_back("--from=csv");
                TArgs Three = One, Default = One;
                One.push_back("--threads=1");
                Three.push_back("-T3");
                const std::string& Input = IsCsv ? Csv : Text;
                const TRunResult Whole = RunFilter(Way, One, Input);
                ASSERT_EQ(Whole.ExitCode, 0) << Whole.Err;
                if (Options.empty()) {
                    ASSERT_NE(Whole.Err.find("more than 32 characters"), std::string::npos)
                        << Whole.Err;
                }
                for (const TArgs& Args : {Three, Default}) {
                    const TRunResult R = RunFilter(Way, Args, Input);
                    EXPECT_EQ(R.ExitCode, Whole.ExitCode);
                    EXPECT_TRUE(R.Out == Whole.Out) << testing::PrintToString(Args);
                    EXPECT_EQ(R.Err, Whole.Err);
                }
            }
}

// A quote that never closes, megabytes in, where the threads read the file
// in pieces: the line where it opened, as one thread names it.
TEST(Filter, ThreadsNameTheLineOfAnUnclosedQuote) {
    std::string Csv;
    while (Csv.size() < 3 * MiB)
        Csv += "a,\"b\nc\"\r\n";
    const std::string Line = std::to_string(std::count(Csv.begin(), Csv.end(), '\n') + 1);
    Csv += "d,\"never closed\n";
    while (Csv.size() < 4 * MiB)
        Csv += "e,f\n";
    TTempDir Dir;
    Dir.Write("open.csv", Csv);
    const TRunResult One = RunProgram(Filter, {"-T1", "--from=csv", Dir.File("open.csv")}, "");
    const TRunResult Three = RunProgram(Filter, {"-T3", "--from=csv", Dir.File("open.csv")}, "");
    EXPECT_EQ(One.ExitCode, 1);
    EXPECT_NE(One.Err.find("in line " + Line + " of"), std::string::npos) << One.Err;
    EXPECT_EQ(Three.ExitCode, 1);
    EXPECT_EQ(Three.Err, One.Err);
    EXPECT_EQ(Three.Out, "");
}

// -o: the file replaced on success with its permissions kept; on a failure
// left byte for byte as it was, and no temporary left beside it.
TEST(Filter, OutputFileReplacedOnlyOnSuccess) {
    TTempDir Dir;
    const std::string Out = Dir.File("table.tex");
    Dir.Write("table.tex", "old table\n");
    ASSERT_EQ(::chmod(Out.c_str(), 0640), 0);
    TRunResult R = RunProgram(Filter, {"-o", Out}, Worked);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(Dir.Read("table.tex"), Joined(ConvertTable(Worked, TTableOptions())));
    struct stat Info;
    ASSERT_EQ(::stat(Out.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0640u);

    Dir.Write("table.tex", "old table\n");
    for (const auto& [Args, Input] : {std::pair<TArgs, std::string>{{"--from=csv"}, "a,\"b\n"},
                                      {{}, ""},
                                      {{"--from=html"}, "<p>no table</p>"},
                                      {{Dir.File("missing.txt")}, ""}}) {
        TArgs WithOutput = Args;
        WithOutput.push_back("--output=" + Out);
        R = RunProgram(Filter, WithOutput, Input);
        EXPECT_EQ(R.ExitCode, 1);
        EXPECT_EQ(Dir.Read("table.tex"), "old table\n") << R.Err;
    }
    const TRunResult Listing = RunProgram("/bin/ls", {"-A", Dir.Path()}, "");
    EXPECT_EQ(Listing.Out, "table.tex\n");
}

// glibc's iconv, as the independent encoder.
std::string Iconv(const std::string& Utf8, const char* To) {
    const TRunResult R = RunProgram("/usr/bin/iconv", {"-f", "UTF-8", "-t", To}, Utf8);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    return R.Out;
}

// LibreOffice Calc 7.4's text/plain clipboard target for the fixture's
// range is the fixture in UTF-16LE without a byte order mark (checked with
// xclip -t text/plain -o against iconv), so "xclip -o -t text/plain |"
// gives the filter this.
std::vector<TTextCase> Utf16Cases() {
    const std::string Calc = ReadFileBytes(QUORVEL_FIXTURES_DIR "/libreoffice-calc.txt");
    // Characters of two, three and four bytes cut by the block ends.
    std::string Large;
    for (int I = 0; Large.size() < 3 * MiB; ++I)
        Large += I % 7 == 0    ? "\xC3\xA4\t"
                 : I % 11 == 0 ? "\xF0\x9F\x98\x80\n"
                               : "\xE2\x82\xAC x\t";
    return {
        {"CalcTextPlain", Iconv(Calc, "UTF-16LE"), Calc},
        {"LittleEndianMark", "\xFF\xFE" + Iconv(Calc, "UTF-16LE"), Calc},
        {"BigEndian", Iconv(Calc, "UTF-16BE"), Calc},
        {"BigEndianMark", "\xFE\xFF" + Iconv(Calc, "UTF-16BE"), Calc},
        {"LargeWithMark", "\xFF\xFE" + Iconv(Large, "UTF-16LE"), Large},
    };
}

class FilterUtf16 : public testing::TestWithParam<std::tuple<TTextCase, TWayIn>> {};

TEST_P(FilterUtf16, GivesTheUtf8Table) {
    const auto& [C, Way] = GetParam();
    const TRunResult R = RunFilter(Way, {}, C.Input);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_TRUE(R.Out == Joined(ConvertTable(C.Utf8, TTableOptions()))) << R.Out.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(Filter, FilterUtf16,
                         testing::Combine(testing::ValuesIn(Utf16Cases()),
                                          testing::Values(wiNamedFile, wiRedirectedFile, wiPipe)),
                         CaseName);

// Standard input from a file that a script has partly read: the filter
// reads from where it stands and leaves it at the end, as a reader would.
TEST(Filter, StandardInputFromAPartlyReadFile) {
    const TRunResult R = RunProgram(
        "/bin/sh", {"-c", "dd bs=1 count=6 of=/dev/null 2>/dev/null; \"$0\"; cat", Filter},
        "skip\r\na\tb\n");
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Joined(ConvertTable("a\tb\n", TTableOptions())));
}

struct TWarningCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    std::string Err; // the whole of standard error
};

void PrintTo(const TWarningCase& C, std::ostream* Out) {
    *Out << C.Name;
}

std::string Rows(int Count) {
    std::string Text;
    for (int I = 0; I < Count; ++I)
        Text += "r" + std::to_string(I) + "\tx\n";
    return Text;
}

std::vector<TWarningCase> WarningCases() {
    const std::string Han = "\xE4\xB8\xAD (U+4E2D)", Smile = "\xF0\x9F\x98\x80 (U+1F600)";
    // One more distinct character than the report lists.
    std::string Many, ManyListed;
    for (char32_t C = 0x4E00; C <= 0x4E00 + TUntypeset::MaxListed; ++C) {
        const std::string Named = NamedCharacter(C);
        Many += Named.substr(0, 3) + "\t";
        if (C < 0x4E00 + TUntypeset::MaxListed)
            ManyListed += (ManyListed.empty() ? "" : ", ") + Named;
    }
    const std::string Lua = "; LuaLaTeX or XeLaTeX can";
    return {
        {"TypesetAsIs",
         {},
         "Ma\xC3\x9F"
         "e \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC\n",
         ""},
        {"UntypesetOnceEachInOrder",
         {},
         "\xE4\xB8\xAD\t\xF0\x9F\x98\x80\n\xE4\xB8\xAD\xF0\x9F\x98\x80\n",
         "quorvel-convert: pdflatex cannot typeset 2 characters as written: " + Han + ", " + Smile +
             Lua + "\n"},
        {"OneUntypeset",
         {},
         "a\t\xE4\xB8\xAD\n",
         "quorvel-convert: pdflatex cannot typeset 1 character as written: " + Han + Lua + "\n"},
        {"MoreThanListed",
         {},
         Many,
         "quorvel-convert: pdflatex cannot typeset more than 32 characters as written: " +
             ManyListed + ", ..." + Lua + "\n"},
        {"LongtableLabelWithoutCaption",
         {"--long=yes", "--label=tab:x"},
         "a\n",
         "quorvel-convert: a longtable's label stands with its caption; without --caption the "
         "label is not written\n"},
        {"BytesNotUtf8",
         {},
         "a\t\xFF\n",
         "quorvel-convert: the input holds bytes that are not UTF-8\n"},
        {"BytesNotUtf8Kept",
         {"--unicode=keep"},
         "a\t\xFF\xE4\xB8\xAD\n",
         "quorvel-convert: the input holds bytes that are not UTF-8\n"},
        {"UntypesetAndNotUtf8",
         {},
         "\xE4\xB8\xAD\xFF\n",
         "quorvel-convert: pdflatex cannot typeset 1 character as written: " + Han + Lua +
             "; the input also holds bytes that are not UTF-8\n"},
        {"UntypesetInHtml",
         {"--from=html"},
         "<table><tr><td>\xE4\xB8\xAD</td></tr></table>",
         "quorvel-convert: pdflatex cannot typeset 1 character as written: " + Han + Lua + "\n"},
        {"LongTableKeptTabular",
         {"--long=no"},
         Rows(42),
         "quorvel-convert: the table (42 rows) is longer than a page; --long=auto breaks it "
         "across pages\n"},
        {"PageFullKeptTabular", {"--long=no"}, Rows(41), ""},
        {"LongTableAsLongtable", {}, Rows(42), ""},
    };
}

class FilterWarnings : public testing::TestWithParam<TWarningCase> {};

// Said once on standard error after the whole table, which stands: exit 0.
TEST_P(FilterWarnings, OnStandardErrorAfterTheTable) {
    const TWarningCase& C = GetParam();
    const TRunResult R = RunProgram(Filter, C.Args, C.Input);
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Err, C.Err);
    EXPECT_NE(R.Out.find("\\end{"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Filter, FilterWarnings, testing::ValuesIn(WarningCases()),
                         [](const testing::TestParamInfo<TWarningCase>& I) {
                             return I.param.Name;
                         });

// A small file system mounted for a test's lifetime.
class TSmallDisk {
public:
    explicit TSmallDisk(const std::string& Path, unsigned long Flags = 0) : Path(Path) {
        Mounted = ::mkdir(Path.c_str(), 0700) == 0 &&
                  ::mount("tmpfs", Path.c_str(), "tmpfs", Flags, "size=64k") == 0;
    }
    ~TSmallDisk() {
        if (Mounted)
            ::umount2(Path.c_str(), MNT_DETACH);
    }
    bool Mounted = false;

private:
    std::string Path;
};

// A spool that cannot be written: the reason, exit 1 and no output.
TEST(Filter, FullDiskWhileSpoolingFails) {
    TTempDir Dir;
    const TSmallDisk Disk(Dir.File("disk"));
    if (!Disk.Mounted)
        GTEST_SKIP() << "cannot mount a small file system here";
    const std::string Input = RaggedRows(MiB);
    Dir.Write("cells16.txt", "\xFF\xFE" + Iconv(Input, "UTF-16LE"));
    const struct {
        std::string Command, Err;
    } Runs[] = {
        {"cat | TMPDIR=\"$0\" \"$1\"", "cannot spool standard input: No space left on device"},
        {"TMPDIR=\"$0\" \"$1\" \"$2\"",
         "cannot spool '" + Dir.File("cells16.txt") + "': No space left on device"},
        {"cat | TMPDIR=\"$0\"/none \"$1\"", "cannot spool standard input in '" + Dir.File("disk") +
                                                "/none': No such file or directory"},
    };
    for (const auto& Run : Runs) {
        const TRunResult R = RunProgram(
            "/bin/sh", {"-c", Run.Command, Dir.File("disk"), Filter, Dir.File("cells16.txt")},
            Input);
        EXPECT_EQ(R.ExitCode, 1);
        EXPECT_EQ(R.Err, "quorvel-convert: " + Run.Err + "\n");
        EXPECT_EQ(R.Out, "");
    }
}

// -o into a folder that cannot be written: the reason, exit 1 and the file
// as it was; a read-only file system, which stops root too.
TEST(Filter, OutputInAFolderThatCannotBeWritten) {
    TTempDir Dir;
    const TSmallDisk Disk(Dir.File("disk"), MS_RDONLY);
    if (!Disk.Mounted)
        GTEST_SKIP() << "cannot mount a small file system here";
    const std::string Out = Dir.File("disk/table.tex");
    const TRunResult R = RunProgram(Filter, {"-o", Out}, Worked);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Err, "quorvel-convert: cannot create '" + Out + "': Read-only file system\n");
    EXPECT_EQ(R.Out, "");
}

// In percent mode, as earlier versions wrote it; the other modes write
// what pdflatex can read (see the conversion cases).
TEST(Filter, BinaryInputPassesButForControlCharacters) {
    const std::string Input("\0\xFF\xFE\t\xC3(\r\n", 8);
    const TRunResult R = RunProgram(Filter, {"--rules=", "--escape=percent"}, Input);
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Out, "\\begin{center}\n\\begin{tabular}[h]{cc}\n" +
                         std::string("  \xFF\xFE & \xC3(\\\\\n", 12) +
                         "\\end{tabular}\n\\end{center}\n");
}

TEST(Filter, SettingsFileWithCommandLineWinning) {
    TTempDir Dir;
    Dir.Write("Quorvel.ini", "[tabelle]\ninhalt=0x0\nausrichtung=7\n[rahmen]\nbutton2=1\n"
                             "button3=0\nbutton6=kaputt\n");
    TRunResult R = RunProgram(Filter, {"--settings=" + Dir.File("Quorvel.ini")}, "a\tb\r\n");
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    // Placement 7 is clamped to flushright; button6 unreadable keeps its default.
    EXPECT_EQ(R.Out, "\\begin{flushright}\n\\begin{tabular}[h]{|ll}\n  a & b\\\\\\hline\n"
                     "\\end{tabular}\n\\end{flushright}\n");

    R = RunProgram(Filter,
                   {"--settings=" + Dir.File("Quorvel.ini"), "--content=center", "--rules="},
                   "a\tb\r\n");
    EXPECT_EQ(R.Out, "\\begin{flushright}\n\\begin{tabular}[h]{cc}\n  a & b\\\\\n"
                     "\\end{tabular}\n\\end{flushright}\n");
}

// The current forms from the settings file, edited by hand: the style
// under [rahmen], the rest under [tabelle]; the command line wins.
TEST(Filter, CurrentFormsFromSettingsFile) {
    TTempDir Dir;
    Dir.Write("Quorvel.ini", "[tabelle]\ninhalt=3\nausrichtung=0\nzahlen=SIUNITX\n"
                             "[rahmen]\nstil=booktabs\nbutton6=0\n");
    TRunResult R = RunProgram(Filter, {"--settings=" + Dir.File("Quorvel.ini")}, "a\tb\n1\tx\n");
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, "% \\usepackage{booktabs} \\usepackage{siunitx}\n\\begin{tabular}{Sl}\n"
                     "  {a} & b\\\\\n  1 & x\\\\\n\\end{tabular}\n");
    R = RunProgram(Filter, {"--settings=" + Dir.File("Quorvel.ini"), "--style=classic"},
                   "a\tb\n1\tx\n");
    EXPECT_EQ(R.Out, "% \\usepackage{siunitx}\n\\begin{tabular}[h]{S|l}\n"
                     "  {a} & b\\\\\n  1 & x\\\\\n\\end{tabular}\n");

    Dir.Write("Quorvel.ini", "[tabelle]\nzeilenverbund=1\nfarben=1\nausrichtung=0\n"
                             "[rahmen]\nbutton3=0\nbutton6=0\n");
    R = RunProgram(Filter, {"--settings=" + Dir.File("Quorvel.ini"), "--from=html"},
                   "<table><tr><td rowspan=2 bgcolor=#f00>a<td>b<tr><td>c</table>");
    EXPECT_EQ(R.Out, "% \\usepackage{multirow} \\usepackage[table]{xcolor}\n"
                     "\\begin{tabular}[h]{cc}\n  \\cellcolor[HTML]{FF0000}\\multirow{2}{*}{a} & "
                     "b\\\\\n   & c\\\\\n\\end{tabular}\n");
}

// A label that \label{} cannot hold is refused before any output.
TEST(Filter, BadLabelExitsTwo) {
    const TRunResult R = RunProgram(Filter, {"--label=a b"}, "a\n");
    EXPECT_EQ(R.ExitCode, 2);
    EXPECT_EQ(R.Out, "");
    EXPECT_NE(R.Err.find("--label"), std::string::npos) << R.Err;
}

// The hand-edited escape mode comes from the settings file in any letter
// case; anything else there is markup; --escape wins.
TEST(Filter, EscapeModeFromSettingsFile) {
    TTempDir Dir;
    const struct {
        const char* Line;
        std::vector<std::string> Args;
        const char* Row;
    } Rows[] = {
        {"maskierung=TEXT", {}, "  \\$x\\_1\\$ \\_\\\\\\hline"},
        {"maskierung = Percent", {}, "  $x_1$ _\\\\\\hline"},
        {"maskierung=kaputt", {}, "  $x_1$ \\_\\\\\\hline"},
        {"maskierung=text", {"--escape=percent"}, "  $x_1$ _\\\\\\hline"},
    };
    for (const auto& R : Rows) {
        Dir.Write("Quorvel.ini", std::string("[tabelle]\n") + R.Line + "\n");
        std::vector<std::string> Args = R.Args;
        Args.push_back("--settings=" + Dir.File("Quorvel.ini"));
        const TRunResult Run = RunProgram(Filter, Args, "$x_1$ _\n");
        EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
        EXPECT_NE(Run.Out.find(std::string("\n") + R.Row + "\n"), std::string::npos)
            << R.Line << ": " << Run.Out;
    }
}

// Sets an environment variable for a test's lifetime.
class TEnvGuard {
public:
    TEnvGuard(const char* Name, const std::string& Value) : Name(Name) {
        if (const char* Old = std::getenv(Name))
            Saved = Old;
        ::setenv(Name, Value.c_str(), 1);
    }
    ~TEnvGuard() {
        if (Saved)
            ::setenv(Name, Saved->c_str(), 1);
        else
            ::unsetenv(Name);
    }

private:
    const char* Name;
    std::optional<std::string> Saved;
};

// --window-settings reads what the window reads: the per-user file here.
TEST(Filter, WindowSettingsFromThePerUserFile) {
    TTempDir Dir;
    ASSERT_EQ(::mkdir(Dir.File("quorvel").c_str(), 0700), 0);
    Dir.Write("quorvel/Quorvel.ini", "[tabelle]\ninhalt=0\nmaskierung=text\n");
    const TEnvGuard Config("XDG_CONFIG_HOME", Dir.Path());
    const TRunResult R = RunProgram(Filter, {"--window-settings", "--placement=left"}, "a\tb_\n");
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, "\\begin{tabular}[h]{l|l}\n  a & b\\_\\\\\\hline\n\\end{tabular}\n");

    EXPECT_EQ(RunProgram(Filter, {"--window-settings", "--settings=x"}, "").ExitCode, 2);
}

// A FIFO as the settings file blocked the filter until something wrote
// into it; now it is refused at once, and --window-settings warns and
// takes the defaults, as the window does.
TEST(Filter, SettingsFifoRefusedAtOnce) {
    TTempDir Dir;
    ASSERT_EQ(::mkdir(Dir.File("quorvel").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(Dir.File("quorvel/Quorvel.ini").c_str(), 0600), 0);
    const std::string Fifo = Dir.File("quorvel/Quorvel.ini");
    TRunResult R = RunProgram(Filter, {"--settings=" + Fifo}, "a\tb\n");
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Err,
              "quorvel-convert: cannot read settings file '" + Fifo + "': not a regular file\n");

    const TEnvGuard Config("XDG_CONFIG_HOME", Dir.Path());
    R = RunProgram(Filter, {"--window-settings"}, "a\tb\n");
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Out, "\\begin{center}\n\\begin{tabular}[h]{c|c}\n  a & b\\\\\\hline\n"
                     "\\end{tabular}\n\\end{center}\n");
    EXPECT_EQ(R.Err, "quorvel-convert: cannot read settings file '" + Fifo +
                         "': not a regular file; using the defaults\n");
}

TEST(Filter, HelpAndVersion) {
    TRunResult R = RunProgram(Filter, {"--help"}, "");
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Out.rfind("Usage: quorvel-convert [OPTION]... [FILE]", 0), 0u);
    R = RunProgram(Filter, {"--version"}, "");
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Out, "quorvel-convert (Quorvel) " QUORVEL_VERSION "\n");
}

} // namespace

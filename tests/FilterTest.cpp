// The filter as a process: the same tables as through the library, its
// options, and its exit codes and messages for bad input and failed writes.
#include "ConversionCases.h"
#include "ProcessRunner.h"
#include "conversion/TabularGenerator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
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

TEST_P(FilterCase, GivesExactBytes) {
    const TCase& C = GetParam();
    const TRunResult R = RunProgram(Filter, *C.FilterArgs, C.Text);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Joined(C.Expected));
    EXPECT_EQ(R.Err, "");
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
    {"UnknownShortOption", {"-x"}, 2, "'-x'"},
    {"MissingValue", {"--caption"}, 2, "'--caption' needs a value"},
    {"TwoFiles", {"a", "b"}, 2, "more than one input file"},
    {"MissingFile",
     {"/nonexistent/cells.txt"},
     1,
     "cannot open '/nonexistent/cells.txt': No such file or directory"},
    {"DirectoryAsFile", {"/"}, 1, "cannot read '/': Is a directory"},
    {"MissingSettings", {"--settings=/nonexistent/Quorvel.ini"}, 1, "/nonexistent/Quorvel.ini"},
    {"SettingsIsDirectory", {"--settings=/"}, 1, "cannot read settings file '/': Is a directory"},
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

    R = RunProgram(Filter, {}, Worked, TStdout::ClosedPipe);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_NE(R.Err.find("Broken pipe"), std::string::npos) << R.Err;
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

TEST(Filter, BinaryInputPassesByteForByte) {
    const std::string Input("\0\xFF\xFE\t\xC3(\r\n", 8);
    const TRunResult R = RunProgram(Filter, {"--rules="}, Input);
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Out, "\\begin{center}\n\\begin{tabular}[h]{cc}\n" +
                         std::string("  \0\xFF\xFE & \xC3(\\\\\n", 13) +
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

// The hand-edited escape mode comes from the settings file in any letter
// case; anything else there is markup; --escape wins.
TEST(Filter, EscapeModeFromSettingsFile) {
    TTempDir Dir;
    const struct {
        const char* Line;
        std::vector<std::string> Args;
        const char* Row;
    } Rows[] = {
        {"maskierung=TEXT", {}, "  \\$\\_\\$ \\_\\\\\\hline"},
        {"maskierung = Percent", {}, "  $_$ _\\\\\\hline"},
        {"maskierung=kaputt", {}, "  $_$ \\_\\\\\\hline"},
        {"maskierung=text", {"--escape=percent"}, "  $_$ _\\\\\\hline"},
    };
    for (const auto& R : Rows) {
        Dir.Write("Quorvel.ini", std::string("[tabelle]\n") + R.Line + "\n");
        std::vector<std::string> Args = R.Args;
        Args.push_back("--settings=" + Dir.File("Quorvel.ini"));
        const TRunResult Run = RunProgram(Filter, Args, "$_$ _\n");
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

TEST(Filter, HelpAndVersion) {
    TRunResult R = RunProgram(Filter, {"--help"}, "");
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Out.rfind("Usage: quorvel-convert [OPTION]... [FILE]", 0), 0u);
    R = RunProgram(Filter, {"--version"}, "");
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Out, "quorvel-convert (Quorvel) " QUORVEL_VERSION "\n");
}

} // namespace

// The filter's command line, parsed in this process: what each option sets,
// what is refused and why, and a help text that names every option.
#include "cli/CommandLine.h"
#include "settings/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a C-style argv from the by-value Args, so the char pointers stay valid through the call;
// the program name goes first and a null ends the array, as main receives them.
TCommandLine Parse(std::vector<std::string> Args) {
    Args.insert(Args.begin(), ProgramName);
    std::vector<char*> Argv;
    for (std::string& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(Args.size()), Argv.data());
}

// Options stands for what a settings file gave; the command line is applied on top of it.
TTableOptions Applied(const TCommandLine& Line, TTableOptions Options = {}) {
    ApplyCommandLine(Line, Options);
    return Options;
}

struct TParseCase {
    const char* Name;
    std::vector<std::string> Args;
    // Turns fresh defaults into the options that the arguments should yield.
    void (*Change)(TTableOptions&);
};

const TParseCase ParseCases[] = {
    {"Nothing", {}, [](TTableOptions&) {}},
    {"Alignments",
     {"--content=left", "--placement=right"},
     [](TTableOptions& O) {
         O.ColumnAlignment = aiLeft;
         O.TableAlignment = aiRight;
     }},
    {"LastOfARepeatedOptionWins",
     {"--content=left", "--content=right"},
     [](TTableOptions& O) { O.ColumnAlignment = aiRight; }},
    {"RulesExactlyTheseAndRepeatsHarmless",
     {"--rules=rows,left,rows"},
     [](TTableOptions& O) {
         // --rules sets every rule: the default inner and header rules go off, rows and left go
         // on, and the repeated rows changes nothing.
         O.InnerColumnRules = O.HeaderRule = false;
         O.InnerRowRules = O.LeftRule = true;
     }},
    {"NoRules", {"--rules="}, [](TTableOptions& O) { O.InnerColumnRules = O.HeaderRule = false; }},
    {"Escape", {"--escape=percent"}, [](TTableOptions& O) { O.Escape = emPercent; }},
    {"CaptionAboveTurnsTheCaptionOn",
     {"--caption-above", "--caption=a % b"},
     [](TTableOptions& O) {
         // --caption-above sets the placement and --caption the text, kept as typed with its %.
         O.CaptionEnabled = true;
         O.CaptionText = "a % b";
         O.CaptionPlacement = cpAbove;
     }},
    {"EmptyCaptionStillACaption",
     {"--caption="},
     [](TTableOptions& O) { O.CaptionEnabled = true; }},
};

// Lets gtest print a failing case by its name.
void PrintTo(const TParseCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class CommandLineOptions : public testing::TestWithParam<TParseCase> {};

TEST_P(CommandLineOptions, SetWhatTheySay) {
    const TParseCase& C = GetParam();
    const TCommandLine Line = Parse(C.Args);
    ASSERT_EQ(Line.Action, TCommandLine::caConvert) << Line.Error;
    TTableOptions Expected;
    C.Change(Expected);
    const TTableOptions Got = Applied(Line);
    // Only rows with a Get are compared here; text options have none, so the caption's text is
    // checked after the loop.
    for (const Settings::TOption& O : Settings::Options) {
        if (O.Get) {
            EXPECT_EQ(O.Get(Got), O.Get(Expected)) << O.Flag;
        }
    }
    EXPECT_EQ(Got.CaptionEnabled, Expected.CaptionEnabled);
    EXPECT_EQ(Got.CaptionText, Expected.CaptionText);
}

// Each case's Name becomes its test name, so names must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Parse, CommandLineOptions, testing::ValuesIn(ParseCases),
                         [](const testing::TestParamInfo<TParseCase>& I) { return I.param.Name; });

// The filter's own options, which TTableOptions does not hold, land in TCommandLine's fields.
TEST(CommandLine, OwnOptionsAndFile) {
    TCommandLine Line = Parse({"--from=html", "--crlf", "--settings=s.ini", "cells.html"});
    ASSERT_EQ(Line.Action, TCommandLine::caConvert) << Line.Error;
    EXPECT_EQ(Line.From, ifHtml);
    EXPECT_TRUE(Line.CrLf);
    EXPECT_EQ(Line.SettingsFile, "s.ini");
    EXPECT_EQ(Line.InputFile, "cells.html");

    // With no input file the input is "-", read as plain text.
    Line = Parse({"--window-settings"});
    EXPECT_TRUE(Line.WindowSettings);
    EXPECT_EQ(Line.InputFile, "-");
    EXPECT_EQ(Line.From, ifText);

    // Options on the command line win over what a settings file gave.
    TTableOptions FromFile;
    FromFile.LeftRule = true;
    FromFile.ColumnAlignment = aiRight;
    // LeftRule comes from the file untouched; only the content option given overrides.
    const TTableOptions Got = Applied(Parse({"--content=left"}), FromFile);
    EXPECT_TRUE(Got.LeftRule);
    EXPECT_EQ(Got.ColumnAlignment, aiLeft);

    // --delimiter alone selects CSV input; --from=csv without it leaves the delimiter 0.
    Line = Parse({"--delimiter=tab", "-o", "t.tex"});
    EXPECT_EQ(Line.From, ifCsv);
    EXPECT_EQ(Line.Delimiter, '\t');
    EXPECT_EQ(Line.OutputFile, "t.tex");
    Line = Parse({"--from=csv", "--output=-"});
    EXPECT_EQ(Line.From, ifCsv);
    EXPECT_EQ(Line.Delimiter, 0);
    EXPECT_EQ(Line.OutputFile, "-");

    // No -T gives 0 threads; 64 is the largest accepted, as the TooManyThreads refusal shows.
    EXPECT_EQ(Parse({}).Threads, 0u);
    EXPECT_EQ(Parse({"-T4"}).Threads, 4u);
    EXPECT_EQ(Parse({"--threads=64"}).Threads, 64u);

    EXPECT_EQ(Parse({"--help"}).Action, TCommandLine::caHelp);
    // A help request wins over an unknown option given with it.
    EXPECT_EQ(Parse({"-h", "--bogus"}).Action, TCommandLine::caHelp);
    EXPECT_EQ(Parse({"--version"}).Action, TCommandLine::caVersion);
}

struct TRefusal {
    const char* Name;
    std::vector<std::string> Args;
    // Only a part of the message, which Line.Error must contain somewhere.
    const char* Error;
};

const TRefusal Refusals[] = {
    {"BadChoice",
     {"--content=middle"},
     "invalid value 'middle' for --content (expected left, "
     "center, right, sheet)"},
    {"ChoicesAreCaseSensitive", {"--escape=Markup"}, "invalid value 'Markup' for --escape"},
    {"UnknownRule", {"--rules=left,diagonal"}, "unknown rule 'diagonal' in --rules"},
    {"EmptyRuleName", {"--rules=,left"}, "unknown rule '' in --rules"},
    {"BadFrom", {"--from=xml"}, "invalid value 'xml' for --from (expected text, html or csv)"},
    // As GNU tools word them.
    {"UnknownLong", {"--colour"}, "unrecognized option '--colour'"},
    {"UnknownLongWithValue", {"--colour=red"}, "unrecognized option '--colour'"},
    {"UnknownShort", {"-x"}, "invalid option -- 'x'"},
    {"ValueForASwitch", {"--help=x"}, "option '--help' doesn't allow an argument"},
    {"ValueForAnAbbreviatedSwitch", {"--cr=x"}, "option '--crlf' doesn't allow an argument"},
    {"Ambiguous",
     {"--caption-"},
     "option '--caption-' is ambiguous; possibilities: '--caption-above' '--caption-from-html'"},
    {"MissingValue", {"--caption"}, "option '--caption' requires an argument"},
    {"MissingShortValue", {"-o"}, "option requires an argument -- 'o'"},
    {"LongDelimiter", {"--delimiter=;;"}, "invalid value ';;' for --delimiter"},
    {"QuoteAsDelimiter", {"--delimiter=\""}, "invalid value '\"' for --delimiter"},
    {"DelimiterForHtml", {"--from=html", "--delimiter=;"}, "--delimiter is for --from=csv only"},
    {"TwoFiles", {"a", "b"}, "more than one input file ('b')"},
    {"TwoSettings", {"--settings=a", "--window-settings"}, "exclude each other"},
    // A label stands in \label{} and \ref{}: a brace or a space would break them.
    {"LabelWithSpace",
     {"--label=tab 1"},
     "invalid value 'tab 1' for --label (letters, digits and :-_. only)"},
    {"LabelWithBrace", {"--label=a}b"}, "invalid value 'a}b' for --label"},
    {"LabelOutsideAscii", {"--label=tab:\xC3\xA4"}, "for --label"},
    {"BadStyle",
     {"--style=fancy"},
     "invalid value 'fancy' for --style (expected classic, booktabs)"},
    {"ThreadsNotANumber", {"--threads=all"}, "invalid value 'all' for --threads"},
    {"ThreadsNegative", {"-T", "-1"}, "invalid value '-1' for --threads"},
    {"TooManyThreads",
     {"-T65"},
     "invalid value '65' for --threads (expected a number from 0 to 64)"},
};

void PrintTo(const TRefusal& C, std::ostream* Out) {
    *Out << C.Name;
}

class CommandLineRefusals : public testing::TestWithParam<TRefusal> {};

TEST_P(CommandLineRefusals, SayWhy) {
    const TCommandLine Line = Parse(GetParam().Args);
    EXPECT_EQ(Line.Action, TCommandLine::caUsageError);
    // A substring match, so a case checks only the words that explain the refusal.
    EXPECT_NE(Line.Error.find(GetParam().Error), std::string::npos) << Line.Error;
}

INSTANTIATE_TEST_SUITE_P(Parse, CommandLineRefusals, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<TRefusal>& I) { return I.param.Name; });

// A new row of the option table shows in --help without more code.
TEST(CommandLine, HelpNamesEveryOptionWithinEightyColumns) {
    // The help's option lines come from Settings::Options, so every row must appear in it.
    const std::string Help = HelpText();
    for (const Settings::TOption& O : Settings::Options) {
        // Rules appear bare, inside the --rules list; every other option appears as --Flag.
        const std::string Name = O.Kind == Settings::okRule ? O.Flag : std::string("--") + O.Flag;
        EXPECT_NE(Help.find(Name), std::string::npos) << Name;
    }
    // Defaults and value names show too: the rules on by default, and each choice's names joined
    // by |.
    EXPECT_NE(Help.find("(default inner,header)"), std::string::npos);
    EXPECT_NE(Help.find("--content=left|center|right"), std::string::npos);
    std::size_t Start = 0;
    // Measures each line up to its newline; at most 79 characters keeps it within 80 columns, and
    // a last line without a newline is not measured.
    for (std::size_t End; (End = Help.find('\n', Start)) != std::string::npos; Start = End + 1)
        EXPECT_LE(End - Start, 79u) << Help.substr(Start, End - Start);
}

} // namespace

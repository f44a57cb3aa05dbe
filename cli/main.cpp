// quorvel-convert: the window's conversion as a filter. Reads the cells from a
// file or standard input twice, to measure the table and then to write it,
// and writes the LaTeX lines to standard output as they are made, so memory
// stays flat whatever the size of the table. Warnings about the LaTeX go to
// standard error after it.

#include "CommandLine.h"
#include "Streams.h"
#include "conversion/Grid.h"
#include "conversion/TabularFrame.h"
#include "conversion/TabularGenerator.h"
#include "conversion/TextDecoding.h"
#include "html/HtmlDecoding.h"
#include "html/HtmlTable.h"
#include "platform/ProfileFile.h"
#include "settings/StoredOptions.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TTableOptions OptionsOf(const TCommandLine& Line) {
    TTableOptions Options;
    if (Line.SettingsFile) {
        const std::string& File = *Line.SettingsFile;
        if (const int Problem = ProfileFileProblem(File))
            throw TFailure(std::string(Problem == EISDIR ? "cannot read" : "cannot open") +
                           " settings file '" + File + "': " + std::strerror(Problem));
        ReadStoredOptions(TIniFile(File), Options);
    }
    if (Line.WindowSettings)
        ReadStoredOptions(TIniFile(WindowSettingsLocation()), Options); // missing: defaults
    ApplyCommandLine(Line, Options);
    return Options;
}

int PrintAndExit(const std::string& Text) {
    std::fputs(Text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : ExitFailure;
}

// What the LaTeX holds that pdflatex will not typeset, and a table too long
// for a page that --long=no keeps a tabular, each said once; the
// conversion stands.
void Warn(const TConversionReport& Report, const TTableOptions& Options) {
    const TUntypeset& Unset = Report.Untypeset;
    const std::vector<char32_t>& Listed = Unset.Characters();
    if (!Listed.empty()) {
        std::string Line = "pdflatex cannot typeset ";
        if (Unset.HasMore())
            Line += "more than ";
        Line += std::to_string(Listed.size()) +
                (Listed.size() == 1 ? " character" : " characters") + " as written: ";
        for (std::size_t I = 0; I < Listed.size(); ++I)
            Line += (I == 0 ? "" : ", ") + NamedCharacter(Listed[I]);
        if (Unset.HasMore())
            Line += ", ...";
        Line += "; LuaLaTeX or XeLaTeX can";
        if (Unset.HasInvalid())
            Line += "; the input also holds bytes that are not UTF-8";
        std::fprintf(stderr, "%s: %s\n", ProgramName, Line.c_str());
    } else if (Unset.HasInvalid()) {
        std::fprintf(stderr, "%s: the input holds bytes that are not UTF-8\n", ProgramName);
    }
    if (Options.LongTable == ltNo && LongerThanPage(Report.Rows))
        std::fprintf(stderr,
                     "%s: the table (%zu rows) is longer than a page; --long=auto breaks it "
                     "across pages\n",
                     ProgramName, Report.Rows);
}

void Convert(const TCommandLine& Line) {
    const TTableOptions Options = OptionsOf(Line);
    TInput Input(Line.InputFile);
    TOutput Output(STDOUT_FILENO, Line.CrLf ? "\r\n" : "\n");
    const TLineSink ToOutput = [&Output](std::string_view L) { Output.Add(L); };
    TConversionReport Report;
    if (Line.From == ifHtml) {
        // Read whole, since the table's width is known only at its end.
        TGrid Grid;
        std::string Why, Decoded;
        if (!ReadHtmlTable(HtmlInUtf8(Input.Whole(), Decoded), Grid, Why))
            throw TFailure("no single table in the HTML of " + Input.Name() + ": " + Why);
        Report = ConvertGrid(Grid, Options, ToOutput);
    } else {
        // Measured on the first reading, written on the second.
        TTextInput Text(Input, Options.Escape == emMarkup);
        const TTextSize Size = Text.Size();
        TTabularWriter Writer(Options, Size, ToOutput);
        Text.Replay([&Writer](std::string_view Block) { Writer.Feed(Block); });
        Writer.Finish();
        Report = Writer.Report();
    }
    Output.Flush();
    Warn(Report, Options);
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe must be reported as a failed write, not end us silently.
    std::signal(SIGPIPE, SIG_IGN);

    const TCommandLine Line = ParseCommandLine(argc, argv);
    switch (Line.Action) {
    case TCommandLine::caUsageError:
        std::fprintf(stderr, "%s: %s; try '%s --help'\n", ProgramName, Line.Error.c_str(),
                     ProgramName);
        return ExitUsage;
    case TCommandLine::caHelp:
        return PrintAndExit(HelpText());
    case TCommandLine::caVersion:
        return PrintAndExit(std::string(ProgramName) + " (Quorvel) " + QUORVEL_VERSION + "\n");
    case TCommandLine::caConvert:
        break;
    }
    try {
        Convert(Line);
    } catch (const TFailure& Failure) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, Failure.what());
        return ExitFailure;
    }
    return 0;
}

// quorvel-convert: the window's conversion as a filter. Reads the cells from a
// file or standard input in blocks, writes the LaTeX lines to standard output
// as they are made, so memory stays flat whatever the size of the table.

#include "CommandLine.h"
#include "Streams.h"
#include "conversion/Grid.h"
#include "conversion/TabularGenerator.h"
#include "html/HtmlTable.h"
#include "platform/ProfileFile.h"
#include "settings/StoredOptions.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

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

void Convert(const TCommandLine& Line) {
    const TTableOptions Options = OptionsOf(Line);
    TInput Input(Line.InputFile);
    TOutput Output(STDOUT_FILENO, Line.CrLf ? "\r\n" : "\n");
    const TLineSink ToOutput = [&Output](std::string_view L) { Output.Add(L); };
    if (Line.From == ifHtml) {
        // Read whole, since the table's width is known only at its end.
        TGrid Grid;
        std::string Why;
        if (!ReadHtmlTable(Input.Whole(), Grid, Why))
            throw TFailure("no single table in the HTML of " + Input.Name() + ": " + Why);
        ConvertGrid(Grid, Options, ToOutput);
    } else {
        ConvertTable(Input.Whole(), Options, ToOutput);
    }
    Output.Flush();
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

// The filter's command line: the options of the option table, the filter's
// own (input format, CSV's delimiter, output file, settings file, line
// ends, threads), help and version, and the bash completion of them all. Parsed in
// the process and without side effects, so that a test needs no child.
#pragma once

#include "conversion/TableOptions.h"
#include "settings/Options.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* ProgramName = "quorvel-convert";
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;
inline constexpr unsigned MaxThreads = 64; // that --threads takes

enum TInputFormat { ifText, ifHtml, ifCsv };

// One option of the table as given: its int value, or its text.
struct TGivenOption {
    const Settings::TOption* Option;
    int Value = 0;
    std::string Text;
};

struct TCommandLine {
    enum TAction { caConvert, caHelp, caVersion, caUsageError };
    TAction Action = caConvert;
    std::string Error; // caUsageError: what was wrong, without the program's name

    std::vector<TGivenOption> Given;                            // in the order given
    std::optional<std::vector<const Settings::TOption*>> Rules; // the rules that are on
    std::optional<std::string> SettingsFile;
    bool WindowSettings = false;
    bool CrLf = false;
    TInputFormat From = ifText;
    char Delimiter = 0;   // CSV's; 0: detected
    unsigned Threads = 0; // for text and CSV; 0: one per processor, up to a few
    std::string InputFile = "-";
    std::string OutputFile = "-";
};

TCommandLine ParseCommandLine(int argc, char* const* argv);

// What the command line says, over Options (the defaults, or the settings
// file's).
void ApplyCommandLine(const TCommandLine& Line, TTableOptions& Options);

std::string HelpText();

// A bash completion script for the filter, offering every option that
// --help names and the values of each.
std::string BashCompletion();

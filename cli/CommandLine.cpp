#include "CommandLine.h"

#include <getopt.h>
#include <string_view>

namespace {

using Settings::TOption;

// getopt_long's codes: the filter's own options, then one per row of the
// option table from TableCode on.
enum TOwnCode {
    ocRules = 256,
    ocFrom,
    ocSettings,
    ocWindowSettings,
    ocCrLf,
    ocVersion,
    ocHelp = 'h',
};
constexpr int TableCode = 1024;

constexpr std::size_t HelpIndent = 33;
constexpr std::size_t HelpWidth = 79;

bool IsRule(const TOption& O) {
    return O.Kind == Settings::okRule;
}

// The names of the values, joined by Separator; only those that On has on
// for rules where On is given.
std::string RuleNames(const char* Separator, const TTableOptions* On = nullptr) {
    std::string Names;
    for (const TOption& O : Settings::Options)
        if (IsRule(O) && (!On || O.Get(*On)))
            Names += (Names.empty() ? "" : Separator) + std::string(O.Flag);
    return Names;
}

std::string ValueNames(const TOption& O, const char* Separator) {
    std::string Names;
    for (const Settings::TValueName& N : O)
        Names += (Names.empty() ? "" : Separator) + std::string(N.Name);
    return Names;
}

std::vector<option> LongOptions() {
    std::vector<option> Long = {
        {"from", required_argument, nullptr, ocFrom},
        {Settings::RulesFlag, required_argument, nullptr, ocRules},
        {"settings", required_argument, nullptr, ocSettings},
        {"window-settings", no_argument, nullptr, ocWindowSettings},
        {"crlf", no_argument, nullptr, ocCrLf},
        {"help", no_argument, nullptr, ocHelp},
        {"version", no_argument, nullptr, ocVersion},
    };
    for (std::size_t I = 0; I < std::size(Settings::Options); ++I) {
        const TOption& O = Settings::Options[I];
        if (!IsRule(O))
            Long.push_back({O.Flag, O.Kind == Settings::okSwitch ? no_argument : required_argument,
                            nullptr, TableCode + static_cast<int>(I)});
    }
    Long.push_back({nullptr, 0, nullptr, 0});
    return Long;
}

// "exactly these rules on" as a list of rows; an unknown name is an error.
bool ParseRules(std::string_view List, std::vector<const TOption*>& On, std::string& Error) {
    On.clear();
    while (!List.empty()) {
        const std::size_t Comma = List.find(',');
        const std::string_view Name = List.substr(0, Comma);
        List = Comma == std::string_view::npos ? std::string_view() : List.substr(Comma + 1);
        const TOption* Found = nullptr;
        for (const TOption& O : Settings::Options)
            if (IsRule(O) && Name == O.Flag)
                Found = &O;
        if (!Found) {
            Error = "unknown rule '" + std::string(Name) + "' in --" + Settings::RulesFlag +
                    " (expected " + RuleNames(", ") + ")";
            return false;
        }
        On.push_back(Found);
    }
    return true;
}

bool ParseTableOption(const TOption& O, const char* Value, TCommandLine& Line) {
    TGivenOption Given{&O, 0, {}};
    switch (O.Kind) {
    case Settings::okChoice: {
        const Settings::TValueName* Found = nullptr;
        for (const Settings::TValueName& N : O)
            if (std::string_view(Value) == N.Name)
                Found = &N;
        if (!Found) {
            Line.Error = std::string("invalid value '") + Value + "' for --" + O.Flag +
                         " (expected " + ValueNames(O, ", ") + ")";
            return false;
        }
        Given.Value = Found->Value;
        break;
    }
    case Settings::okText:
        Given.Text = Value;
        break;
    case Settings::okSwitch:
        Given.Value = O.On;
        break;
    case Settings::okRule:
        break;
    }
    Line.Given.push_back(std::move(Given));
    return true;
}

// One entry of --help: the syntax, then the text wrapped in its column.
void AddHelp(std::string& Out, const std::string& Syntax, std::string_view Text) {
    std::string Row = "  " + Syntax;
    if (Row.size() + 2 > HelpIndent) {
        Out += Row + "\n";
        Row.clear();
    }
    Row.resize(HelpIndent, ' ');
    bool First = true;
    while (!Text.empty()) {
        const std::size_t Space = Text.find(' ');
        const std::string_view Word = Text.substr(0, Space);
        Text = Space == std::string_view::npos ? std::string_view() : Text.substr(Space + 1);
        if (!First && Row.size() + 1 + Word.size() > HelpWidth) {
            Out += Row + "\n";
            Row.assign(HelpIndent, ' ');
            First = true;
        }
        if (!First)
            Row += ' ';
        Row += Word;
        First = false;
    }
    Out += Row + "\n";
}

} // namespace

TCommandLine ParseCommandLine(int argc, char* const* argv) {
    TCommandLine Line;
    const auto Usage = [&Line](std::string Error) {
        Line.Action = TCommandLine::caUsageError;
        Line.Error = std::move(Error);
        return Line;
    };
    const std::vector<option> Long = LongOptions();
    optind = 0; // starts getopt afresh, also when called more than once
    opterr = 0;
    int Code;
    while ((Code = getopt_long(argc, argv, ":h", Long.data(), nullptr)) != -1) {
        const std::string Given = argv[optind - 1];
        if (Code >= TableCode) {
            if (!ParseTableOption(Settings::Options[Code - TableCode], optarg, Line))
                return Usage(Line.Error);
            continue;
        }
        switch (Code) {
        case ocFrom:
            if (std::string_view(optarg) != "text" && std::string_view(optarg) != "html")
                return Usage(std::string("invalid value '") + optarg +
                             "' for --from (expected text or html)");
            Line.From = std::string_view(optarg) == "html" ? ifHtml : ifText;
            break;
        case ocRules: {
            std::vector<const TOption*> On;
            std::string Error;
            if (!ParseRules(optarg, On, Error))
                return Usage(Error);
            Line.Rules = std::move(On);
            break;
        }
        case ocSettings:
            Line.SettingsFile = optarg;
            break;
        case ocWindowSettings:
            Line.WindowSettings = true;
            break;
        case ocCrLf:
            Line.CrLf = true;
            break;
        case ocHelp:
            Line.Action = TCommandLine::caHelp;
            return Line;
        case ocVersion:
            Line.Action = TCommandLine::caVersion;
            return Line;
        case ':':
            return Usage("option '" + Given + "' needs a value");
        default:
            if (Given.rfind("--", 0) == 0 && Given.find('=') != std::string::npos && optopt != 0)
                return Usage("option '" + Given.substr(0, Given.find('=')) + "' takes no value");
            if (optopt != 0 && optopt < 256)
                return Usage(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            return Usage("unknown option '" + Given + "'");
        }
    }
    if (Line.SettingsFile && Line.WindowSettings)
        return Usage("--settings and --window-settings exclude each other");
    if (argc - optind > 1)
        return Usage(std::string("more than one input file ('") + argv[optind + 1] + "')");
    if (argc - optind == 1)
        Line.InputFile = argv[optind];
    return Line;
}

void ApplyCommandLine(const TCommandLine& Line, TTableOptions& Options) {
    if (Line.Rules) {
        for (const TOption& O : Settings::Options)
            if (IsRule(O))
                O.Set(Options, false);
        for (const TOption* O : *Line.Rules)
            O->Set(Options, true);
    }
    for (const TGivenOption& G : Line.Given) {
        const TOption& O = *G.Option;
        if (O.Kind == Settings::okText) {
            Options.*O.Text = G.Text;
            Options.*O.Enables = true;
        } else {
            O.Set(Options, G.Value);
        }
    }
}

std::string HelpText() {
    const TTableOptions Defaults;
    std::string Help =
        "Usage: quorvel-convert [OPTION]... [FILE]\n"
        "Convert spreadsheet cells (TAB between cells, a line break after each row)\n"
        "into the lines of a LaTeX tabular.\n"
        "\n"
        "With no FILE, or when FILE is -, read standard input, which is kept in an\n"
        "unnamed file in $TMPDIR (or /tmp) while the table is measured. Text in UTF-16\n"
        "(with a byte order mark, or as LibreOffice's text/plain clipboard target\n"
        "holds it) is read as its UTF-8. Characters that pdflatex cannot typeset, and\n"
        "a table longer than a page with --long=no, are reported on standard error.\n"
        "\n";
    AddHelp(Help, "--from=text|html",
            "text: cells as TAB-separated lines (default); html: one table in HTML (UTF-8 where "
            "neither a byte order mark nor a <meta> charset says otherwise), as "
            "the clipboard's HTML holds it, with its merged cells, bold, italic, underline and "
            "line breaks");
    bool RulesDone = false;
    for (const TOption& O : Settings::Options) {
        switch (O.Kind) {
        case Settings::okChoice: {
            std::string Default;
            for (const Settings::TValueName& N : O)
                if (N.Value == O.Get(Defaults))
                    Default = N.Name;
            AddHelp(Help, std::string("--") + O.Flag + "=" + ValueNames(O, "|"),
                    std::string(O.Help) + " (default " + Default + ")");
            break;
        }
        case Settings::okRule:
            if (!RulesDone)
                AddHelp(Help, std::string("--") + Settings::RulesFlag + "=LIST",
                        std::string(Settings::RulesHelp) + " " + RuleNames(",") + "; --" +
                            Settings::RulesFlag + "= for none (default " +
                            RuleNames(",", &Defaults) + ")");
            RulesDone = true;
            break;
        case Settings::okText:
            AddHelp(Help, std::string("--") + O.Flag + "=TEXT", O.Help);
            break;
        case Settings::okSwitch:
            AddHelp(Help, std::string("--") + O.Flag, O.Help);
            break;
        }
    }
    AddHelp(Help, "--settings=FILE",
            "take the options that the window keeps from FILE, its settings file; options on the "
            "command line win");
    AddHelp(Help, "--window-settings",
            "the same from the window's own settings, as it reads them: "
            "~/.config/quorvel/Quorvel.ini where that exists, else the file beside the programs");
    AddHelp(Help, "--crlf", "end every output line with CR LF (default LF)");
    AddHelp(Help, "-h, --help", "display this help and exit");
    AddHelp(Help, "    --version", "output version information and exit");
    Help += "\n"
            "Exit status: 0 on success, 1 when a file cannot be read or kept, the HTML\n"
            "holds no single table or the output cannot be written, 2 for a bad option.\n";
    return Help;
}

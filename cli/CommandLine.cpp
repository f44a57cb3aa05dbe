/*
 * Parses quorvel-convert's command line with getopt_long into a TCommandLine, and writes its
 * --help text and a bash completion script, all from two tables: OwnOptions for the filter's own
 * flags and Settings::Options for the options the window keeps. LongOptions and ShortFlags build
 * getopt_long's tables from them. A table row is coded TableCode plus its index, so a returned
 * code leads back to its row. ParseCommandLine only records what was given; ApplyCommandLine later
 * writes it into a TTableOptions. Errors are worded as GNU tools word them, and the first one ends
 * parsing.
 */
#include "CommandLine.h"

#include <getopt.h>
#include <string_view>

namespace {

using Settings::TOption;

// getopt_long's codes: the filter's own options, then one per row of the
// option table from TableCode on.
enum TOwnCode {
    // Codes from 256 up cannot clash with a character that getopt_long returns for a short flag.
    ocRules = 256,
    ocFrom,
    ocDelimiter,
    ocSettings,
    ocWindowSettings,
    ocCrLf,
    ocVersion,
    // Codes that are letters double as short flags (see HasShortFlag), so only -h, -o and -T
    // exist; the other own options are long only.
    ocHelp = 'h',
    ocOutput = 'o',
    ocThreads = 'T',
};
constexpr int TableCode = 1024;

// The filter's own options beside the option table's rows: their flag,
// their syntax and text in --help, and for completion what value they
// take: words, a FILE, or (nullptr) anything.
struct TOwnOption {
    const char* Flag;
    int Code;
    // This value also decides the ':' after a short flag and the '=' offered by completion.
    int Argument; // getopt_long's
    const char* Syntax;
    const char* Help;
    const char* Values = nullptr;
    // Where this is true, the entry comes ahead of the table's options in --help; the others
    // follow them.
    bool BeforeTable = false; // in --help
};

// Their order is the order of --help within each group, of the long option table, and of the flags
// offered by completion.
const TOwnOption OwnOptions[] = {
    {"from", ocFrom, required_argument, "--from=text|html|csv",
     "text: cells as TAB-separated lines (default); html: one table in HTML (UTF-8 where "
     "neither a byte order mark nor a <meta> charset says otherwise), as the clipboard's HTML "
     "holds it, with its merged cells, bold, italic, underline and line breaks; "
     "csv: comma-separated values, whose quoted fields may hold the delimiter, doubled quotes "
     "and line breaks",
     "text html csv", true},
    {"delimiter", ocDelimiter, required_argument, "--delimiter=C",
     "CSV's delimiter, one character or tab; implies --from=csv (default: of , ; TAB | the one "
     "that splits the first lines alike)",
     ", ; tab |", true},
    {"output", ocOutput, required_argument, "-o, --output=FILE",
     "write to FILE, which is replaced only once the whole conversion has succeeded (default "
     "standard output)",
     "FILE", true},
    {"settings", ocSettings, required_argument, "--settings=FILE",
     "take the options that the window keeps from FILE, its settings file; options on the "
     "command line win",
     "FILE"},
    {"window-settings", ocWindowSettings, no_argument, "--window-settings",
     "the same from the window's own settings, as it reads them: "
     "~/.config/quorvel/Quorvel.ini where that exists, else the file beside the programs"},
    {"crlf", ocCrLf, no_argument, "--crlf", "end every output line with CR LF (default LF)"},
    {"threads", ocThreads, required_argument, "-T, --threads=N",
     "convert text and CSV on N threads, which changes no byte of the output; 0 for one per "
     "processor up to 5, fewer for a small input (default 0)"},
    {"help", ocHelp, no_argument, "-h, --help", "display this help and exit"},
    {"version", ocVersion, no_argument, "    --version", "output version information and exit"},
};

// Own options whose code is a letter have that letter as a short flag.
bool HasShortFlag(const TOwnOption& O) {
    // Every letter code is below 128, and every named code is 256 or more.
    return O.Code < 128;
}

// getopt_long's string of short flags, ':' first so that a missing value
// is told from an unknown flag.
std::string ShortFlags() {
    // The result is ":o:T:h" from the table as it stands: output and threads take a value, help
    // does not. With the leading ':', getopt_long returns ':' for a missing value and '?' for an
    // unknown flag.
    std::string Flags = ":";
    for (const TOwnOption& O : OwnOptions)
        if (HasShortFlag(O)) {
            Flags += static_cast<char>(O.Code);
            if (O.Argument == required_argument)
                Flags += ':';
        }
    return Flags;
}

// The help text starts in column 33. Lines wrap so that none passes 79 characters, unless a single
// word is longer.
constexpr std::size_t HelpIndent = 33;
constexpr std::size_t HelpWidth = 79;

bool IsRule(const TOption& O) {
    return O.Kind == Settings::okRule;
}

// The names of the values, joined by Separator; only those that On has on
// for rules where On is given.
std::string RuleNames(const char* Separator, const TTableOptions* On = nullptr) {
    // With On null, every rule row is named. With On given, only the rules that On has on are
    // named, which is how --help shows the default list.
    std::string Names;
    for (const TOption& O : Settings::Options)
        if (IsRule(O) && (!On || O.Get(*On)))
            Names += (Names.empty() ? "" : Separator) + std::string(O.Flag);
    return Names;
}

// The names of a choice row's values in table order, joined by "|" in the --help syntax and by ",
// " in error messages.
std::string ValueNames(const TOption& O, const char* Separator) {
    std::string Names;
    for (const Settings::TValueName& N : O)
        Names += (Names.empty() ? "" : Separator) + std::string(N.Name);
    return Names;
}

// The order is --rules first, then the own options, then every row that is not a rule. Rule rows
// get no flag of their own and are set only through --rules. The all-zero entry ends the array as
// getopt_long requires. The caller must keep the vector alive while getopt_long runs.
std::vector<option> LongOptions() {
    std::vector<option> Long = {{Settings::RulesFlag, required_argument, nullptr, ocRules}};
    for (const TOwnOption& O : OwnOptions)
        Long.push_back({O.Flag, O.Argument, nullptr, O.Code});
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
    // An empty list ("--rules=") leaves On empty, which turns every rule off. A trailing comma is
    // accepted, because the loop ends when nothing follows it. A name given twice is pushed twice.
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

// Checks Value against the row's kind and appends the result to Line.Given. On failure it sets
// Line.Error, appends nothing and returns false. For a switch, Value is null and the row's On
// value is stored. Rule rows never reach here, because LongOptions gives them no flag.
bool ParseTableOption(const TOption& O, const char* Value, TCommandLine& Line) {
    TGivenOption Given{&O, 0, {}};
    switch (O.Kind) {
    case Settings::okChoice: {
        const Settings::TValueName* Found = nullptr;
        // The name must match exactly; case counts.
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
        // A text row without a Valid check accepts any text, including an empty one.
        if (O.Valid && !O.Valid(Value)) {
            Line.Error = std::string("invalid value '") + Value + "' for --" + O.Flag + " (" +
                         O.Allowed + ")";
            return false;
        }
        Given.Text = Value;
        break;
    case Settings::okSwitch:
        Given.Value = O.On;
        break;
    case Settings::okRule:
        break;
    }
    // Entries are kept in command-line order, so for an option given twice the later one is
    // applied last and wins.
    Line.Given.push_back(std::move(Given));
    return true;
}

// One entry of --help: the syntax, then the text wrapped in its column.
void AddHelp(std::string& Out, const std::string& Syntax, std::string_view Text) {
    // Where the syntax would leave fewer than two spaces before column 33, it gets a line of its
    // own and the text starts below it. For example, "  --settings=FILE" is 17 characters long, so
    // its text starts on the same line at column 33.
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
        // The first word of a line is always placed, even when it is longer than the width, so a
        // line is never left empty.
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

// What getopt_long refused in Given, a long option, as GNU tools word it.
std::string LongOptionError(const std::string& Given, const std::vector<option>& Long) {
    // Name is the text between "--" and any "=", so "--thr=4" gives "thr". Every long option that
    // begins with Name is a candidate, and an exact match stops the search as the only one.
    const std::size_t Equals = Given.find('=');
    // When there is no '=', npos as the count takes the rest of the word.
    const std::string Name = Given.substr(2, Equals == std::string::npos ? Equals : Equals - 2);
    std::vector<const option*> Matches;
    for (const option& O : Long)
        if (O.name && std::string_view(O.name).substr(0, Name.size()) == Name) {
            if (Name == O.name) {
                Matches.assign(1, &O);
                break;
            }
            Matches.push_back(&O);
        }
    if (Matches.empty())
        return "unrecognized option '" + Given.substr(0, Equals) + "'";
    if (Matches.size() > 1) {
        std::string Error = "option '" + Given.substr(0, Equals) + "' is ambiguous; possibilities:";
        for (const option* O : Matches)
            Error += std::string(" '--") + O->name + "'";
        return Error;
    }
    // With a single candidate left, the only refusal getopt_long can have made is a value given to
    // an option that takes none.
    return std::string("option '--") + Matches[0]->name + "' doesn't allow an argument";
}

} // namespace

// Returns at the first error with caUsageError, or at --help or --version, leaving everything
// after them unread. Usage records the error and returns a copy of Line.
TCommandLine ParseCommandLine(int argc, char* const* argv) {
    TCommandLine Line;
    const auto Usage = [&Line](std::string Error) {
        Line.Action = TCommandLine::caUsageError;
        Line.Error = std::move(Error);
        return Line;
    };
    const std::vector<option> Long = LongOptions();
    const std::string Short = ShortFlags();
    optind = 0; // starts getopt afresh, also when called more than once
    // With opterr at zero, getopt_long prints nothing, and the errors are worded below instead.
    opterr = 0;
    int Code;
    bool FromGiven = false;
    while ((Code = getopt_long(argc, argv, Short.c_str(), Long.data(), nullptr)) != -1) {
        // Given is used only in the error cases, to tell a long option from a short one by its
        // leading "--".
        const std::string Given = argv[optind - 1];
        // Code - TableCode is the row's index in Settings::Options.
        if (Code >= TableCode) {
            if (!ParseTableOption(Settings::Options[Code - TableCode], optarg, Line))
                return Usage(Line.Error);
            continue;
        }
        switch (Code) {
        case ocFrom: {
            const std::string_view Name = optarg;
            // Only these three exact words are accepted: no prefix and no other case.
            if (Name != "text" && Name != "html" && Name != "csv")
                return Usage(std::string("invalid value '") + optarg +
                             "' for --from (expected text, html or csv)");
            Line.From = Name == "html" ? ifHtml : Name == "csv" ? ifCsv : ifText;
            FromGiven = true;
            break;
        }
        case ocDelimiter: {
            const std::string_view Value = optarg;
            // A quote or a line break is refused because it would clash with CSV's quoting and
            // rows. Line.Delimiter stays 0 unless a delimiter is given, and an argv word cannot
            // hold a NUL byte, so 0 always means none was given.
            if (Value == "tab")
                Line.Delimiter = '\t';
            else if (Value.size() == 1 && Value != "\"" && Value != "\n" && Value != "\r")
                Line.Delimiter = Value[0];
            else
                return Usage(std::string("invalid value '") + optarg +
                             "' for --delimiter (expected one character, not a quote or a line "
                             "break, or tab)");
            break;
        }
        case ocOutput:
            Line.OutputFile = optarg;
            break;
        case ocThreads: {
            const std::string_view Value = optarg;
            unsigned N = 0;
            // The limit of three digits keeps N from overflowing. For example, "12" gives N = 12,
            // which is refused only if it is above MaxThreads. The loop below still runs over
            // non-digits, but Digits refuses the result.
            const bool Digits = !Value.empty() && Value.size() <= 3 &&
                                Value.find_first_not_of("0123456789") == std::string_view::npos;
            for (const char C : Value)
                N = 10 * N + static_cast<unsigned>(C - '0');
            if (!Digits || N > MaxThreads)
                return Usage(std::string("invalid value '") + optarg +
                             "' for --threads (expected a number from 0 to " +
                             std::to_string(MaxThreads) + ")");
            Line.Threads = N;
            break;
        }
        case ocRules: {
            std::vector<const TOption*> On;
            std::string Error;
            // A later --rules replaces an earlier one whole.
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
        // --help and --version win only over what precedes them; an error later on the line is
        // never seen.
        case ocHelp:
            Line.Action = TCommandLine::caHelp;
            return Line;
        case ocVersion:
            Line.Action = TCommandLine::caVersion;
            return Line;
        // ':' comes only from the leading ':' of the short flag string, for a flag given without
        // its value.
        case ':':
            if (Given.rfind("--", 0) == 0)
                return Usage("option '" + Given + "' requires an argument");
            return Usage(std::string("option requires an argument -- '") +
                         static_cast<char>(optopt) + "'");
        // Everything else is getopt_long's '?': an unknown flag, an ambiguous long prefix, or a
        // value given to a flag that takes none.
        default:
            if (Given.rfind("--", 0) == 0)
                return Usage(LongOptionError(Given, Long));
            return Usage(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
        }
    }
    // This is checked after the loop so that --from and --delimiter work in either order. A
    // delimiter given alone implies CSV.
    if (Line.Delimiter != 0) {
        if (FromGiven && Line.From != ifCsv)
            return Usage("--delimiter is for --from=csv only");
        Line.From = ifCsv;
    }
    if (Line.SettingsFile && Line.WindowSettings)
        return Usage("--settings and --window-settings exclude each other");
    // optind now points at the first operand, and a second operand is named in the error.
    if (argc - optind > 1)
        return Usage(std::string("more than one input file ('") + argv[optind + 1] + "')");
    // "-" is stored as given; with no operand, InputFile is left unset.
    if (argc - optind == 1)
        Line.InputFile = argv[optind];
    return Line;
}

// Writes over whatever Options already holds, so values read into it before this call, such as
// from a settings file, are overridden.
void ApplyCommandLine(const TCommandLine& Line, TTableOptions& Options) {
    // --rules first turns every rule off, so the list names exactly the rules left on. Without
    // --rules, the rules in Options stay as they are.
    if (Line.Rules) {
        for (const TOption& O : Settings::Options)
            if (IsRule(O))
                O.Set(Options, false);
        for (const TOption* O : *Line.Rules)
            O->Set(Options, true);
    }
    for (const TGivenOption& G : Line.Given) {
        const TOption& O = *G.Option;
        // A text option also sets the flag named in its row's Enables, so giving the text is
        // enough to turn its feature on.
        if (O.Kind == Settings::okText) {
            Options.*O.Text = G.Text;
            if (O.Enables)
                Options.*O.Enables = true;
        } else {
            O.Set(Options, G.Value);
        }
    }
}

// The defaults shown are those of a default-constructed TTableOptions, not of any settings file.
std::string HelpText() {
    const TTableOptions Defaults;
    std::string Help =
        "Usage: quorvel-convert [OPTION]... [FILE]\n"
        "Convert spreadsheet cells (TAB between cells, a line break after each row;\n"
        "or CSV, or a table in HTML) into the lines of a LaTeX tabular.\n"
        "\n"
        "With no FILE, or when FILE is -, read standard input, which is kept in an\n"
        "unnamed file in $TMPDIR (or /tmp) while the table is measured. Text in UTF-16\n"
        "(with a byte order mark, or as LibreOffice's text/plain clipboard target\n"
        "holds it) is read as its UTF-8. Characters that pdflatex cannot typeset, and\n"
        "a table longer than a page with --long=no, are reported on standard error.\n"
        "\n";
    for (const TOwnOption& O : OwnOptions)
        if (O.BeforeTable)
            AddHelp(Help, O.Syntax, O.Help);
    // All rule rows share one --rules entry, written where the first rule row stands in the table.
    bool RulesDone = false;
    for (const TOption& O : Settings::Options) {
        switch (O.Kind) {
        case Settings::okChoice: {
            std::string Default;
            // The default's name is found by comparing each named value with what the default
            // options hold.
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
    for (const TOwnOption& O : OwnOptions)
        if (!O.BeforeTable)
            AddHelp(Help, O.Syntax, O.Help);
    Help += "\n"
            "Exit status: 0 on success, 1 when a file cannot be read or kept, the input\n"
            "holds no cell, the HTML no single table, a CSV quote never closes or the\n"
            "output cannot be written, 2 for a bad option. When the reader of standard\n"
            "output goes away, the filter ends quietly, killed by SIGPIPE as cat is.\n";
    return Help;
}

// The flag list and the value arms come from the same tables that the parser uses, so completion
// offers the options that the parser accepts. Short flags come first, then long ones, with '='
// after each one that takes a value.
std::string BashCompletion() {
    // Each option as --flag, --flag= where it takes a value; the values of
    // each as a case arm.
    std::string Flags, Arms;
    for (const TOwnOption& O : OwnOptions)
        if (HasShortFlag(O))
            Flags += std::string(" -") + static_cast<char>(O.Code);
    // Each arm matches "--flag=*" and completes the text after the '='.
    const auto Arm = [&Arms](const std::string& Flag, const std::string& Reply) {
        Arms += "    --" + Flag + "=*) " + Reply + " ;;\n";
    };
    const auto Words = [](const std::string& List) {
        return "_quorvel_convert_reply \"$value\" '" + List + "'";
    };
    const std::string Files = "_quorvel_convert_files \"$value\"";
    for (const TOwnOption& O : OwnOptions) {
        Flags += std::string(" --") + O.Flag + (O.Argument == required_argument ? "=" : "");
        if (O.Values)
            Arm(O.Flag, std::string_view(O.Values) == "FILE" ? Files : Words(O.Values));
    }
    Flags += std::string(" --") + Settings::RulesFlag + "=";
    // The comma as a third argument makes a rule list complete name by name after its last comma.
    Arm(Settings::RulesFlag, "_quorvel_convert_reply \"$value\" '" + RuleNames(" ") + "' ,");
    for (const TOption& O : Settings::Options) {
        if (IsRule(O))
            continue;
        Flags += std::string(" --") + O.Flag + (O.Kind == Settings::okSwitch ? "" : "=");
        if (O.Kind == Settings::okChoice)
            Arm(O.Flag, Words(ValueNames(O, " ")));
    }
    // Flags.substr(1) drops the space in front of the first flag.
    return "# bash completion for quorvel-convert, made from its options when it was built.\n"
           "\n"
           "# Offers the words of $2 that begin as $1 does; after the last $3 in $1\n"
           "# where a list is typed.\n"
           "_quorvel_convert_reply() {\n"
           "    local done='' word=$1 w\n"
           "    if [[ -n ${3-} && $word == *\"$3\"* ]]; then\n"
           "        done=${word%\"$3\"*}$3\n"
           "        word=${word##*\"$3\"}\n"
           "    fi\n"
           "    COMPREPLY=()\n"
           "    for w in $2; do\n"
           "        [[ $w == \"$word\"* ]] && COMPREPLY+=(\"$done$w\")\n"
           "    done\n"
           "}\n"
           "\n"
           "_quorvel_convert_files() {\n"
           "    local IFS=$'\\n'\n"
           "    COMPREPLY=($(compgen -f -- \"$1\"))\n"
           "    compopt -o filenames 2>/dev/null || true\n"
           "}\n"
           "\n"
           "_quorvel_convert() {\n"
           "    # The word as typed, '=' and all, whatever COMP_WORDBREAKS splits.\n"
           "    local line=${COMP_LINE:0:COMP_POINT}\n"
           "    local cur=${line##*[[:space:]]} prev=${COMP_WORDS[COMP_CWORD-1]-} value\n"
           "    if [[ $prev == -o && $cur != -* ]]; then\n"
           "        _quorvel_convert_files \"$cur\"\n"
           "        return\n"
           "    fi\n"
           "    value=${cur#*=}\n"
           "    case $cur in\n" +
           Arms +
           "    --*=*) COMPREPLY=() ;;\n"
           "    -*)\n"
           "        _quorvel_convert_reply \"$cur\" '" +
           Flags.substr(1) +
           "'\n"
           "        if [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]]; then compopt -o "
           "nospace "
           "2>/dev/null || true; fi\n"
           "        return ;;\n"
           "    *) _quorvel_convert_files \"$cur\"; return ;;\n"
           "    esac\n"
           "    # Bash replaces only what follows the last break character.\n"
           "    if [[ $COMP_WORDBREAKS != *=* ]]; then\n"
           "        COMPREPLY=(\"${COMPREPLY[@]/#/${cur%%=*}=}\")\n"
           "    fi\n"
           "}\n"
           "complete -F _quorvel_convert quorvel-convert\n";
}

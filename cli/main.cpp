// quorvel-convert: the window's conversion as a filter. Reads the cells from a
// file or standard input in blocks, writes the LaTeX lines to standard output
// as they are made, so memory stays flat whatever the size of the table.

#include "conversion/Grid.h"
#include "conversion/TabularGenerator.h"
#include "html/HtmlTable.h"
#include "platform/ProfileFile.h"
#include "settings/StoredOptions.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* ProgramName = "quorvel-convert";
constexpr const char* ProgramVersion = QUORVEL_VERSION;
constexpr std::size_t BlockSize = 128 * 1024;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

enum TOptionCode {
    ocContent = 256,
    ocPlacement,
    ocRules,
    ocEscape,
    ocFrom,
    ocCaption,
    ocCaptionAbove,
    ocSettings,
    ocWindowSettings,
    ocCrLf,
    ocVersion
};

const option LongOptions[] = {
    {"content", required_argument, nullptr, ocContent},
    {"placement", required_argument, nullptr, ocPlacement},
    {"rules", required_argument, nullptr, ocRules},
    {"escape", required_argument, nullptr, ocEscape},
    {"from", required_argument, nullptr, ocFrom},
    {"caption", required_argument, nullptr, ocCaption},
    {"caption-above", no_argument, nullptr, ocCaptionAbove},
    {"settings", required_argument, nullptr, ocSettings},
    {"window-settings", no_argument, nullptr, ocWindowSettings},
    {"crlf", no_argument, nullptr, ocCrLf},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, ocVersion},
    {nullptr, 0, nullptr, 0},
};

struct TCommandLine {
    std::optional<int> ColumnAlignment;
    std::optional<int> TableAlignment;
    std::optional<std::vector<bool TTableOptions::*>> Rules; // the rules that are on
    std::optional<TEscapeMode> Escape;
    std::optional<std::string> Caption;
    bool CaptionAbove = false;
    std::optional<std::string> SettingsFile;
    bool WindowSettings = false;
    bool CrLf = false;
    bool FromHtml = false;
    std::string InputFile = "-";
};

[[noreturn]] void UsageError(const std::string& Message) {
    std::fprintf(stderr, "%s: %s; try '%s --help'\n", ProgramName, Message.c_str(), ProgramName);
    std::exit(ExitUsage);
}

[[noreturn]] void Fail(const std::string& Message) {
    std::fprintf(stderr, "%s: %s\n", ProgramName, Message.c_str());
    std::exit(ExitFailure);
}

int ParseAlignment(const char* Option, std::string_view Value) {
    if (Value == "left")
        return aiLeft;
    if (Value == "center")
        return aiCenter;
    if (Value == "right")
        return aiRight;
    UsageError(std::string("invalid value '") + std::string(Value) + "' for --" + Option +
               " (expected left, center or right)");
}

TEscapeMode ParseEscape(std::string_view Value) {
    for (const Settings::TEscapeName& Name : Settings::EscapeNames)
        if (Value == Name.Name)
            return Name.Mode;
    UsageError("invalid value '" + std::string(Value) +
               "' for --escape (expected markup, text or percent)");
}

// The rules' names for --rules, all of them or those that On has on.
std::string RuleNames(const char* Separator, const TTableOptions* On = nullptr) {
    std::string Names;
    for (const Settings::TRule& Rule : Settings::Rules)
        if (!On || On->*Rule.Field)
            Names += (Names.empty() ? "" : Separator) + std::string(Rule.FilterName);
    return Names;
}

std::string HelpText() {
    const TTableOptions Defaults;
    return "Usage: quorvel-convert [OPTION]... [FILE]\n"
           "Convert spreadsheet cells (TAB between cells, a line break after each row)\n"
           "into the lines of a LaTeX tabular.\n"
           "\n"
           "With no FILE, or when FILE is -, read standard input.\n"
           "\n"
           "  --from=text|html               text: cells as TAB-separated lines (default);\n"
           "                                 html: one table in HTML (UTF-8), as the\n"
           "                                 clipboard's HTML holds it, with its merged\n"
           "                                 cells, bold, italic, underline and line breaks\n"
           "  --content=left|center|right    alignment letter of every column (default center)\n"
           "  --placement=left|center|right  left: no environment; center: center;\n"
           "                                 right: flushright (default center)\n"
           "  --rules=LIST                   exactly these rules on, comma-separated from\n"
           "                                 " +
           RuleNames(",") +
           ";\n"
           "                                 --rules= for none (default " +
           RuleNames(",", &Defaults) +
           ")\n"
           "  --escape=markup|text|percent   markup: keep the cells' LaTeX markup, escape what\n"
           "                                 can never compile; text: every character as\n"
           "                                 typed; percent: only %, as earlier versions\n"
           "                                 (default markup)\n"
           "  --caption=TEXT                 put the table in a float with this caption\n"
           "  --caption-above                caption above the tabular (default below)\n"
           "  --settings=FILE                take the two alignments, seven rules and the\n"
           "                                 escape mode from FILE, the window's settings\n"
           "                                 file; options on the command line win\n"
           "  --window-settings              the same from the window's own settings, as\n"
           "                                 it reads them: ~/.config/quorvel/Quorvel.ini\n"
           "                                 where that exists, else the file beside the\n"
           "                                 programs\n"
           "  --crlf                         end every output line with CR LF (default LF)\n"
           "  -h, --help                     display this help and exit\n"
           "      --version                  output version information and exit\n"
           "\n"
           "Exit status: 0 on success, 1 when a file cannot be read, the HTML holds no\n"
           "single table or the output cannot be written, 2 for a bad option.\n";
}

std::vector<bool TTableOptions::*> ParseRules(std::string_view List) {
    std::vector<bool TTableOptions::*> On;
    while (!List.empty()) {
        const std::size_t Comma = List.find(',');
        const std::string_view Name = List.substr(0, Comma);
        List = Comma == std::string_view::npos ? std::string_view() : List.substr(Comma + 1);
        const Settings::TRule* Found = nullptr;
        for (const Settings::TRule& Rule : Settings::Rules)
            if (Name == Rule.FilterName)
                Found = &Rule;
        if (!Found)
            UsageError("unknown rule '" + std::string(Name) + "' in --rules (expected " +
                       RuleNames(", ") + ")");
        On.push_back(Found->Field);
    }
    return On;
}

TCommandLine ParseCommandLine(int argc, char** argv) {
    TCommandLine Line;
    opterr = 0;
    int Code;
    while ((Code = getopt_long(argc, argv, ":h", LongOptions, nullptr)) != -1) {
        switch (Code) {
        case ocContent:
            Line.ColumnAlignment = ParseAlignment("content", optarg);
            break;
        case ocPlacement:
            Line.TableAlignment = ParseAlignment("placement", optarg);
            break;
        case ocRules:
            Line.Rules = ParseRules(optarg);
            break;
        case ocEscape:
            Line.Escape = ParseEscape(optarg);
            break;
        case ocFrom:
            if (std::string_view(optarg) != "text" && std::string_view(optarg) != "html")
                UsageError(std::string("invalid value '") + optarg +
                           "' for --from (expected text or html)");
            Line.FromHtml = std::string_view(optarg) == "html";
            break;
        case ocCaption:
            Line.Caption = optarg;
            break;
        case ocCaptionAbove:
            Line.CaptionAbove = true;
            break;
        case ocSettings:
            Line.SettingsFile = optarg;
            break;
        case ocWindowSettings:
            Line.WindowSettings = true;
            break;
        case ocCrLf:
            Line.CrLf = true;
            break;
        case 'h':
            std::fputs(HelpText().c_str(), stdout);
            std::exit(std::fflush(stdout) == 0 ? 0 : ExitFailure);
        case ocVersion:
            std::printf("%s (Quorvel) %s\n", ProgramName, ProgramVersion);
            std::exit(std::fflush(stdout) == 0 ? 0 : ExitFailure);
        case ':':
            UsageError(std::string("option '") + argv[optind - 1] + "' needs a value");
        default:
            if (optopt != 0 && optopt < 256)
                UsageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            UsageError(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (Line.SettingsFile && Line.WindowSettings)
        UsageError("--settings and --window-settings exclude each other");
    if (argc - optind > 1)
        UsageError(std::string("more than one input file ('") + argv[optind + 1] + "')");
    if (argc - optind == 1)
        Line.InputFile = argv[optind];
    return Line;
}

TTableOptions OptionsOf(const TCommandLine& Line) {
    TTableOptions Options;
    if (Line.SettingsFile) {
        const std::string& File = *Line.SettingsFile;
        if (const int Problem = ProfileFileProblem(File))
            Fail(std::string(Problem == EISDIR ? "cannot read" : "cannot open") +
                 " settings file '" + File + "': " + std::strerror(Problem));
        ReadStoredOptions(TIniFile(File), Options);
    }
    if (Line.WindowSettings)
        ReadStoredOptions(TIniFile(WindowSettingsLocation()), Options); // missing: defaults
    if (Line.ColumnAlignment)
        Options.ColumnAlignment = *Line.ColumnAlignment;
    if (Line.TableAlignment)
        Options.TableAlignment = *Line.TableAlignment;
    if (Line.Rules) {
        for (const Settings::TRule& Rule : Settings::Rules)
            Options.*Rule.Field = false;
        for (bool TTableOptions::*Field : *Line.Rules)
            Options.*Field = true;
    }
    if (Line.Escape)
        Options.Escape = *Line.Escape;
    if (Line.Caption) {
        Options.CaptionEnabled = true;
        Options.CaptionText = *Line.Caption;
    }
    Options.CaptionPlacement = Line.CaptionAbove ? cpAbove : cpBelow;
    return Options;
}

// Collects output lines and writes them in large blocks.
class TOutput {
public:
    explicit TOutput(std::string_view LineEnd) : LineEnd(LineEnd), Buffer(new char[BlockSize]) {}

    void Add(std::string_view Line) {
        if (Used + Line.size() + LineEnd.size() > BlockSize) {
            Flush();
            if (Line.size() + LineEnd.size() > BlockSize) {
                WriteOut(Line.data(), Line.size());
                WriteOut(LineEnd.data(), LineEnd.size());
                return;
            }
        }
        std::memcpy(Buffer.get() + Used, Line.data(), Line.size());
        Used += Line.size();
        std::memcpy(Buffer.get() + Used, LineEnd.data(), LineEnd.size());
        Used += LineEnd.size();
    }

    void Flush() {
        WriteOut(Buffer.get(), Used);
        Used = 0;
    }

private:
    static void WriteOut(const char* Data, std::size_t Size) {
        while (Size > 0) {
            const ssize_t N = ::write(STDOUT_FILENO, Data, Size);
            if (N < 0 && errno == EINTR)
                continue;
            if (N <= 0)
                Fail(std::string("write error on standard output: ") +
                     std::strerror(N < 0 ? errno : EIO));
            Data += N;
            Size -= static_cast<std::size_t>(N);
        }
    }

    std::string_view LineEnd;
    std::unique_ptr<char[]> Buffer;
    std::size_t Used = 0;
};

// Reading HTML touches tens of megabytes at once (the parser's copy of the
// input, the grid). With transparent huge pages for malloc's large blocks,
// a glibc tunable read only at start-up, it runs in about two thirds of the
// time, mostly page faults saved. So the filter starts itself once more with
// the tunable set; where that fails it goes on as it is.
void UseHugePages(char** argv) {
    constexpr std::string_view Tunable = "glibc.malloc.hugetlb=1";
    const char* Old = std::getenv("GLIBC_TUNABLES");
    if (Old && std::string_view(Old).find("glibc.malloc.hugetlb") != std::string_view::npos)
        return;
    const std::string New =
        Old && *Old ? std::string(Old) + ":" + std::string(Tunable) : std::string(Tunable);
    if (::setenv("GLIBC_TUNABLES", New.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    ::unsetenv("GLIBC_TUNABLES"); // not started again: as before
    if (Old)
        ::setenv("GLIBC_TUNABLES", Old, 1);
}

// A regular file's bytes, mapped whole and read ahead.
class TMappedFile {
public:
    TMappedFile() = default;
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    ~TMappedFile() {
        if (Data != MAP_FAILED)
            ::munmap(Data, Size);
    }
    void Map(int Fd, std::size_t Length) {
        if (Length == 0)
            return;
        Data = ::mmap(nullptr, Length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, Fd, 0);
        if (Data != MAP_FAILED)
            Size = Length;
    }
    bool Mapped() const { return Data != MAP_FAILED; }
    std::string_view View() const { return {static_cast<const char*>(Data), Size}; }

private:
    void* Data = MAP_FAILED;
    std::size_t Size = 0;
};

} // namespace

int main(int argc, char** argv) {
    // A closed pipe must be reported as a failed write, not end us silently.
    std::signal(SIGPIPE, SIG_IGN);

    const TCommandLine Line = ParseCommandLine(argc, argv);
    if (Line.FromHtml)
        UseHugePages(argv);
    const TTableOptions Options = OptionsOf(Line);

    const bool FromStdin = Line.InputFile == "-";
    const std::string InputName =
        FromStdin ? std::string("standard input") : "'" + Line.InputFile + "'";
    int Input = STDIN_FILENO;
    if (!FromStdin) {
        Input = ::open(Line.InputFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (Input < 0)
            Fail("cannot open " + InputName + ": " + std::strerror(errno));
    }

    TOutput Output(Line.CrLf ? "\r\n" : "\n");
    const TLineSink ToOutput = [&Output](std::string_view L) { Output.Add(L); };
    TTabularWriter Writer(Options, ToOutput);
    // HTML is read whole, since its table's width comes at its end: a file
    // mapped, a pipe into memory.
    std::string Html;
    TMappedFile Mapped;
    if (struct stat Info; Line.FromHtml && ::fstat(Input, &Info) == 0 && S_ISREG(Info.st_mode))
        Mapped.Map(Input, static_cast<std::size_t>(Info.st_size));
    std::string Block(BlockSize, '\0');
    for (; !Mapped.Mapped();) {
        const ssize_t N = ::read(Input, Block.data(), Block.size());
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            Fail("cannot read " + InputName + ": " + std::strerror(errno));
        if (N == 0)
            break;
        const std::string_view Read(Block.data(), static_cast<std::size_t>(N));
        if (Line.FromHtml)
            Html.append(Read);
        else
            Writer.Feed(Read);
    }
    if (Line.FromHtml) {
        TGrid Grid;
        std::string Why;
        if (!ReadHtmlTable(Mapped.Mapped() ? Mapped.View() : std::string_view(Html), Grid, Why))
            Fail("no single table in the HTML of " + InputName + ": " + Why);
        ConvertGrid(Grid, Options, ToOutput);
    } else {
        Writer.Finish();
    }
    Output.Flush();
    if (!FromStdin)
        ::close(Input);
    return 0;
}

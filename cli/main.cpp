// quorvel-convert: the window's conversion as a filter. Reads the cells from a
// file or standard input twice, to measure the table and then to write it,
// a large table in segments on the processors' threads (Segments.h), and
// writes the LaTeX lines to standard output (or -o's file, which takes its
// name only at the end) as they are made, so memory stays flat whatever the
// size of the table. Warnings about the LaTeX go to standard error after
// it.

#include "CommandLine.h"
#include "Segments.h"
#include "Streams.h"
#include "conversion/Csv.h"
#include "conversion/Grid.h"
#include "conversion/TabularFrame.h"
#include "conversion/TabularGenerator.h"
#include "conversion/TextDecoding.h"
#include "html/HtmlDecoding.h"
#include "html/HtmlTable.h"
#include "platform/ProfileFile.h"
#include "settings/StoredOptions.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Why the settings file was not read, as the filter says it; empty where
// it was read.
std::string ReadFailure(const TIniFile& Ini) {
    std::string Why;
    switch (Ini.Problem()) {
    case ppNone:
        if (Ini.Exists())
            return {};
        [[fallthrough]];
    case ppCannotOpen:
        return "cannot open settings file '" + Ini.FileName() + "': " + std::strerror(Ini.Error());
    case ppNotRegular:
        Why = Ini.Error() != 0 ? std::strerror(Ini.Error()) : "not a regular file";
        break;
    case ppTooLarge:
        Why = "larger than " + std::to_string(MaxProfileFile >> 20) + " MB";
        break;
    case ppCannotRead:
        Why = std::strerror(Ini.Error());
        break;
    }
    return "cannot read settings file '" + Ini.FileName() + "': " + Why;
}

TTableOptions OptionsOf(const TCommandLine& Line) {
    TTableOptions Options;
    if (Line.SettingsFile) {
        const TIniFile Ini(*Line.SettingsFile);
        if (const std::string Failure = ReadFailure(Ini); !Failure.empty())
            throw TFailure(Failure);
        ReadStoredOptions(Ini, Options);
    }
    if (Line.WindowSettings) {
        // As the window does: a missing file gives the defaults, a refused
        // one the defaults and a warning.
        const TIniFile Ini(WindowSettingsLocation());
        if (Ini.Problem() != ppNone)
            std::fprintf(stderr, "%s: %s; using the defaults\n", ProgramName,
                         ReadFailure(Ini).c_str());
        ReadStoredOptions(Ini, Options);
    }
    ApplyCommandLine(Line, Options);
    return Options;
}

// Ends the process as the pipe's signal ends a filter that leaves it at
// its default, as cat does in a shell's pipeline: quietly, status 128 + 13.
[[noreturn]] void EndByBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t Pipe;
    sigemptyset(&Pipe);
    sigaddset(&Pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &Pipe, nullptr);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);
}

int PrintAndExit(const std::string& Text) {
    // A text longer than the stream's buffer may fail in fputs already.
    if (std::fputs(Text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    if (errno == EPIPE)
        EndByBrokenPipe();
    return ExitFailure;
}

// What the LaTeX holds that pdflatex will not typeset, the control
// characters left out, a table too long for a page that --long=no keeps a
// tabular, one too wide that is not shrunk or not enough, and a longtable's
// label that has no caption to stand with, each said once; the conversion
// stands.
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
    if (Report.Dropped != 0)
        std::fprintf(stderr, "%s: %zu control %s left out, which no TeX reads\n", ProgramName,
                     Report.Dropped, Report.Dropped == 1 ? "character was" : "characters were");
    if (Options.LongTable == ltNo && LongerThanPage(Report.Rows))
        std::fprintf(stderr,
                     "%s: the table (%zu rows) is longer than a page; --long=auto breaks it "
                     "across pages\n",
                     ProgramName, Report.Rows);
    if (Report.Fit.Wide && Options.Fit == ftNo)
        std::fprintf(stderr,
                     "%s: the table looks wider than a line; --fit=auto shrinks it to the "
                     "line\n",
                     ProgramName);
    else if (Report.Fit.StillWide)
        std::fprintf(stderr,
                     "%s: the table looks wider than a page%s; landscape or fewer columns "
                     "would show it\n",
                     ProgramName, Report.Fit.Font ? " even in \\tiny" : ", too wide to shrink");
    if (!Options.Label.empty() && !Options.CaptionEnabled && Report.LongTable)
        std::fprintf(stderr,
                     "%s: a longtable's label stands with its caption; without --caption the "
                     "label is not written\n",
                     ProgramName);
}

const char* const NoCells = "no cells in the input";

// Refused on the first reading, before a line is written.
void RefuseLongRow(std::size_t LongestRow, const TInput& Input) {
    if (LongestRow > MaxRowBytes)
        throw TFailure("a row of " + Input.Name() + " is longer than " +
                       std::to_string(MaxRowBytes >> 20) + " MiB, the longest a row may be");
}

// Where the second reading may start a segment: far enough apart that a
// segment's writer costs little beside it, close enough that the buffers of
// a few segments a thread, each touched for the first time once, keep the
// memory of a large table near that of a small one; and the longest row
// that a table so written may have, beyond which a segment would hold few
// rows and much memory.
constexpr std::size_t SegmentBytes = 32 * 1024;
constexpr std::size_t MaxSegmentRow = 1024 * 1024;
// Threads by default: on an 8-core virtual machine more than five
// gain nothing, and each adds its buffers; and no more than one for every
// BytesPerThread of text, since a thread's start and its buffers' first
// touch cost there about 2 ms, what a 2 MB table takes on one thread in all.
constexpr unsigned DefaultThreads = 5;
constexpr std::uint64_t BytesPerThread = std::uint64_t{4} << 20;
// A table of fewer segments than this a thread is written on one.
constexpr std::size_t MinSegmentsPerThread = 2;

// For a text of Bytes bytes; the most for a text of unknown size.
unsigned ThreadsOf(const TCommandLine& Line, std::uint64_t Bytes = ~std::uint64_t{0}) {
    if (Line.Threads != 0)
        return Line.Threads;
    return static_cast<unsigned>(
        std::min<std::uint64_t>({AvailableProcessors(), DefaultThreads,
                                 std::max<std::uint64_t>(Bytes / BytesPerThread, 1)}));
}

// The first reading of a large regular file in pieces, so that it too runs
// on the workers: a few a thread, so that one that starts late leaves its
// share to the others, and no smaller than PieceBytes, so that the first
// holds the sample of the columns' widths many times over.
constexpr std::size_t PiecesPerThread = 2;
constexpr std::uint64_t PieceBytes = std::uint64_t{1} << 20;

std::size_t PiecesOf(unsigned Threads, std::uint64_t Bytes) {
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(PiecesPerThread * (Threads + 1), Bytes / PieceBytes));
}

// Where a piece that starts at the first row break at or past At starts;
// none where no break is within the longest row that a segment may have.
std::optional<TPieceStart> PieceStartFrom(const TTextInput& Text, std::uint64_t At) {
    // From the byte before, which tells whether a LF at At ends a CR LF.
    char Window[4096];
    for (std::uint64_t From = At - 1; From < Text.Length() && From < At + MaxSegmentRow;
         From += sizeof Window - 1) {
        const std::size_t Got = Text.ReadPiece(From, Window, sizeof Window);
        if (TPieceStart Start; FindPieceStart(std::string_view(Window, Got), 1, Start)) {
            Start.At += static_cast<std::size_t>(From);
            return Start;
        }
        if (Got < sizeof Window)
            break;
    }
    return std::nullopt;
}

// Measures Text, into Whole, in Count pieces on Workers and on this thread:
// each from the first row that starts in it, as though a row with text
// came before, taken up in order. A piece that cannot be taken up, where
// its start proves to lie within a record (a line break in quotes) or no
// row with text came before it, is measured again in order; the whole is
// where the file changed under the reading. Make makes a measure for the
// whole or a piece, in place, as the marks are kept by address.
template <typename TMeasure>
void MeasureInPieces(TTextInput& Text, TSegmentWorkers& Workers, std::size_t Count,
                     std::optional<TMeasure>& Whole,
                     const std::function<void(std::optional<TMeasure>&)>& Make) {
    const std::uint64_t Length = Text.Length();
    std::vector<std::uint64_t> Starts{0};
    std::vector<char> AfterCR{0};
    for (std::size_t I = 1; I < Count; ++I)
        if (const std::optional<TPieceStart> Start = PieceStartFrom(Text, Length / Count * I);
            Start && Start->At > Starts.back() && Start->At < Length) {
            Starts.push_back(Start->At);
            AfterCR.push_back(Start->AfterCR);
        }
    Starts.push_back(Length);
    const std::size_t Pieces = Starts.size() - 1;
    std::vector<std::optional<TMeasure>> Parts(Pieces);
    std::vector<char> Short(Pieces, 0);
    const auto Read = [&](std::size_t I, TMeasure& Into, char* Buffer, std::size_t Size) {
        for (std::uint64_t At = Starts[I]; At < Starts[I + 1];) {
            const std::size_t Got = Text.ReadPiece(
                At, Buffer,
                static_cast<std::size_t>(std::min<std::uint64_t>(Size, Starts[I + 1] - At)));
            if (Got == 0) {
                Short[I] = 1;
                return;
            }
            Into.Feed(std::string_view(Buffer, Got));
            At += Got;
        }
    };
    Workers.RunEach(
        Pieces - 1,
        [&](std::size_t Job, char* Buffer, std::size_t Size) {
            const std::size_t I = Job + 1;
            Make(Parts[I]);
            Parts[I]->StartPiece(Starts[I], AfterCR[I] != 0);
            Read(I, *Parts[I], Buffer, Size);
        },
        [&] {
            const std::unique_ptr<char[]> Buffer(new char[TextBlockSize]);
            Read(0, *Whole, Buffer.get(), TextBlockSize);
        });
    const auto Feed = [&Whole](std::string_view Block) { Whole->Feed(Block); };
    if (std::find(Short.begin(), Short.end(), 1) != Short.end()) {
        Make(Whole);
        return Text.Replay(Feed, 0, Length);
    }
    for (std::size_t I = 1; I < Pieces; ++I) {
        if (Whole->InRecord() || !Whole->Join(*Parts[I]))
            Text.Replay(Feed, Starts[I], Starts[I + 1]);
        Parts[I].reset();
    }
}

// Measured on the first reading, written on the second: in segments on the
// threads that the text's length is worth where the first reading marked
// enough, else in one piece. Workers: started already where the input was
// known to be large.
template <typename TWriter, typename TSize>
TConversionReport WriteTwice(TTextInput& Text, const TTableOptions& Options, const TSize& Size,
                             const TTextSize& Measured, const std::vector<TRowMark>& Marks,
                             const TCommandLine& Line, std::optional<TSegmentWorkers>& Workers,
                             TOutput& Output) {
    const unsigned Threads = ThreadsOf(Line, Text.Length());
    std::vector<TRowMark> Starts;
    if (Threads > 1 && Measured.LongestRow <= MaxSegmentRow)
        for (const TRowMark& Mark : Marks)
            if (Mark.Rows < Measured.Rows && Mark.Offset < Text.Length())
                Starts.push_back(Mark);
    if (Starts.size() + 1 < MinSegmentsPerThread * Threads)
        Starts.clear();
    else if (!Workers)
        Workers.emplace(Threads, SegmentBytes);
    // The first segment here, and on to the first mark past a row that the
    // writer wrote, so that the later ones take up the rows as it counts
    // them.
    TWriter Head(Options, Size, [&Output](std::string_view L) { Output.Add(L); });
    const auto Feed = [&Head](std::string_view Block) { Head.Feed(Block); };
    std::uint64_t At = 0;
    std::size_t Next = 0;
    for (; Next < Starts.size(); ++Next) {
        Text.Replay(Feed, At, Starts[Next].Offset);
        At = Starts[Next].Offset;
        if (Head.RowsWritten() > 0)
            break;
    }
    if (Next == Starts.size()) {
        Workers.reset();
        Text.Replay(Feed, At, Text.Length());
        Head.Finish();
        return Head.Report();
    }
    Head.EndSegment();
    TConversionReport Report = Head.Report();
    const std::size_t LeftOut = Starts[Next].Rows - Head.RowsWritten();
    Starts.erase(Starts.begin(), Starts.begin() + static_cast<std::ptrdiff_t>(Next));
    for (TRowMark& Mark : Starts)
        Mark.Rows -= LeftOut;
    Workers->Write(
        Text, Starts, Output,
        [&Options, &Size](const TSegment& Segment, const TLineSink& Sink) {
            TWriter Writer(Options, Size, Sink);
            Writer.Resume(*Segment.Start, Segment.AfterCR);
            Writer.Feed(Segment.Text);
            if (Segment.Last)
                Writer.Finish();
            else
                Writer.EndSegment();
            return Writer.Report();
        },
        Report);
    return Report;
}

void Convert(const TCommandLine& Line) {
    const TTableOptions Options = OptionsOf(Line);
    TInput Input(Line.InputFile);
    std::optional<TOutputFile> File;
    if (Line.OutputFile != "-")
        File.emplace(Line.OutputFile);
    TOutput Output(File ? File->Descriptor() : STDOUT_FILENO, Line.CrLf ? "\r\n" : "\n",
                   File ? File->Name() : "standard output");
    const TLineSink ToOutput = [&Output](std::string_view L) { Output.Add(L); };
    const bool FindCommands = Options.Escape == emMarkup;
    const bool MayThread = Line.From != ifHtml && ThreadsOf(Line) > 1;
    // Started while the first reading runs, where the file is large enough
    // to be written in segments.
    std::optional<TSegmentWorkers> Workers;
    const std::uint64_t Known = Input.KnownSize();
    const unsigned Threads = ThreadsOf(Line, Known);
    if (MayThread && Threads > 1 && Known >= MinSegmentsPerThread * Threads * SegmentBytes)
        Workers.emplace(Threads, SegmentBytes);
    // The first reading too, where it may go in pieces.
    const std::size_t Pieces = Workers && !NeedsNumbers(Options) ? PiecesOf(Threads, Known) : 0;
    TConversionReport Report;
    if (Line.From == ifHtml) {
        // Read whole, since the table's width is known only at its end.
        TGrid Grid;
        std::string Why, Decoded;
        // The mapped file's pages given back as the reading passes them,
        // so that the file and the grid are not held whole at once.
        const TPassedInput Passed = [&Input](const char* Before) { Input.Release(Before); };
        if (!ReadHtmlTable(HtmlInUtf8(Input.Whole(), Decoded), Grid, Why, nullptr, &Passed))
            throw TFailure("no single table in the HTML of " + Input.Name() + ": " + Why);
        if (Grid.Cells.empty())
            throw TFailure(NoCells);
        Report = ConvertGrid(Grid, Options, ToOutput);
    } else if (Line.From == ifCsv) {
        char Delimiter = Line.Delimiter;
        std::optional<TCsvMeasure> Measure;
        const std::function<void(std::optional<TCsvMeasure>&)> Make =
            [&](std::optional<TCsvMeasure>& M) {
                M.emplace(Delimiter, FindCommands, NeedsNumbers(Options));
                if (MayThread)
                    M->MarkRows(SegmentBytes);
            };
        Make(Measure);
        const auto Feed = [&Measure](std::string_view Block) { Measure->Feed(Block); };
        TTextInput Text(Input, Feed, Pieces > 1);
        if (Text.Deferred()) {
            if (Delimiter == 0) {
                std::string Head(TCsvMeasure::HeadBytes, '\0');
                Head.resize(Text.ReadPiece(0, Head.data(), Head.size()));
                Delimiter = TCsvMeasure::JudgeDelimiter(Head, Head.size() == Text.Length());
                Make(Measure);
            }
            MeasureInPieces(Text, *Workers, Pieces, Measure, Make);
        }
        TCsvSize Size = Measure->Finish();
        if (Size.Unclosed && Text.Deferred()) {
            // Read again in one piece, for the line where the quote opened.
            Make(Measure);
            Text.Replay(Feed);
            Size = Measure->Finish();
        }
        if (Size.Unclosed)
            throw TFailure("the quote opened in line " + std::to_string(Size.QuoteLine) + " of " +
                           Input.Name() + " never closes");
        if (Size.Size.Rows == 0)
            throw TFailure(NoCells);
        RefuseLongRow(Size.Size.LongestRow, Input);
        Report = WriteTwice<TCsvWriter>(Text, Options, Size, Size.Size, Measure->Marks(), Line,
                                        Workers, Output);
    } else {
        std::optional<TTextMeasure> Measure;
        const std::function<void(std::optional<TTextMeasure>&)> Make =
            [&](std::optional<TTextMeasure>& M) {
                M.emplace(FindCommands, NeedsNumbers(Options));
                if (MayThread)
                    M->MarkRows(SegmentBytes);
            };
        Make(Measure);
        TTextInput Text(
            Input, [&Measure](std::string_view Block) { Measure->Feed(Block); }, Pieces > 1);
        if (Text.Deferred())
            MeasureInPieces(Text, *Workers, Pieces, Measure, Make);
        const TTextSize Size = Measure->Size();
        if (Size.Rows == 0)
            throw TFailure(NoCells);
        RefuseLongRow(Size.LongestRow, Input);
        Report = WriteTwice<TTabularWriter>(Text, Options, Size, Size, Measure->Marks(), Line,
                                            Workers, Output);
    }
    Output.Flush();
    if (File)
        File->Keep();
    Warn(Report, Options);
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe is seen as a failed write, which then ends us as the
    // signal would, the same whatever disposition we inherited.
    std::signal(SIGPIPE, SIG_IGN);
#if defined(__GLIBC__)
    // Each segment's writer frees its buffers and the next takes them
    // again: returned to the system at each free, as the threads' heaps
    // otherwise are once their free top passes a few pages, they would be
    // touched anew for every segment. Untouched pages take no memory, so a
    // heap may grow by more at once.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 1 << 20);
#endif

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
    } catch (const TBrokenPipe&) {
        EndByBrokenPipe();
    } catch (const TFailure& Failure) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, Failure.what());
        return ExitFailure;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", ProgramName);
        return ExitFailure;
    }
    return 0;
}

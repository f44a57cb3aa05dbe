#include "Csv.h"

#include "TabularFrame.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Enough of the start to judge the delimiter by: this many records, or
// this many bytes where the records are long.
constexpr std::size_t DetectRecords = 64;
constexpr std::size_t DetectBytes = 64 * 1024;

// The field count of each record with a byte.
struct TFieldCounts {
    std::vector<std::size_t> Records;
    std::size_t Fields = 0;
    bool PlainRecord(const char*, const char*) { return false; }
    void Text(std::string_view) {}
    void Break() {}
    void EndField() { ++Fields; }
    void EndRecord(bool Empty) {
        if (!Empty)
            Records.push_back(Fields);
        Fields = 0;
    }
};

} // namespace

char DetectDelimiter(std::string_view Head, bool Complete) {
    char Best = CsvDelimiters[0];
    std::size_t BestScore = 0;
    for (const char D : CsvDelimiters) {
        TCsvReader Reader(D);
        TFieldCounts Counts;
        Reader.Feed(Head, Counts);
        if (Complete)
            Reader.Finish(Counts);
        std::map<std::size_t, std::size_t> Seen;
        for (const std::size_t N : Counts.Records)
            if (N > 1)
                ++Seen[N];
        std::size_t Score = 0;
        for (const auto& [Fields, Records] : Seen)
            Score = std::max(Score, Records);
        if (Score > BestScore) {
            Best = D;
            BestScore = Score;
        }
    }
    return Best;
}

TCsvMeasure::TCsvMeasure(char Delimiter, bool FindCommands)
    : Delimiter(Delimiter), FindCommands(FindCommands), Reader(Delimiter), Commands(FindCommands) {}

void TCsvMeasure::Start(bool Complete) {
    Delimiter = DetectDelimiter(Head, Complete);
    Reader = TCsvReader(Delimiter);
    Counter.Delimiter = Delimiter;
    Reader.Feed(Head, Counter);
    std::string().swap(Head);
}

void TCsvMeasure::Feed(std::string_view Block) {
    // The commands' names end at a delimiter or quote as at any other
    // byte that is no letter, so the raw bytes tell their packages.
    if (FindCommands)
        Commands.Feed(Block);
    if (Delimiter != 0)
        return Reader.Feed(Block, Counter);
    Head.append(Block);
    if (Head.size() >= DetectBytes ||
        static_cast<std::size_t>(std::count(Head.begin(), Head.end(), '\n')) >= DetectRecords)
        Start(false);
}

TCsvSize TCsvMeasure::Finish() {
    if (Delimiter == 0)
        Start(true);
    TCsvSize Result;
    Result.Delimiter = Delimiter;
    Result.Unclosed = !Reader.Finish(Counter);
    Result.QuoteLine = Reader.QuoteLine();
    Result.Size.Rows = Counter.Counts.Rows;
    Result.Size.Columns = Counter.Counts.Columns;
    Result.Size.Packages = FindCommands ? Commands.Size().Packages : 0u;
    return Result;
}

TCsvWriter::TCsvWriter(TTableOptions Options, const TCsvSize& Size, TLineSink Sink)
    : TRowWriter(std::move(Options), Size.Size, std::move(Sink)), Reader(Size.Delimiter),
      Delimiter(Size.Delimiter) {}

// A record without quotes is copied row for row, as copied text is, by the
// escaper's copy loop: its delimiters made TABs, where it holds no TAB of
// its own that would then split a cell.
bool TCsvWriter::TCells::PlainRecord(const char* P, const char* End) {
    if (W.Delimiter != '\t') {
        const std::size_t Size = static_cast<std::size_t>(End - P);
        if (std::memchr(P, '\t', Size))
            return false;
        W.Plain.assign(P, Size);
        std::replace(W.Plain.begin(), W.Plain.end(), W.Delimiter, '\t');
        P = W.Plain.data();
        End = P + Size;
    }
    std::size_t Tabs = 0;
    W.Escaper.CopyRow(P, End, W.Current, Tabs);
    W.Escaper.EndRow(W.Current);
    W.EndRow(false, Tabs + 1);
    return true;
}

void TCsvWriter::Feed(std::string_view Block) {
    TCells Cells{*this};
    Reader.Feed(Block, Cells);
}

void TCsvWriter::Finish() {
    TCells Cells{*this};
    Reader.Finish(Cells);
    Close();
}

void TCsvWriter::EndField() {
    if (Cells++ > 0)
        Current.Append(" & ");
    if (Breaks == 0) {
        Escaper.AppendText(Field, Current);
    } else {
        // Each line escaped as a cell of its own, as a grid's lines are.
        OpenCellLines(OwnLetter(Options), Current);
        std::string_view Rest = Field;
        for (;;) {
            const std::size_t Break = Rest.find('\n');
            Escaper.AppendText(Rest.substr(0, Break), Current);
            if (Break == std::string_view::npos)
                break;
            Current.Append(RowEnd);
            Rest.remove_prefix(Break + 1);
        }
        CloseCellLines(Current);
    }
    Field.clear();
    Breaks = 0;
}

void TCsvWriter::TCells::EndRecord(bool Empty) {
    W.Escaper.EndRow(W.Current);
    W.EndRow(Empty, std::max<std::size_t>(W.Cells, 1));
    W.Cells = 0;
}

TCsvSize MeasureCsv(std::string_view Text, char Delimiter, bool FindCommands) {
    TCsvMeasure Measure(Delimiter, FindCommands);
    Measure.Feed(Text);
    return Measure.Finish();
}

std::vector<std::string> ConvertCsv(std::string_view Text, const TTableOptions& Options,
                                    char Delimiter) {
    const TCsvSize Size = MeasureCsv(Text, Delimiter, Options.Escape == emMarkup);
    std::vector<std::string> Lines;
    if (Size.Unclosed)
        return Lines;
    TCsvWriter Writer(Options, Size, [&Lines](std::string_view L) { Lines.emplace_back(L); });
    Writer.Feed(Text);
    Writer.Finish();
    return Lines;
}

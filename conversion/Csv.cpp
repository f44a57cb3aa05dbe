#include "Csv.h"

#include "ByteMasks.h"
#include "TabularFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Bytes P to End of a record: the delimiters D counted in Count and, where
// Out is given, copied to Out as TABs, sixteen bytes past End included;
// false, part way, at a quote or (with Out) a TAB of the record's own.
// Sixteen bytes a round where SSE2 is there, up to Limit, the end of the
// block, which the last round may read up to.
bool ScanPlain(const char* P, const char* const End, const char* const Limit, const char D,
               std::size_t& Count, char* Out) {
    Count = 0;
#if defined(__SSE2__)
    const __m128i Delimiter = _mm_set1_epi8(D), Quote = _mm_set1_epi8('"'),
                  Tab = _mm_set1_epi8('\t'), Zero = _mm_setzero_si128();
    // Each byte of Counts counts the delimiters in its lane, for at most
    // 255 rounds before they are added up.
    __m128i Counts = Zero;
    unsigned Rounds = 0;
    const auto AddUp = [&] {
        const __m128i Sums = _mm_sad_epu8(Counts, Zero);
        Count += static_cast<std::size_t>(_mm_cvtsi128_si32(Sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(Sums, 8)));
        Counts = Zero;
        Rounds = 0;
    };
    while (P < End && Limit - P >= 16) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        __m128i IsDelimiter = _mm_cmpeq_epi8(Bytes, Delimiter);
        __m128i Stop = _mm_cmpeq_epi8(Bytes, Quote);
        if (Out) {
            Stop = _mm_or_si128(Stop, _mm_cmpeq_epi8(Bytes, Tab));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Out),
                             _mm_or_si128(_mm_andnot_si128(IsDelimiter, Bytes),
                                          _mm_and_si128(IsDelimiter, Tab)));
            Out += 16;
        }
        unsigned StopBits = static_cast<unsigned>(_mm_movemask_epi8(Stop));
        if (End - P < 16) {
            // The last round: only the record's own bytes.
            const unsigned Own = (1u << (End - P)) - 1;
            StopBits &= Own;
            const __m128i Lanes =
                _mm_set_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
            IsDelimiter = _mm_and_si128(
                IsDelimiter, _mm_cmplt_epi8(Lanes, _mm_set1_epi8(static_cast<char>(End - P))));
        }
        if (StopBits)
            return false;
        Counts = _mm_sub_epi8(Counts, IsDelimiter);
        if (++Rounds == 255)
            AddUp();
        P += 16;
    }
    AddUp();
#endif
    for (; P < End; ++P) {
        const char C = *P;
        if (C == '"' || (Out && C == '\t'))
            return false;
        Count += C == D;
        if (Out)
            *Out++ = C == D ? '\t' : C;
    }
    return true;
}

#if defined(__SSE2__)
// The records from P, a record's start, that end at a LF before the last
// 64 bytes of the block and hold no quote and no lone CR, counted as the
// text's rounds count rows, with the delimiter in place of the TAB;
// returns the start of the first record not taken.
template <bool Wide>
inline __attribute__((always_inline)) const char*
CountRecordsOf(const char* P, const char* const End, const char D, const std::uintptr_t Shift,
               TRowCounts& Counts, std::size_t& Records) {
    TRowCounts C = Counts; // in a local, which the loads cannot alias
    const char* Taken = P;
    std::size_t Ended = 0;
    while (End - P > 64) {
        TByteMasks Bits;
#if defined(__x86_64__)
        if constexpr (Wide)
            Bits = MasksAvx2(P, D, '"', true);
        else
#endif
            Bits = MasksSse2(P, D, '"', true);
        const std::uint64_t BeforeLF = (Bits.LF >> 1) | (std::uint64_t{P[64] == '\n'} << 63);
        const std::uint64_t Stop = Bits.Second | (Bits.CR & ~BeforeLF);
        // The LFs before the first stop.
        const std::uint64_t Ends = Stop != 0 ? Bits.LF & ((Stop & (~Stop + 1)) - 1) : Bits.LF;
        const std::uint64_t Text = ~(Bits.CR | Bits.LF);
        unsigned From = 0;
        for (std::uint64_t E = Ends; E != 0; E &= E - 1) {
            const unsigned At = static_cast<unsigned>(__builtin_ctzll(E));
            const std::uint64_t Span =
                (~std::uint64_t{0} >> (63 - At)) & (~std::uint64_t{0} << From);
            C.Tabs += static_cast<std::size_t>(__builtin_popcountll(Bits.First & Span));
            C.HasText = C.HasText || (Text & Span) != 0;
            C.EndRowAt(Shift + reinterpret_cast<std::uintptr_t>(P) + At);
            ++Ended;
            From = At + 1;
        }
        if (From != 0)
            Taken = P + From;
        if (Stop != 0)
            break;
        const std::uint64_t Rest = From < 64 ? ~std::uint64_t{0} << From : 0;
        C.Tabs += static_cast<std::size_t>(__builtin_popcountll(Bits.First & Rest));
        C.HasText = C.HasText || (Text & Rest) != 0;
        P += 64;
    }
    // The record not taken is read again from its start.
    C.Tabs = 0;
    C.HasText = false;
    Counts = C;
    Records = Ended;
    return Taken;
}

const char* CountRecordsPlain(const char* P, const char* End, char D, std::uintptr_t Shift,
                              TRowCounts& Counts, std::size_t& Records) {
    return CountRecordsOf<false>(P, End, D, Shift, Counts, Records);
}

#if defined(__x86_64__)
__attribute__((target("avx2,popcnt"))) const char* CountRecordsWide(const char* P, const char* End,
                                                                    char D, std::uintptr_t Shift,
                                                                    TRowCounts& Counts,
                                                                    std::size_t& Records) {
    return CountRecordsOf<true>(P, End, D, Shift, Counts, Records);
}
#endif

const char* CountRecords(const char* P, const char* End, char D, std::uintptr_t Shift,
                         TRowCounts& Counts, std::size_t& Records) {
#if defined(__x86_64__)
    static const bool Wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (Wide)
        return CountRecordsWide(P, End, D, Shift, Counts, Records);
#endif
    return CountRecordsPlain(P, End, D, Shift, Counts, Records);
}
#endif

// Bytes from P up to Limit copied to Out with the delimiter D made a TAB,
// up to the first quote or TAB of their own, where it returns; Out takes
// sixteen bytes more than it is given.
const char* CopyAsTabs(const char* P, const char* const Limit, const char D, char* Out) {
#if defined(__SSE2__)
    const __m128i Delimiter = _mm_set1_epi8(D), Quote = _mm_set1_epi8('"'),
                  Tab = _mm_set1_epi8('\t');
    while (Limit - P >= 16) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        const __m128i IsDelimiter = _mm_cmpeq_epi8(Bytes, Delimiter);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(Out),
            _mm_or_si128(_mm_andnot_si128(IsDelimiter, Bytes), _mm_and_si128(IsDelimiter, Tab)));
        const unsigned Stop = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(Bytes, Quote), _mm_cmpeq_epi8(Bytes, Tab))));
        if (Stop != 0)
            return P + __builtin_ctz(Stop);
        P += 16;
        Out += 16;
    }
#endif
    for (; P != Limit; ++P) {
        const char C = *P;
        if (C == '"' || C == '\t')
            return P;
        *Out++ = C == D ? '\t' : C;
    }
    return P;
}

// The record P to End, its break, with quoted fields: its delimiters
// counted in Count and, where Out is given, its cells' bytes copied to Out
// with a TAB between them, up to OutEnd; false where a quote is still open
// at End (a line break in quotes) or, with Out, a cell holds a TAB.
bool UnquoteRecord(const char* P, const char* const End, const char D, std::size_t& Count,
                   char* Out, char*& OutEnd) {
    Count = 0;
    for (;;) {
        if (P != End && *P == '"') {
            for (++P;;) {
                const char* const Quote = static_cast<const char*>(
                    std::memchr(P, '"', static_cast<std::size_t>(End - P)));
                if (!Quote)
                    return false;
                if (Out) {
                    if (std::memchr(P, '\t', static_cast<std::size_t>(Quote - P)))
                        return false;
                    std::memcpy(Out, P, static_cast<std::size_t>(Quote - P));
                    Out += Quote - P;
                }
                P = Quote + 1;
                if (P == End || *P != '"')
                    break;
                if (Out)
                    *Out++ = '"';
                ++P;
            }
        }
        // What follows, up to the delimiter, is text, a quote included.
        for (; P != End && *P != D; ++P) {
            if (Out) {
                if (*P == '\t')
                    return false;
                *Out++ = *P;
            }
        }
        if (P == End)
            break;
        ++Count;
        if (Out)
            *Out++ = '\t';
        ++P;
    }
    OutEnd = Out;
    return true;
}

// The most the writer copies in one run, which keeps its copy small.
constexpr std::size_t RunBytes = 32 * 1024;

// Enough of the start to judge the delimiter by: this many records, or
// this many bytes where the records are long.
constexpr std::size_t DetectRecords = 64;
constexpr std::size_t DetectBytes = 64 * 1024;

// The field count of each record with a byte.
struct TFieldCounts {
    std::vector<std::size_t> Records;
    std::size_t Fields = 0;
    bool PlainRecord(const char*, const char*, const char*) { return false; }
    const char* PlainRecords(const char* P, const char*, std::size_t&) { return P; }
    void Text(std::string_view) {}
    void Break() {}
    void EndField() { ++Fields; }
    void EndRecord(bool Empty, const char*) {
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

TCsvMeasure::TCsvMeasure(char Delimiter, bool FindCommands, bool FindNumbers)
    : Delimiter(Delimiter), FindCommands(FindCommands), Reader(Delimiter), Commands(FindCommands) {
    Counter.Delimiter = Delimiter;
    Counter.FindNumbers = FindNumbers;
}

void TCsvMeasure::Start(bool Complete) {
    Delimiter = DetectDelimiter(Head, Complete);
    Reader = TCsvReader(Delimiter);
    Counter.Delimiter = Delimiter;
    Counter.Fed = 0;
    Read(Head);
    std::string().swap(Head);
}

void TCsvMeasure::Read(std::string_view Block) {
    Counter.Shift = Counter.Fed - reinterpret_cast<std::uintptr_t>(Block.data());
    Counter.Fed += Block.size();
    Reader.Feed(Block, Counter);
}

void TCsvMeasure::Feed(std::string_view Block) {
    // The commands' names end at a delimiter or quote as at any other
    // byte that is no letter, so the raw bytes tell their packages.
    if (FindCommands)
        Commands.Feed(Block);
    if (Delimiter != 0)
        return Read(Block);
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
    Result.Size.LongestRow = Counter.Counts.Longest;
    Result.Size.Numbers = Counter.Cells.Columns;
    Result.Size.Packages = FindCommands ? Commands.Size().Packages : 0u;
    return Result;
}

TCsvWriter::TCsvWriter(TTableOptions Options, const TCsvSize& Size, TLineSink Sink)
    : TRowWriter(std::move(Options), Size.Size, std::move(Sink)), Reader(Size.Delimiter),
      Delimiter(Size.Delimiter) {}

bool TCsvMeasure::TCounter::PlainRecord(const char* P, const char* End, const char* Limit) {
    if (FindNumbers)
        return false;
    std::size_t Delimiters;
    char* None = nullptr;
    if (!ScanPlain(P, End, Limit, Delimiter, Delimiters, nullptr) &&
        !UnquoteRecord(P, End, Delimiter, Delimiters, nullptr, None))
        return false;
    Fields = Delimiters + 1;
    EndRecord(false, End);
    return true;
}

const char* TCsvMeasure::TCounter::PlainRecords(const char* P, const char* End,
                                                std::size_t& Records) {
    if (FindNumbers)
        return P;
#if defined(__SSE2__)
    return CountRecords(P, End, Delimiter, Shift, Counts, Records);
#else
    (void)End;
    (void)Records;
    return P;
#endif
}

// A run of records without quotes (nor TABs of their own) is copied as the
// text's rows are, by the escaper's row loop, their delimiters made TABs.
const char* TCsvWriter::TCells::PlainRecords(const char* P, const char* End, std::size_t& Records) {
    if (W.InHeader())
        return P;
    const char* const Limit =
        P + std::min<std::size_t>(static_cast<std::size_t>(End - P), RunBytes);
    const char* Stop;
    const char* From = P;
    if (W.Delimiter == '\t') {
        Stop = static_cast<const char*>(std::memchr(P, '"', static_cast<std::size_t>(Limit - P)));
        if (!Stop)
            Stop = Limit;
    } else {
        const std::size_t Size = static_cast<std::size_t>(Limit - P);
        if (W.Plain.size() < Size + 16)
            W.Plain.resize(std::max(Size + 16, 2 * W.Plain.size()));
        Stop = CopyAsTabs(P, Limit, W.Delimiter, W.Plain.data());
        From = W.Plain.data();
    }
    const void* LastLf = memrchr(P, '\n', static_cast<std::size_t>(Stop - P));
    if (!LastLf)
        return P;
    const char* const Past = static_cast<const char*>(LastLf) + 1;
    const char* Q = From;
    const char* const RunEnd = From + (Past - P);
    std::size_t Ended = 0;
    while (Q != RunEnd) {
        if (*Q == '\r' || *Q == '\n') {
            W.Escaper.EndRow(W.Current);
            W.EndRow(true, 1);
        } else {
            W.CopyRecord(Q, RunEnd);
        }
        ++Ended;
        if (*Q++ == '\r' && *Q == '\n')
            ++Q; // within the run, which ends at a LF
    }
    Records = Ended;
    return Past;
}

// A record is copied row for row, as copied text is, by the escaper's copy
// loop: its delimiters made TABs and its quoted fields unquoted, where it
// holds no TAB of its own that would then split a cell.
bool TCsvWriter::TCells::PlainRecord(const char* P, const char* End, const char* Limit) {
    if (W.InHeader())
        return false;
    const std::size_t Size = static_cast<std::size_t>(End - P);
    std::size_t Delimiters;
    if (W.Plain.size() < Size + 16)
        W.Plain.resize(std::max(Size + 16, 2 * W.Plain.size()));
    if (W.Delimiter == '\t' && ScanPlain(P, End, Limit, '\t', Delimiters, nullptr)) {
        // As it is.
    } else if (W.Delimiter != '\t' &&
               ScanPlain(P, End, Limit, W.Delimiter, Delimiters, W.Plain.data())) {
        P = W.Plain.data();
        End = P + Size;
    } else {
        // Quoted fields, unquoted, where none holds a line break or a TAB.
        char* OutEnd = nullptr;
        if (!UnquoteRecord(P, End, W.Delimiter, Delimiters, W.Plain.data(), OutEnd))
            return false;
        P = W.Plain.data();
        End = OutEnd;
    }
    W.CopyRecord(P, End);
    return true;
}

// A record in the text's form, copied and ended as the text's writer copies
// a row, in pieces where its LaTeX grows long.
void TCsvWriter::CopyRecord(const char*& P, const char* End) {
    std::size_t Tabs = 0;
    for (;;) {
        Escaper.CopyRow(P, End, Current, Tabs, SpillAt);
        if (P == End || *P == '\r' || *P == '\n')
            break;
        SpillRow();
    }
    Escaper.EndRow(Current);
    EndRow(false, Tabs + 1);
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
    if (Cells > 0)
        Current.Append(" & ");
    // The header's cells of S columns in braces, which siunitx then takes
    // as text, as the text's writer has them.
    const bool Braced = InHeader() && IsSiunitxLetter(ColumnLetter(Options, Shape(), Cells));
    ++Cells;
    if (Braced)
        Current.Append("{");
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
    if (Braced)
        Current.Append("}");
    Field.clear();
    Breaks = 0;
}

void TCsvWriter::TCells::EndRecord(bool Empty, const char*) {
    W.Escaper.EndRow(W.Current);
    W.EndRow(Empty, std::max<std::size_t>(W.Cells, 1));
    W.Cells = 0;
}

TCsvSize MeasureCsv(std::string_view Text, char Delimiter, bool FindCommands, bool FindNumbers) {
    TCsvMeasure Measure(Delimiter, FindCommands, FindNumbers);
    Measure.Feed(Text);
    return Measure.Finish();
}

TConversionReport ConvertCsv(std::string_view Text, const TTableOptions& Options, char Delimiter,
                             const TLineSink& Sink) {
    const TCsvSize Size =
        MeasureCsv(Text, Delimiter, Options.Escape == emMarkup, NeedsNumbers(Options));
    TConversionReport Refused;
    if (Size.Unclosed)
        return Refused;
    if (Size.Size.LongestRow > MaxRowBytes) {
        Refused.RowTooLong = true;
        return Refused;
    }
    TCsvWriter Writer(Options, Size, Sink);
    Writer.Feed(Text);
    Writer.Finish();
    return Writer.Report();
}

std::vector<std::string> ConvertCsv(std::string_view Text, const TTableOptions& Options,
                                    char Delimiter) {
    std::vector<std::string> Lines;
    ConvertCsv(Text, Options, Delimiter, [&Lines](std::string_view L) { Lines.emplace_back(L); });
    return Lines;
}

#include "Csv.h"

#include "ByteMasks.h"
#include "KnownCommands.h"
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
// Each bit the XOR of those up to it: of the quotes' bits, the bytes from
// an opening quote up to its closing one, which is not among them.
inline std::uint64_t PrefixXor(std::uint64_t X) {
    X ^= X << 1;
    X ^= X << 2;
    X ^= X << 4;
    X ^= X << 8;
    X ^= X << 16;
    X ^= X << 32;
    return X;
}

// The quotes of one round of 64 bytes as the reader takes them, where it
// can be told from bits: a quote opens at a field's start and closes at its
// end, or a doubled one follows it.
struct TQuoteState {
    bool Inside = false;    // the round before ended in quotes
    bool AfterBound = true; // ... in a delimiter or line break, or none before
    bool AfterQuote = false;
};
struct TQuotes {
    std::uint64_t Inside;  // in quotes: an opening quote and what follows it
    std::uint64_t Odd;     // a quote past a field's start or before its end
    std::uint64_t Doubled; // the first of a doubled quote, or a closing
                           // quote and an opening one together
};

// Bounds: the delimiters and line breaks; Next, the byte after the round.
inline TQuotes QuotesOf(std::uint64_t Quote, std::uint64_t Bounds, char Next, char D,
                        TQuoteState& S) {
    TQuotes R;
    R.Inside = PrefixXor(Quote) ^ (S.Inside ? ~std::uint64_t{0} : 0);
    const std::uint64_t Open = Quote & R.Inside, Close = Quote & ~R.Inside;
    const std::uint64_t BoundBefore = (Bounds << 1) | std::uint64_t{S.AfterBound};
    const std::uint64_t QuoteBefore = (Quote << 1) | std::uint64_t{S.AfterQuote};
    const std::uint64_t BoundAfter =
        (Bounds >> 1) | (std::uint64_t{Next == D || Next == '\n' || Next == '\r'} << 63);
    const std::uint64_t QuoteAfter = (Quote >> 1) | (std::uint64_t{Next == '"'} << 63);
    R.Odd = (Open & ~(BoundBefore | QuoteBefore)) | (Close & ~(BoundAfter | QuoteAfter));
    R.Doubled = Close & QuoteAfter;
    S.Inside = R.Inside >> 63;
    S.AfterBound = Bounds >> 63;
    S.AfterQuote = Quote >> 63;
    return R;
}

// The records from P, a record's start, that end at a LF before the last
// 64 bytes of the block, counted as the text's rounds count rows, with the
// delimiter in place of the TAB; their quoted fields may hold delimiters,
// doubled quotes and line breaks. Stops before a record with a lone CR or
// a quote that the bits cannot follow, which the reader takes field by
// field. Returns the start of the first record not taken, and in Lines the
// lines that those taken span.
// The package of the known command named after a backslash at P, its name
// read as the text's measure reads one; none where the name runs on to End,
// since the bytes not taken in rounds go to that measure whole.
__attribute__((noinline, cold)) unsigned PackageNamedAt(const char* P, const char* End) {
    const char* Q = P;
    while (Q != End && ((*Q >= 'a' && *Q <= 'z') || (*Q >= 'A' && *Q <= 'Z')) && Q - P < 32)
        ++Q;
    if (Q == End)
        return 0;
    const TKnownCommand* Command =
        FindCommand(std::string_view(P, static_cast<std::size_t>(Q - P)));
    return Command ? Command->Package : 0u;
}

// Width: the bytes of a load, 16, 32 or 64.
template <int Width>
inline __attribute__((always_inline)) const char*
CountRecordsOf(const char* P, const char* const End, const char D, const std::uintptr_t Shift,
               const bool FindCommands, TRowCounts& Counts, unsigned& Packages,
               std::size_t& Lines) {
    TRowCounts C = Counts; // in a local, which the loads cannot alias
    const char* Taken = P;
    std::size_t Passed = 0, Pending = 0;
    TQuoteState Quotes;
    bool AfterCR = false;
    while (End - P > 64) {
        TByteMasks Bits;
#if defined(__x86_64__)
        if constexpr (Width == 64)
            Bits = MasksAvx512(P, D, '"', true, '\\', FindCommands);
        else if constexpr (Width == 32)
            Bits = MasksAvx2(P, D, '"', true, '\\', FindCommands);
        else
#endif
            Bits = MasksSse2(P, D, '"', true, '\\', FindCommands);
        for (; Bits.Third != 0; Bits.Third &= Bits.Third - 1)
            Packages |= PackageNamedAt(P + __builtin_ctzll(Bits.Third) + 1, End);
        const std::uint64_t BeforeLF = (Bits.LF >> 1) | (std::uint64_t{P[64] == '\n'} << 63);
        std::uint64_t Outside = ~std::uint64_t{0};
        std::uint64_t Stop = Bits.CR & ~BeforeLF;
        std::uint64_t InnerBreaks = 0;
        if (Bits.Second != 0 || Quotes.Inside) {
            const TQuotes Q =
                QuotesOf(Bits.Second, Bits.First | Bits.LF | Bits.CR, P[64], D, Quotes);
            Outside = ~Q.Inside;
            Stop = Q.Odd | (Stop & Outside);
            InnerBreaks = (Bits.LF | (Bits.CR & ~BeforeLF)) & Q.Inside;
        } else {
            Quotes.AfterBound = (Bits.First | Bits.LF | Bits.CR) >> 63;
            Quotes.AfterQuote = false;
        }
        const std::uint64_t Before = Stop != 0 ? (Stop & (~Stop + 1)) - 1 : ~std::uint64_t{0};
        // The records' ends before the first stop.
        const std::uint64_t Ends = Bits.LF & Outside & Before;
        const std::uint64_t Cells = Bits.First & Outside;
        const std::uint64_t Text = ~(Bits.CR | Bits.LF);
        const std::uint64_t CrBefore = (Bits.CR << 1) | std::uint64_t{AfterCR};
        unsigned From = 0;
        for (std::uint64_t E = Ends; E != 0; E &= E - 1) {
            const unsigned At = static_cast<unsigned>(__builtin_ctzll(E));
            const std::uint64_t Span =
                (~std::uint64_t{0} >> (63 - At)) & (~std::uint64_t{0} << From);
            C.Tabs += static_cast<std::size_t>(__builtin_popcountll(Cells & Span));
            C.HasText = C.HasText || (Text & Span) != 0;
            // Ended at the CR of a pair, as the reader ends it.
            const unsigned Cr = static_cast<unsigned>(CrBefore >> At) & 1;
            C.EndRowAt(Shift + reinterpret_cast<std::uintptr_t>(P) + At - Cr);
            Passed +=
                Pending + 1 + static_cast<std::size_t>(__builtin_popcountll(InnerBreaks & Span));
            Pending = 0;
            From = At + 1;
        }
        if (From != 0)
            Taken = P + From;
        if (Stop != 0)
            break;
        const std::uint64_t Rest = From < 64 ? ~std::uint64_t{0} << From : 0;
        C.Tabs += static_cast<std::size_t>(__builtin_popcountll(Cells & Rest));
        C.HasText = C.HasText || (Text & Rest) != 0;
        Pending += static_cast<std::size_t>(__builtin_popcountll(InnerBreaks & Rest));
        AfterCR = Bits.CR >> 63;
        P += 64;
    }
    // The record not taken is read again from its start.
    C.Tabs = 0;
    C.HasText = false;
    Counts = C;
    Lines = Passed;
    return Taken;
}

const char* CountRecordsPlain(const char* P, const char* End, char D, std::uintptr_t Shift,
                              bool FindCommands, TRowCounts& Counts, unsigned& Packages,
                              std::size_t& Lines) {
    return CountRecordsOf<16>(P, End, D, Shift, FindCommands, Counts, Packages, Lines);
}

#if defined(__x86_64__)
__attribute__((target("avx2,popcnt"))) const char*
CountRecordsWide(const char* P, const char* End, char D, std::uintptr_t Shift, bool FindCommands,
                 TRowCounts& Counts, unsigned& Packages, std::size_t& Lines) {
    return CountRecordsOf<32>(P, End, D, Shift, FindCommands, Counts, Packages, Lines);
}

__attribute__((target("avx512f,avx512bw,popcnt"))) const char*
CountRecordsWidest(const char* P, const char* End, char D, std::uintptr_t Shift, bool FindCommands,
                   TRowCounts& Counts, unsigned& Packages, std::size_t& Lines) {
    return CountRecordsOf<64>(P, End, D, Shift, FindCommands, Counts, Packages, Lines);
}
#endif

const char* CountRecords(const char* P, const char* End, char D, std::uintptr_t Shift,
                         bool FindCommands, TRowCounts& Counts, unsigned& Packages,
                         std::size_t& Lines) {
#if defined(__x86_64__)
    if (RunsAvx512Bw())
        return CountRecordsWidest(P, End, D, Shift, FindCommands, Counts, Packages, Lines);
    if (RunsAvx2())
        return CountRecordsWide(P, End, D, Shift, FindCommands, Counts, Packages, Lines);
#endif
    return CountRecordsPlain(P, End, D, Shift, FindCommands, Counts, Packages, Lines);
}
#endif

#if defined(__SSE2__)
// One round's positions of LF, CR, the delimiter, the quote and the TAB,
// its 64 bytes stored at Out with each delimiter made a TAB.
struct TRoundMasks {
    std::uint64_t LF = 0, CR = 0, Delimiter = 0, Quote = 0, Tab = 0;
};

inline __attribute__((always_inline)) TRoundMasks StoreAsTabsSse2(const char* P, char D,
                                                                  char* Out) {
    TRoundMasks M;
    for (int I = 0; I < 4; ++I) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 16 * I));
        const auto Of = [V](char C) { return _mm_cmpeq_epi8(V, _mm_set1_epi8(C)); };
        const auto Bits = [](__m128i Is) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(Is)));
        };
        const __m128i IsDelimiter = Of(D), Tab = _mm_set1_epi8('\t');
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(Out + 16 * I),
            _mm_or_si128(_mm_andnot_si128(IsDelimiter, V), _mm_and_si128(IsDelimiter, Tab)));
        M.LF |= Bits(Of('\n')) << (16 * I);
        M.CR |= Bits(Of('\r')) << (16 * I);
        M.Delimiter |= Bits(IsDelimiter) << (16 * I);
        M.Quote |= Bits(Of('"')) << (16 * I);
        M.Tab |= Bits(Of('\t')) << (16 * I);
    }
    return M;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline TRoundMasks StoreAsTabsAvx2(const char* P, char D,
                                                                   char* Out) {
    TRoundMasks M;
    for (int I = 0; I < 2; ++I) {
        const __m256i V = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 32 * I));
        const auto Of = [V](char C) __attribute__((target("avx2"))) {
            return _mm256_cmpeq_epi8(V, _mm256_set1_epi8(C));
        };
        const auto Bits = [](__m256i Is) __attribute__((target("avx2"))) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(Is)));
        };
        const __m256i IsDelimiter = Of(D);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + 32 * I),
                            _mm256_blendv_epi8(V, _mm256_set1_epi8('\t'), IsDelimiter));
        M.LF |= Bits(Of('\n')) << (32 * I);
        M.CR |= Bits(Of('\r')) << (32 * I);
        M.Delimiter |= Bits(IsDelimiter) << (32 * I);
        M.Quote |= Bits(Of('"')) << (32 * I);
        M.Tab |= Bits(Of('\t')) << (32 * I);
    }
    return M;
}

__attribute__((target("avx512f,avx512bw"))) inline TRoundMasks
StoreAsTabsAvx512(const char* P, char D, char* Out) {
    const __m512i V = _mm512_loadu_si512(P);
    const auto Of = [V](char C) __attribute__((target("avx512f,avx512bw"))) {
        return static_cast<std::uint64_t>(_mm512_cmpeq_epi8_mask(V, _mm512_set1_epi8(C)));
    };
    TRoundMasks M;
    M.Delimiter = Of(D);
    _mm512_storeu_si512(Out, _mm512_mask_blend_epi8(M.Delimiter, V, _mm512_set1_epi8('\t')));
    M.LF = Of('\n');
    M.CR = Of('\r');
    M.Quote = Of('"');
    M.Tab = Of('\t');
    return M;
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) inline char*
DropQuotesAvx512(char* Round, std::uint64_t Quotes) {
    const __m512i Copied = _mm512_loadu_si512(Round);
    _mm512_storeu_si512(Round, _mm512_maskz_compress_epi8(~Quotes, Copied));
    return Round + (64 - __builtin_popcountll(Quotes));
}
#endif

// Takes the quotes (Quotes, as bits) out of the 64 bytes at Round; returns
// the end of what is left.
template <int Width>
inline __attribute__((always_inline)) char* DropQuotes(char* Round, std::uint64_t Quotes) {
#if defined(__x86_64__)
    if constexpr (Width == 64)
        return DropQuotesAvx512(Round, Quotes);
#endif
    char* Kept = Round;
    unsigned From = 0;
    for (std::uint64_t Q = Quotes; Q != 0; Q &= Q - 1) {
        const unsigned At = static_cast<unsigned>(__builtin_ctzll(Q));
        std::memmove(Kept, Round + From, At - From);
        Kept += At - From;
        From = At + 1;
    }
    std::memmove(Kept, Round + From, 64 - From);
    return Kept + (64 - From);
}

// The records from P, a record's start, that end at a LF before Limit's
// last 64 bytes, copied to Out in the text's form: delimiters made TABs,
// and quoted fields unquoted where they hold no line break, no TAB and no
// doubled quote; stops before a record with a lone CR, a TAB of its own or
// a quote that the bits cannot follow, which the reader takes field by
// field. Returns the start of the first record not taken, and in OutPast
// the end of their copy; Out takes 64 bytes more than it is given.
template <int Width>
inline __attribute__((always_inline)) const char*
CopyRecordsOf(const char* P, const char* const Limit, const char D, char* Out, char*& OutPast) {
    const char* Taken = P;
    OutPast = Out;
    TQuoteState Quotes;
    const std::uint64_t TabStops = D == '\t' ? 0 : ~std::uint64_t{0};
    while (Limit - P > 64) {
        TRoundMasks M;
#if defined(__x86_64__)
        if constexpr (Width == 64)
            M = StoreAsTabsAvx512(P, D, Out);
        else if constexpr (Width == 32)
            M = StoreAsTabsAvx2(P, D, Out);
        else
#endif
            M = StoreAsTabsSse2(P, D, Out);
        const std::uint64_t Breaks = M.LF | M.CR;
        // A lone CR too, which an empty quoted field after it would join
        // to the next LF once unquoted.
        const std::uint64_t BeforeLF = (M.LF >> 1) | (std::uint64_t{P[64] == '\n'} << 63);
        std::uint64_t Stop = (M.Tab & TabStops) | (M.CR & ~BeforeLF);
        if (M.Quote != 0 || Quotes.Inside) {
            const TQuotes Q = QuotesOf(M.Quote, M.Delimiter | Breaks, P[64], D, Quotes);
            Stop |= Q.Odd | Q.Doubled | ((Breaks | M.Tab) & Q.Inside);
            // A delimiter in quotes is the cell's own; the quotes go.
            for (std::uint64_t In = M.Delimiter & Q.Inside; In != 0; In &= In - 1)
                Out[__builtin_ctzll(In)] = D;
        } else {
            Quotes.AfterBound = (M.Delimiter | Breaks) >> 63;
            Quotes.AfterQuote = false;
        }
        char* const Round = Out;
        Out += 64;
        if (M.Quote != 0)
            Out = DropQuotes<Width>(Round, M.Quote);
        const std::uint64_t Before = Stop != 0 ? (Stop & (~Stop + 1)) - 1 : ~std::uint64_t{0};
        // The last record's end before the first stop; in quotes there is none.
        if (const std::uint64_t Ends = M.LF & Before; Ends != 0) {
            const unsigned At = 63u - static_cast<unsigned>(__builtin_clzll(Ends));
            const std::uint64_t Upto = ~std::uint64_t{0} >> (63 - At);
            Taken = P + At + 1;
            OutPast = Round + At + 1 - __builtin_popcountll(M.Quote & Upto);
        }
        if (Stop != 0)
            break;
        P += 64;
    }
    return Taken;
}

const char* CopyRecordsPlain(const char* P, const char* Limit, char D, char* Out, char*& OutPast) {
    return CopyRecordsOf<16>(P, Limit, D, Out, OutPast);
}

#if defined(__x86_64__)
__attribute__((target("avx2,popcnt"))) const char*
CopyRecordsWide(const char* P, const char* Limit, char D, char* Out, char*& OutPast) {
    return CopyRecordsOf<32>(P, Limit, D, Out, OutPast);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) const char*
CopyRecordsWidest(const char* P, const char* Limit, char D, char* Out, char*& OutPast) {
    return CopyRecordsOf<64>(P, Limit, D, Out, OutPast);
}
#endif

const char* CopyRecords(const char* P, const char* Limit, char D, char* Out, char*& OutPast) {
#if defined(__x86_64__)
    if (RunsAvx512Vbmi2())
        return CopyRecordsWidest(P, Limit, D, Out, OutPast);
    if (RunsAvx2())
        return CopyRecordsWide(P, Limit, D, Out, OutPast);
#endif
    return CopyRecordsPlain(P, Limit, D, Out, OutPast);
}
#endif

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
constexpr std::size_t DetectBytes = TCsvMeasure::HeadBytes;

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
    : Delimiter(Delimiter), Reader(Delimiter), Widths(Delimiter, true) {
    Counter.Delimiter = Delimiter;
    Counter.FindCommands = FindCommands;
    Counter.Commands = TTextMeasure::CommandsOnly();
    Counter.FindNumbers = FindNumbers;
}

char TCsvMeasure::JudgeDelimiter(std::string_view Head, bool Complete) {
    // Judged by the first records only, however much the first blocks hold.
    std::string_view Judged = Head.substr(0, DetectBytes);
    std::size_t Records = 0;
    for (std::size_t At = 0; (At = Judged.find('\n', At)) != std::string_view::npos; ++At) {
        if (++Records == DetectRecords) {
            Judged = Judged.substr(0, At + 1);
            break;
        }
    }
    return DetectDelimiter(Judged, Complete && Judged.size() == Head.size());
}

void TCsvMeasure::StartPiece(std::uint64_t Offset, bool AfterCR) {
    Counter.Fed = static_cast<std::uintptr_t>(Offset);
    Counter.Counts.StartPiece(Counter.Fed);
    Widths.SkipSample();
    if (AfterCR)
        Reader.StartAfterCR();
}

bool TCsvMeasure::Join(const TCsvMeasure& Piece) {
    if (Counter.FindNumbers || !Widths.Sampled() ||
        !Counter.Counts.Join(Piece.Counter.Counts, Piece.Marked))
        return false;
    Reader = Piece.Reader;
    Counter.Fields = Piece.Counter.Fields;
    Counter.Fed = Piece.Counter.Fed;
    if (Counter.FindCommands)
        Counter.Packages |= Piece.Counter.Packages | Piece.Counter.Commands.Size().Packages;
    return true;
}

void TCsvMeasure::Start(bool Complete) {
    Delimiter = JudgeDelimiter(Head, Complete);
    Reader = TCsvReader(Delimiter);
    Widths = TColumnWidths(Delimiter, true);
    Counter.Delimiter = Delimiter;
    Counter.Fed = 0;
    Read(Head);
    std::string().swap(Head);
}

void TCsvMeasure::Read(std::string_view Block) {
    Counter.Shift = Counter.Fed - reinterpret_cast<std::uintptr_t>(Block.data());
    Counter.Fed += Block.size();
    Counter.Covered = Block.data();
    Widths.Feed(Block);
    Reader.Feed(Block, Counter);
    Counter.FeedCommands(Block.data() + Block.size());
}

void TCsvMeasure::Feed(std::string_view Block) {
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
    Result.Size.WidestCells = Widths.Characters(Counter.Counts.Longest, Counter.Counts.Columns);
    Result.Size.Numbers = Counter.Cells.Columns;
    Result.Size.Packages =
        Counter.FindCommands ? Counter.Commands.Size().Packages | Counter.Packages : 0u;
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
                                                std::size_t& Lines) {
    if (FindNumbers)
        return P;
#if defined(__SSE2__)
    const char* const Past =
        CountRecords(P, End, Delimiter, Shift, FindCommands, Counts, Packages, Lines);
    if (Past != P) {
        FeedCommands(P);
        Covered = Past;
    }
    return Past;
#else
    (void)End;
    (void)Lines;
    return P;
#endif
}

// A run of records is copied as the text's rows are, by the escaper's row
// loop, in the text's form.
const char* TCsvWriter::TCells::PlainRecords(const char* P, const char* End, std::size_t& Lines) {
#if defined(__SSE2__)
    // Not before the first row: a record of one empty quoted field is a
    // row, but its copy an empty line, which there is none.
    if (W.RowsWritten() == 0)
        return P;
    const char* const Limit =
        P + std::min<std::size_t>(static_cast<std::size_t>(End - P), RunBytes);
    char* const Run = W.Plain.Reserve(RunBytes + 64);
    char* RunEnd = nullptr;
    const char* const Past = CopyRecords(P, Limit, W.Delimiter, Run, RunEnd);
    if (Past == P)
        return P;
    const char* Q = Run;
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
    Lines = Ended;
    return Past;
#else
    (void)End;
    (void)Lines;
    return P;
#endif
}

// A record is copied row for row, as copied text is, by the escaper's copy
// loop: its delimiters made TABs and its quoted fields unquoted, where it
// holds no TAB of its own that would then split a cell.
bool TCsvWriter::TCells::PlainRecord(const char* P, const char* End, const char* Limit) {
    if (W.InHeader())
        return false;
    const std::size_t Size = static_cast<std::size_t>(End - P);
    std::size_t Delimiters;
    char* const Room = W.Plain.Reserve(Size + 16);
    if (W.Delimiter == '\t' && ScanPlain(P, End, Limit, '\t', Delimiters, nullptr)) {
        // As it is.
    } else if (W.Delimiter != '\t' && ScanPlain(P, End, Limit, W.Delimiter, Delimiters, Room)) {
        P = Room;
        End = P + Size;
    } else {
        // Quoted fields, unquoted, where none holds a line break or a TAB.
        char* OutEnd = nullptr;
        if (!UnquoteRecord(P, End, W.Delimiter, Delimiters, Room, OutEnd))
            return false;
        P = Room;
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

void TCsvWriter::Resume(const TRowMark& Mark, bool AfterCR) {
    ResumeRows(Mark.Rows);
    if (AfterCR)
        Reader.StartAfterCR();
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
        AppendCellText(Field);
    } else {
        // Each line escaped as a cell of its own, as a grid's lines are.
        OpenCellLines(OwnLetter(Options), Current);
        std::string_view Rest = Field;
        for (;;) {
            const std::size_t Break = Rest.find('\n');
            AppendCellText(Rest.substr(0, Break));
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

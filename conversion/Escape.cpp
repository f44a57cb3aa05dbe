#include "Escape.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view TextBackslash = "\\textbackslash{}";
constexpr std::string_view TextCircumflex = "\\textasciicircum{}";
constexpr std::string_view TextTilde = "\\textasciitilde{}";
constexpr std::string_view CellSeparator = " & ";

// Input taken per reservation of output room.
constexpr std::size_t StretchBytes = 16 * 1024;
// Room past the end that the 16-byte stores may write.
constexpr std::size_t StoreSlack = 32;

// The tables: one per escape mode, and markup's in math besides.
enum TTableKind { tkPercent, tkText, tkMarkup, tkMarkupMath };

enum TByteKind : unsigned char {
    bkPlain, // a table lookup: itself or a short escape
    bkLong,  // an escape longer than one store
    bkStop,  // the row's end, markup's own bytes and the TAB that ends its cells
};

// What each byte becomes under one table, inside a row (where a TAB
// separates cells and CR or LF ends the row) or in a text of its own.
struct TEscapeTable {
    struct alignas(16) TShort {
        char Bytes[16] = {};
    };
    std::string_view Long[256] = {};
    TShort Short[256];
    unsigned char Length[256] = {}; // of Short; 0 for a long one
    TByteKind Kind[256] = {};
    std::size_t MaxExpansion = 1; // the most bytes one input byte becomes
    // The bytes that a lookup replaces, and those that stop the copy loop.
    char Replaced[16] = {}, Stops[16] = {};
    int ReplacedCount = 0, StopCount = 0;

    constexpr void Set(char C, std::string_view Text, TByteKind As = bkPlain) {
        const auto I = static_cast<unsigned char>(C);
        Kind[I] = As == bkPlain && Text.size() > sizeof Short[I].Bytes ? bkLong : As;
        Long[I] = Text;
        // A stop keeps its short form too, for markup's rounds.
        const bool Fits = Kind[I] != bkLong;
        for (std::size_t J = 0; J < sizeof Short[I].Bytes; ++J)
            Short[I].Bytes[J] = Fits && J < Text.size() ? Text[J] : '\0';
        Length[I] = Fits ? static_cast<unsigned char>(Text.size()) : 0;
        MaxExpansion = std::max(MaxExpansion, Text.size());
    }
    // A backslash before the byte; Pairs holds "\\C" for each byte C.
    constexpr void Escape(std::string_view Pairs) {
        for (std::size_t I = 0; I + 1 < Pairs.size(); I += 2)
            Set(Pairs[I + 1], Pairs.substr(I, 2));
    }

    // TabStops: markup's TAB stops the copy, so that its cell's end is seen.
    constexpr TEscapeTable(TTableKind Table, bool InRow, bool TabStops = true) {
        for (int C = 0; C < 256; ++C) {
            Short[C].Bytes[0] = static_cast<char>(C);
            Length[C] = 1;
        }
        const bool Markup = Table == tkMarkup || Table == tkMarkupMath;
        if (InRow) {
            Set('\t', CellSeparator, Markup && TabStops ? bkStop : bkPlain);
            Set('\r', "", bkStop);
            Set('\n', "", bkStop);
        }
        if (Table == tkPercent) {
            Escape("\\%");
        } else if (Table == tkText) {
            Escape("\\{\\}\\$\\&\\#\\%\\_");
            Set('\\', TextBackslash);
            Set('^', TextCircumflex);
            Set('~', TextTilde);
        } else if (Markup) {
            Escape("\\%\\&\\#");
            if (Table != tkMarkupMath) {
                Escape("\\_");
                Set('^', TextCircumflex);
            }
            for (const char C : {'\\', '$', '{', '}'})
                Set(C, "", bkStop);
        }
        for (int C = 0; C < 256; ++C) {
            if (Kind[C] != bkPlain)
                Stops[StopCount++] = static_cast<char>(C);
            else if (Length[C] != 1 || Short[C].Bytes[0] != static_cast<char>(C))
                Replaced[ReplacedCount++] = static_cast<char>(C);
        }
    }
};

template <TTableKind Table, bool InRow> inline constexpr TEscapeTable Tables(Table, InRow);

inline char* Put(char* Out, std::string_view Text) {
    std::memcpy(Out, Text.data(), Text.size());
    return Out + Text.size();
}

inline char* PutEscaped(char* Out, char C) {
    Out[0] = '\\';
    Out[1] = C;
    return Out + 2;
}

// Output room for Bytes of input under table T, with one byte more for a
// backslash held from the last piece.
inline std::size_t Room(const TEscapeTable& T, std::size_t Bytes) {
    return T.MaxExpansion * (Bytes + 1) + StoreSlack;
}

// A table's two replaced bytes' escapes, the second first.
struct TPair {
    TEscapeTable::TShort Bytes[2];
    unsigned char Length[2] = {};
    constexpr explicit TPair(const TEscapeTable& T) {
        for (int I = 0; I < 2; ++I) {
            const auto C = static_cast<unsigned char>(T.Replaced[1 - I]);
            Bytes[I] = T.Short[C];
            Length[I] = T.Length[C];
        }
    }
};
template <TTableKind Table, bool InRow> inline constexpr TPair Pair(Tables<Table, InRow>);

#if defined(__SSE2__)
inline __m128i Load(const char* At) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
}
inline void Store(char* At, __m128i V) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(At), V);
}

// One step of a round: the byte at At of the sixteen from P becomes Length
// bytes of Text, by one store, and the bytes after it are stored again
// behind them. Placed counts the round's bytes already accounted for.
inline void ReplaceAt(const char* P, unsigned At, const char* Text, unsigned Length, char*& Out,
                      unsigned& Placed) {
    Out += At - Placed;
    Store(Out, Load(Text));
    Out += Length;
    Placed = At + 1;
    Store(Out, Load(P + Placed));
}

// The positions among sixteen bytes that hold one of Count bytes, as bits.
inline unsigned MaskOf(__m128i V, const char* Bytes, int Count) {
    __m128i Mask = _mm_setzero_si128();
    for (int I = 0; I < Count; ++I)
        Mask = _mm_or_si128(Mask, _mm_cmpeq_epi8(V, _mm_set1_epi8(Bytes[I])));
    return static_cast<unsigned>(_mm_movemask_epi8(Mask));
}
#endif

// Copies bytes from P to Out through table T, and stops at the first byte
// that needs more than a lookup, or at End. Out needs Room() past it.
template <TTableKind Table, bool InRow>
inline char* CopyPlain(const char*& From, const char* End, char* Out, std::size_t& TabsSeen) {
    constexpr const TEscapeTable& T = Tables<Table, InRow>;
    // Locals, so that the stores through Out need not reload them.
    const char* P = From;
    std::size_t Tabs = 0;
    bool Stopped = false;
#if defined(__SSE2__)
    // Sixteen bytes a round, stored whole; each byte to replace gets one
    // store of its escape. Loads reach at most 31 bytes past P.
    while (!Stopped && End - P >= 32) {
        const __m128i V = Load(P);
        Store(Out, V);
        const unsigned Stops = MaskOf(V, T.Stops, T.StopCount);
        const unsigned Stop = Stops != 0 ? static_cast<unsigned>(__builtin_ctz(Stops)) : 16;
        unsigned Replace = MaskOf(V, T.Replaced, T.ReplacedCount) & ((1u << Stop) - 1);
        unsigned Placed = 0; // bytes of this round already accounted for
        if constexpr (T.ReplacedCount == 2) {
            // Two bytes to replace, as a TAB and "%" in percent mode, mixed
            // at random: which one comes from the mask, with no branch.
            const unsigned First = MaskOf(V, T.Replaced, 1);
            while (Replace != 0) {
                const unsigned At = static_cast<unsigned>(__builtin_ctz(Replace));
                Replace &= Replace - 1;
                const unsigned Which = (First >> At) & 1;
                ReplaceAt(P, At, Pair<Table, InRow>.Bytes[Which].Bytes,
                          Pair<Table, InRow>.Length[Which], Out, Placed);
                if constexpr (InRow && T.Replaced[0] == '\t')
                    Tabs += Which;
            }
        }
        while (Replace != 0) {
            const unsigned At = static_cast<unsigned>(__builtin_ctz(Replace));
            Replace &= Replace - 1;
            const auto C = static_cast<unsigned char>(P[At]);
            ReplaceAt(P, At, T.Short[C].Bytes, T.Length[C], Out, Placed);
            if constexpr (InRow)
                Tabs += C == '\t';
        }
        Out += Stop - Placed;
        P += Stop;
        Stopped = Stop < 16;
    }
#endif
    for (; !Stopped && P != End; ++P) {
        const auto C = static_cast<unsigned char>(*P);
        if (T.Kind[C] != bkPlain)
            break;
        std::memcpy(Out, T.Short[C].Bytes, sizeof T.Short[C].Bytes);
        Out += T.Length[C];
        if constexpr (InRow)
            Tabs += C == '\t';
    }
    From = P;
    TabsSeen += Tabs;
    return Out;
}

constexpr TTableKind TableOf(TEscapeMode Mode) {
    return Mode == emPercent ? tkPercent : Mode == emText ? tkText : tkMarkup;
}

#if defined(__SSE2__)
// An escape as two 16-byte stores write it.
struct alignas(16) TStoreBytes {
    char Bytes[32] = {};
    constexpr explicit TStoreBytes(std::string_view Text) {
        for (std::size_t I = 0; I < Text.size(); ++I)
            Bytes[I] = Text[I];
    }
};
constexpr TStoreBytes CircumflexBytes(TextCircumflex), BackslashBytes(TextBackslash),
    CloseBytes("\\}");

// Markup's rounds take their table by the state of the cell: clean, where a
// TAB separates the next cell, this one; with braces open or in math, where
// a TAB must stop so that the cell is mended first, the scalar loop's own.
inline constexpr TEscapeTable RoundClean(tkMarkup, true, false);

// The bytes that markup mode may act on, as four ranges: TAB to CR, "#" to
// "&", "\\" to "_" and "{" to "}"; the few others in them replace
// themselves.
inline unsigned MarkupMask(__m128i V) {
    const auto InRange = [V](char First, char Last) {
        const __m128i Offset = _mm_sub_epi8(V, _mm_set1_epi8(First));
        const __m128i Over = _mm_subs_epu8(Offset, _mm_set1_epi8(static_cast<char>(Last - First)));
        return _mm_cmpeq_epi8(Over, _mm_setzero_si128());
    };
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(InRange('\t', '\r'), InRange('#', '&')),
                                       _mm_or_si128(InRange('\\', '_'), InRange('{', '}')))));
}
#endif

} // namespace

// Markup mode inside a row, sixteen bytes a round, as CopyPlain, but acting
// on dollars, braces and backslash pairs within the round, where they are
// markup and stay in place; the table follows the cell's state. Stops, with
// P at it, at a byte that needs the caller: the row's end, a TAB that ends a
// cell to mend, a backslash whose pair lies in the next round; and where
// fewer than 32 bytes are left.
char* TCellEscaper::CopyMarkupRounds(const char*& From, const char* const End, char* Out,
                                     std::size_t& Tabs) {
#if defined(__SSE2__)
    // The members' state in locals, which the stores through Out cannot alias.
    const char* P = From;
    unsigned Math = InMath;
    std::size_t Depth = OpenDepth;
    std::size_t Tabbed = 0;
    bool Stopped = false;
    const auto TableFor = [](unsigned InMath, std::size_t Open) {
        return InMath      ? &Tables<tkMarkupMath, true>
               : Open != 0 ? &Tables<tkMarkup, true>
                           : &RoundClean;
    };
    const TEscapeTable* T = TableFor(Math, Depth);
    while (!Stopped && End - P >= 32) {
        const __m128i V = Load(P);
        Store(Out, V);
        unsigned Mask = MarkupMask(V);
        unsigned Placed = 0; // bytes of this round already accounted for
        // The caret's escape is the one longer than a store.
        const auto Replace = [&](unsigned At, const char* Text, unsigned Length) {
            if (Length > 16)
                Store(Out + (At - Placed) + 16, Load(Text + 16));
            ReplaceAt(P, At, Text, Length, Out, Placed);
        };
        while (Mask != 0) {
            const unsigned At = static_cast<unsigned>(__builtin_ctz(Mask));
            Mask &= Mask - 1;
            const auto C = static_cast<unsigned char>(P[At]);
            if (T->Kind[C] == bkPlain) {
                ReplaceAt(P, At, T->Short[C].Bytes, T->Length[C], Out, Placed);
                Tabbed += C == '\t';
                continue;
            }
            if (C == '$') {
                Math ^= 1;
            } else if (C == '{') {
                ++Depth;
            } else if (C == '}') {
                if (Depth == 0)
                    Replace(At, CloseBytes.Bytes, 2); // a brace never opened
                else
                    --Depth;
            } else if (C == '^') {
                Replace(At, CircumflexBytes.Bytes, TextCircumflex.size()); // outside math
            } else if (C == '\\' && At < 15) {
                const char After = P[At + 1];
                if (After == '\t' || After == '\r' || After == '\n')
                    Replace(At, BackslashBytes.Bytes, TextBackslash.size());
                else
                    Mask &= ~(2u << At); // the pair stays as it is
            } else {
                // The row's end, a TAB that ends a cell to mend, or a
                // backslash whose pair is in the next round: the caller's.
                Out += At - Placed;
                Placed = At;
                Stopped = true;
                break;
            }
            T = TableFor(Math, Depth);
        }
        Out += (Stopped ? Placed : 16) - Placed;
        P += Stopped ? Placed : 16;
    }
    From = P;
    InMath = Math;
    OpenDepth = Depth;
    Tabs += Tabbed;
#else
    (void)From, (void)End, (void)Tabs;
#endif
    return Out;
}

// Copies from P to the end of the row or of the stretch that one
// reservation covers; false at the row's break.
template <TEscapeMode M, bool InRow>
inline __attribute__((always_inline)) bool
TCellEscaper::CopyStretch(const char*& P, const char* const End, TLineBuffer& Buffer,
                          std::size_t& Tabs) {
    constexpr const TEscapeTable& T = Tables<TableOf(M), InRow>;
    const char* const Stop =
        P + std::min<std::size_t>(static_cast<std::size_t>(End - P), StretchBytes);
    const auto EndsCell = [](char C) { return InRow && (C == '\t' || C == '\r' || C == '\n'); };
    const auto Reserve = [&Buffer, &P, Stop, &T] {
        return Buffer.Reserve(Room(T, static_cast<std::size_t>(Stop - P)));
    };
    char* Out = Reserve();
    if (M == emMarkup && PendingBackslash) {
        // The backslash ended the last piece: the pair is kept, unless the
        // cell ends here.
        PendingBackslash = false;
        if (EndsCell(*P)) {
            Out = Put(Out, TextBackslash);
        } else {
            Out = PutEscaped(Out, *P);
            ++P;
        }
    }
    if (M == emMarkup && RowStart == NoRow)
        RowStart = static_cast<std::size_t>(Out - Buffer.Begin());
    for (;;) {
        if constexpr (M != emMarkup)
            Out = CopyPlain<TableOf(M), InRow>(P, Stop, Out, Tabs);
        else if (Out = InRow ? CopyMarkupRounds(P, Stop, Out, Tabs) : Out; InRow && Stop - P >= 32)
            ; // the rounds stopped at a byte for the switch below
        else if (InMath)
            Out = CopyPlain<tkMarkupMath, InRow>(P, Stop, Out, Tabs);
        else
            Out = CopyPlain<tkMarkup, InRow>(P, Stop, Out, Tabs);
        if (P == Stop)
            break;
        const auto C = static_cast<unsigned char>(*P);
        if (InRow && (C == '\r' || C == '\n'))
            break;
        if constexpr (M == emMarkup) {
            switch (C) {
            case '\t':
                Buffer.SetEnd(Out);
                EndCell(Buffer);
                Out = Put(Reserve(), CellSeparator);
                ++Tabs;
                ++P;
                continue;
            case '$':
                InMath = !InMath;
                *Out++ = '$';
                ++P;
                continue;
            case '{':
                ++OpenDepth;
                *Out++ = '{';
                ++P;
                continue;
            case '}':
                if (OpenDepth == 0) {
                    Out = PutEscaped(Out, '}');
                } else {
                    --OpenDepth;
                    *Out++ = '}';
                }
                ++P;
                continue;
            case '\\':
                if (P + 1 == Stop) {
                    PendingBackslash = true;
                    ++P;
                } else if (EndsCell(P[1])) {
                    Out = Put(Out, TextBackslash);
                    ++P;
                } else {
                    Out = PutEscaped(Out, P[1]);
                    P += 2;
                }
                continue;
            default:
                break;
            }
        }
        Out = Put(Out, T.Long[C]); // an escape longer than one store
        ++P;
    }
    Buffer.SetEnd(Out);
    return P == Stop;
}

// The cell ended with braces open or math unclosed. Its output holds its
// dollars and braces as they were written, as markup, so they pair up there
// as in the input. From the first unpaired one on, each brace left open and
// the dollar left alone become escapes, and what followed that dollar is
// text again, so its "_" and "^" are escaped as outside math.
void TCellEscaper::MendCell(TLineBuffer& Buffer) {
    const std::size_t End = Buffer.Length();
    const char* const Data = Buffer.Begin();
    // The cell begins after the row's last separator: markup escapes every
    // "&" of a cell, so a bare one after a space is a separator's.
    std::size_t CellStart = End;
    while (CellStart > RowStart + 1 && !(Data[CellStart - 1] == '&' && Data[CellStart - 2] == ' '))
        --CellStart;
    CellStart = CellStart > RowStart + 1 ? CellStart + 1 : RowStart;
    Opens.clear();
    std::size_t Dollar = End;
    bool Odd = false;
    for (std::size_t I = CellStart; I < End; ++I) {
        switch (Data[I]) {
        case '\\':
            ++I;
            break;
        case '$':
            Odd = !Odd;
            Dollar = I;
            break;
        case '{':
            Opens.push_back(I);
            break;
        case '}':
            if (!Opens.empty()) // every raw close was paired when written
                Opens.pop_back();
            break;
        default:
            break;
        }
    }
    if (!Odd)
        Dollar = End;
    const std::size_t Start = std::min(Opens.empty() ? End : Opens.front(), Dollar);
    char* Out = Mended.Reserve(TextCircumflex.size() * (End - Start));
    auto Open = Opens.begin();
    for (std::size_t I = Start; I < End; ++I) {
        const char C = Data[I];
        if (Open != Opens.end() && *Open == I) {
            ++Open;
            Out = PutEscaped(Out, '{');
        } else if (I < Dollar) {
            *Out++ = C;
        } else if (I == Dollar) {
            Out = PutEscaped(Out, '$');
        } else if (C == '\\' && I + 1 < End) {
            *Out++ = C; // a pair stays whole
            *Out++ = Data[++I];
        } else if (C == '_') {
            Out = PutEscaped(Out, '_');
        } else if (C == '^') {
            Out = Put(Out, TextCircumflex);
        } else {
            *Out++ = C;
        }
    }
    Mended.SetEnd(Out);
    Buffer.SetEnd(Data + Start);
    Buffer.Append(Mended.View());
    Mended.Assign({});
}

void TCellEscaper::CopyRow(const char*& P, const char* const End, TLineBuffer& Row,
                           std::size_t& Tabs) {
    bool More = true;
    while (More && P != End) {
        switch (Mode) {
        case emMarkup:
            More = CopyStretch<emMarkup, true>(P, End, Row, Tabs);
            break;
        case emText:
            More = CopyStretch<emText, true>(P, End, Row, Tabs);
            break;
        case emPercent:
            More = CopyStretch<emPercent, true>(P, End, Row, Tabs);
            break;
        }
    }
}

void TCellEscaper::EndCell(TLineBuffer& Out) {
    if (PendingBackslash) {
        Out.Append(TextBackslash);
        PendingBackslash = false;
    }
    if (InMath || OpenDepth != 0)
        MendCell(Out);
    InMath = false;
    OpenDepth = 0;
}

void TCellEscaper::AppendText(std::string_view Text, TLineBuffer& Out) {
    const char* P = Text.data();
    const char* const End = P + Text.size();
    std::size_t NoTabs = 0;
    while (P != End) {
        switch (Mode) {
        case emMarkup:
            CopyStretch<emMarkup, false>(P, End, Out, NoTabs);
            break;
        case emText:
            CopyStretch<emText, false>(P, End, Out, NoTabs);
            break;
        case emPercent:
            CopyStretch<emPercent, false>(P, End, Out, NoTabs);
            break;
        }
    }
    EndCell(Out);
    RowStart = NoRow;
}

void AppendEscaped(std::string_view Text, TEscapeMode Mode, std::string& Out) {
    TLineBuffer Escaped;
    TCellEscaper(Mode).AppendText(Text, Escaped);
    Out.append(Escaped.View());
}

std::string ReferenceMarkup(std::string_view Cell) {
    // The first pass pairs dollars and braces, the second writes.
    const std::size_t Size = Cell.size();
    std::vector<bool> Unpaired(Size);
    std::vector<std::size_t> Open;
    std::size_t Dollars = 0, LastDollar = 0;
    for (std::size_t I = 0; I < Size; ++I) {
        if (Cell[I] == '\\') {
            ++I;
        } else if (Cell[I] == '$') {
            ++Dollars;
            LastDollar = I;
        } else if (Cell[I] == '{') {
            Open.push_back(I);
        } else if (Cell[I] == '}') {
            if (Open.empty())
                Unpaired[I] = true;
            else
                Open.pop_back();
        }
    }
    for (const std::size_t I : Open)
        Unpaired[I] = true;
    if (Dollars % 2 != 0)
        Unpaired[LastDollar] = true;
    std::string Out;
    bool InMath = false;
    for (std::size_t I = 0; I < Size; ++I) {
        const char C = Cell[I];
        if (C == '\\') {
            Out += I + 1 == Size ? std::string(TextBackslash) : std::string{C, Cell[++I]};
        } else if (C == '%' || C == '&' || C == '#' || ((C == '_') && !InMath) ||
                   ((C == '$' || C == '{' || C == '}') && Unpaired[I])) {
            Out += {'\\', C};
        } else if (C == '^' && !InMath) {
            Out += TextCircumflex;
        } else {
            InMath = InMath != (C == '$');
            Out += C;
        }
    }
    return Out;
}

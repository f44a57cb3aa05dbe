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

enum TByteKind : unsigned char {
    bkPlain, // a table lookup: itself or a short escape
    bkLong,  // an escape longer than one store
    bkBreak, // ends the row
    bkMarkup // markup mode's backslash, dollars and braces
};

// What each byte becomes in one mode, inside a row (where a TAB separates
// cells and CR or LF ends the row) or in a text of its own.
struct TEscapeTable {
    struct alignas(16) TShort {
        char Bytes[16] = {};
    };
    std::string_view Long[256] = {};
    TShort Short[256];
    unsigned char Length[256] = {}; // of Short; 0 for every other kind
    TByteKind Kind[256] = {};
    std::size_t MaxExpansion = 1; // the most bytes one input byte becomes

    constexpr void Set(char C, std::string_view Text, TByteKind As = bkPlain) {
        const auto I = static_cast<unsigned char>(C);
        Kind[I] = As == bkPlain && Text.size() > sizeof Short[I].Bytes ? bkLong : As;
        Long[I] = Text;
        Length[I] = 0;
        if (Kind[I] == bkPlain) {
            for (std::size_t J = 0; J < Text.size(); ++J)
                Short[I].Bytes[J] = Text[J];
            Length[I] = static_cast<unsigned char>(Text.size());
        }
        MaxExpansion = std::max(MaxExpansion, Text.size());
    }
    // A backslash before the byte; Pairs holds "\\C" for each byte C.
    constexpr void Escape(std::string_view Pairs) {
        for (std::size_t I = 0; I + 1 < Pairs.size(); I += 2)
            Set(Pairs[I + 1], Pairs.substr(I, 2));
    }

    constexpr TEscapeTable(TEscapeMode Mode, bool InRow) {
        for (int C = 0; C < 256; ++C) {
            Short[C].Bytes[0] = static_cast<char>(C);
            Length[C] = 1;
        }
        if (InRow) {
            Set('\t', CellSeparator);
            Set('\r', "", bkBreak);
            Set('\n', "", bkBreak);
        }
        switch (Mode) {
        case emPercent:
            Escape("\\%");
            break;
        case emText:
            Escape("\\{\\}\\$\\&\\#\\%\\_");
            Set('\\', TextBackslash);
            Set('^', TextCircumflex);
            Set('~', TextTilde);
            break;
        case emMarkup:
            // Outside math and pairs; the rest is the markup pass's.
            Escape("\\%\\&\\#\\_");
            Set('^', TextCircumflex);
            for (const char C : {'\\', '$', '{', '}'})
                Set(C, "", bkMarkup);
            break;
        }
    }
};

template <TEscapeMode Mode, bool InRow> inline constexpr TEscapeTable Table(Mode, InRow);

inline char* Put(char* Out, std::string_view Text) {
    std::memcpy(Out, Text.data(), Text.size());
    return Out + Text.size();
}

inline char* PutEscaped(char* Out, char C) {
    Out[0] = '\\';
    Out[1] = C;
    return Out + 2;
}

// Output room for Bytes of input in the mode of Table T, with one byte more
// for a backslash held from the last piece.
inline std::size_t Room(const TEscapeTable& T, std::size_t Bytes) {
    return T.MaxExpansion * (Bytes + 1) + StoreSlack;
}

#if defined(__SSE2__)
// The bytes among sixteen that the mode's table may replace, as a bit mask;
// more is harmless, since a plain byte replaces itself.
template <TEscapeMode Mode> inline unsigned CandidateMask(__m128i V) {
    if constexpr (Mode == emPercent) {
        const auto Is = [V](char C) { return _mm_cmpeq_epi8(V, _mm_set1_epi8(C)); };
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(Is('\t'), Is('%')), _mm_or_si128(Is('\r'), Is('\n')))));
    } else {
        // From TAB to CR, "#" to "&", "\\" to "_" and "{" to "~".
        const auto InRange = [V](char First, char Last) {
            const __m128i Offset = _mm_sub_epi8(V, _mm_set1_epi8(First));
            const __m128i Over =
                _mm_subs_epu8(Offset, _mm_set1_epi8(static_cast<char>(Last - First)));
            return _mm_cmpeq_epi8(Over, _mm_setzero_si128());
        };
        const __m128i Mask = _mm_or_si128(_mm_or_si128(InRange('\t', '\r'), InRange('#', '&')),
                                          _mm_or_si128(InRange('\\', '_'), InRange('{', '~')));
        return static_cast<unsigned>(_mm_movemask_epi8(Mask));
    }
}
#endif

// Copies bytes from P to Out through the table, and stops at the first that
// needs more than a lookup, or at End. Out needs Room() past it.
template <TEscapeMode Mode, bool InRow>
inline char* CopyPlain(const char*& P, const char* End, char* Out, std::size_t& Tabs) {
    const TEscapeTable& T = Table<Mode, InRow>;
#if defined(__SSE2__)
    // Sixteen bytes a round, stored whole; each candidate is replaced in
    // place by one store of its escape, and the bytes after it are stored
    // again behind it. Loads reach at most 31 bytes past P.
    const auto Load = [](const char* At) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
    };
    const auto Store = [](char* At, __m128i V) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(At), V);
    };
    while (End - P >= 32) {
        const __m128i V = Load(P);
        Store(Out, V);
        unsigned Mask = CandidateMask<Mode>(V);
        unsigned Placed = 0; // bytes of this round already accounted for
        while (Mask != 0) {
            const unsigned At = static_cast<unsigned>(__builtin_ctz(Mask));
            Mask &= Mask - 1;
            const auto C = static_cast<unsigned char>(P[At]);
            const unsigned Length = T.Length[C];
            Out += At - Placed;
            if (Length == 0) {
                P += At;
                return Out;
            }
            Store(Out, Load(T.Short[C].Bytes));
            Out += Length;
            if constexpr (InRow)
                Tabs += C == '\t';
            Placed = At + 1;
            Store(Out, Load(P + Placed));
        }
        Out += 16 - Placed;
        P += 16;
    }
#endif
    for (; P != End; ++P) {
        const auto C = static_cast<unsigned char>(*P);
        const unsigned Length = T.Length[C];
        if (Length == 0)
            break;
        std::memcpy(Out, T.Short[C].Bytes, sizeof T.Short[C].Bytes);
        Out += Length;
        if constexpr (InRow)
            Tabs += C == '\t';
    }
    return Out;
}

// Markup mode on the rest of a cell from its first dollar or brace on. The
// first pass pairs dollars and braces, so that the second knows which of
// them stay markup; the scratch vectors are the caller's, kept for reuse.
char* PutMarkup(char* Out, std::string_view Cell, std::vector<std::size_t>& Open,
                std::vector<std::size_t>& UnpairedCloses) {
    const TEscapeTable& T = Table<emMarkup, false>;
    const std::size_t Size = Cell.size();
    Open.clear();
    UnpairedCloses.clear();
    std::size_t Dollars = 0, LastDollar = 0;
    for (std::size_t I = 0; I < Size; ++I) {
        switch (Cell[I]) {
        case '\\':
            ++I; // a backslash pair is kept whole
            break;
        case '$':
            ++Dollars;
            LastDollar = I;
            break;
        case '{':
            Open.push_back(I);
            break;
        case '}':
            if (Open.empty())
                UnpairedCloses.push_back(I);
            else
                Open.pop_back();
            break;
        default:
            break;
        }
    }
    const bool LoneDollar = Dollars % 2 != 0;
    // The braces left open and the closes without an open, in order.
    auto NextOpen = Open.begin();
    auto NextClose = UnpairedCloses.begin();

    bool InMath = false;
    for (std::size_t I = 0; I < Size; ++I) {
        const char C = Cell[I];
        switch (C) {
        case '\\':
            if (I + 1 == Size) {
                Out = Put(Out, TextBackslash);
            } else {
                *Out++ = C;
                *Out++ = Cell[++I];
            }
            break;
        case '$':
            if (LoneDollar && I == LastDollar) {
                Out = PutEscaped(Out, C);
            } else {
                *Out++ = C;
                InMath = !InMath;
            }
            break;
        case '{':
            if (NextOpen != Open.end() && *NextOpen == I) {
                ++NextOpen;
                Out = PutEscaped(Out, C);
            } else {
                *Out++ = C;
            }
            break;
        case '}':
            if (NextClose != UnpairedCloses.end() && *NextClose == I) {
                ++NextClose;
                Out = PutEscaped(Out, C);
            } else {
                *Out++ = C;
            }
            break;
        case '_':
        case '^':
            if (InMath) {
                *Out++ = C;
                break;
            }
            [[fallthrough]];
        default:
            Out = Put(Out, T.Long[static_cast<unsigned char>(C)].empty()
                               ? std::string_view(&Cell[I], 1)
                               : T.Long[static_cast<unsigned char>(C)]);
        }
    }
    return Out;
}

} // namespace

// Copies from P to the end of the row or of the stretch that one
// reservation covers; false at the row's break.
template <TEscapeMode M, bool InRow>
bool TCellEscaper::CopyStretch(const char*& P, const char* const End, TLineBuffer& Buffer,
                               std::size_t& Tabs) {
    const TEscapeTable& T = Table<M, InRow>;
    const char* const Stop =
        P + std::min<std::size_t>(static_cast<std::size_t>(End - P), StretchBytes);
    const auto EndsCell = [](char C) { return InRow && (C == '\t' || C == '\r' || C == '\n'); };
    char* Out = Buffer.Reserve(Room(T, static_cast<std::size_t>(Stop - P)));
    if (PendingBackslash) {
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
    for (;;) {
        if (InHeldCell) {
            // The rest of the cell waits for its end, which decides how its
            // dollars and braces pair up.
            const char* Held = P;
            while (Held != Stop && !EndsCell(*Held))
                ++Held;
            HeldCell.append(P, Held);
            P = Held;
            if (P == Stop || *P != '\t')
                break;
            Buffer.SetEnd(Out);
            EndCell(Buffer);
            Out = Put(Buffer.Reserve(Room(T, static_cast<std::size_t>(Stop - P))), CellSeparator);
            ++Tabs;
            ++P;
        }
        Out = CopyPlain<M, InRow>(P, Stop, Out, Tabs);
        if (P == Stop)
            break;
        const auto C = static_cast<unsigned char>(*P);
        if (T.Kind[C] == bkBreak)
            break;
        if (T.Kind[C] == bkLong) {
            Out = Put(Out, T.Long[C]);
            ++P;
        } else if (C != '\\') {
            InHeldCell = true; // a dollar or a brace
        } else if (P + 1 == Stop) {
            PendingBackslash = true;
            ++P;
        } else if (EndsCell(P[1])) {
            Out = Put(Out, TextBackslash);
            ++P;
        } else {
            Out = PutEscaped(Out, P[1]);
            P += 2;
        }
    }
    Buffer.SetEnd(Out);
    return P == Stop;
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
    if (InHeldCell) {
        const TEscapeTable& T = Table<emMarkup, false>;
        char* Room = Out.Reserve(T.MaxExpansion * HeldCell.size());
        Out.SetEnd(PutMarkup(Room, HeldCell, OpenBraces, UnpairedCloses));
        HeldCell.clear();
        InHeldCell = false;
    }
}

void TCellEscaper::EndRow(TLineBuffer& Row) {
    EndCell(Row);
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
}

void AppendEscaped(std::string_view Text, TEscapeMode Mode, std::string& Out) {
    TLineBuffer Escaped;
    TCellEscaper(Mode).AppendText(Text, Escaped);
    Out.append(Escaped.View());
}

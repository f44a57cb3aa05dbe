#include "Escape.h"

#include "EscapeKernel.h"
#include "KnownCommands.h"
#include "Unicode.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view TextBackslash = "\\textbackslash{}";
constexpr std::string_view TextCircumflex = "\\textasciicircum{}";
constexpr std::string_view TextTilde = "\\textasciitilde{}";
constexpr std::string_view CellSeparator = " & ";
constexpr std::string_view LigatureBreak = "{}";

// Input taken per reservation of output room; less where a table's longest
// escape would make more output than StretchOutput of it, so that a line
// put out once it holds SpillBytes stays within the 200,000 bytes that TeX
// reads in a line.
constexpr std::size_t StretchBytes = 16 * 1024;
constexpr std::size_t StretchOutput = 64 * 1024;
// Room past the end that the 16-byte stores may write.
constexpr std::size_t StoreSlack = 32;
// The longest cell whose markup is read: its tokens take 16 bytes each, and
// it goes out whole, where TeX reads no line longer than 200,000 bytes.
constexpr std::size_t CarefulCellBytes = std::size_t{64} << 10;

// The tables: one per escape mode, text and markup each with characters
// outside ASCII converted or kept.
enum TTableKind { tkPercent, tkText, tkTextKeep, tkMarkup, tkMarkupKeep };

enum TByteKind : unsigned char {
    bkPlain, // a table lookup: itself or a short escape
    bkLong,  // an escape longer than one store
    bkStop,  // the row's end, and the bytes that need a look around them
};

// The bytes that no TeX reads: controls but TAB, LF and CR, and DEL.
constexpr bool IsControl(unsigned char C) {
    return (C < 0x20 && C != '\t' && C != '\n' && C != '\r') || C == 0x7F;
}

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
    // The bytes that a lookup replaces, and those that stop the copy loop;
    // bytes outside ASCII stop it where HighStops says so.
    char Replaced[16] = {}, Stops[16] = {};
    int ReplacedCount = 0, StopCount = 0;
    bool HighStops = false;
    bool Ligatures = false; // text mode breaks "--", "''", "<<" ...

    constexpr void Set(char C, std::string_view Text, TByteKind As = bkPlain) {
        const auto I = static_cast<unsigned char>(C);
        Kind[I] = As == bkPlain && Text.size() > sizeof Short[I].Bytes ? bkLong : As;
        Long[I] = Text;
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

    constexpr TEscapeTable(TTableKind Table, bool InRow) {
        for (int C = 0; C < 256; ++C) {
            Short[C].Bytes[0] = static_cast<char>(C);
            Length[C] = 1;
        }
        if (InRow) {
            Set('\t', CellSeparator);
            Set('\r', "", bkStop);
            Set('\n', "", bkStop);
        }
        if (Table == tkPercent) {
            Escape("\\%");
        } else if (Table == tkText || Table == tkTextKeep) {
            Escape("\\{\\}\\$\\&\\#\\%\\_");
            Set('\\', TextBackslash);
            Set('^', TextCircumflex);
            Set('~', TextTilde);
            Ligatures = true;
        } else {
            // Markup: a cell is plain text until its first byte that may
            // begin markup; an unpaired "}" is all that a brace can be there.
            Escape("\\%\\&\\#\\_\\}");
            Set('^', TextCircumflex);
            for (const char C : {'\\', '$', '{', '~'})
                Set(C, "", bkStop);
        }
        for (int C = 0; C < 256; ++C)
            if (IsControl(static_cast<unsigned char>(C)))
                Set(static_cast<char>(C), "", bkStop);
        HighStops = Table != tkPercent;
        // Room for what a character outside ASCII becomes, which the copy
        // loop writes through the buffer itself.
        MaxExpansion = std::max<std::size_t>(MaxExpansion, 4);
        for (int C = 0; C < 256; ++C) {
            if (C >= 0x80 && HighStops)
                Kind[C] = bkStop;
            else if (IsControl(static_cast<unsigned char>(C)) ||
                     (InRow && (C == '\n' || C == '\r')))
                continue; // the copy loop's range test finds them
            else if (Kind[C] != bkPlain)
                Stops[StopCount++] = static_cast<char>(C);
            else if (Length[C] != 1 || Short[C].Bytes[0] != static_cast<char>(C))
                Replaced[ReplacedCount++] = static_cast<char>(C);
        }
    }
};

template <int Table, bool InRow>
inline constexpr TEscapeTable Tables(static_cast<TTableKind>(Table), InRow);

// What the fast kernel does with each ASCII byte under table T.
constexpr TExpandTable ExpandTableOf(const TEscapeTable& T) {
    TExpandTable E{};
    for (int C = 0; C < 128; ++C) {
        const char* Bytes = T.Short[C].Bytes;
        const unsigned Length = T.Length[C];
        TExpandClass Class = ecLookup;
        if (T.Kind[C] != bkPlain)
            Class = ecStop;
        else if (Length == 1 && Bytes[0] == static_cast<char>(C))
            Class = ecCopy;
        else if (Length == 2 && Bytes[0] == '\\' && Bytes[1] == static_cast<char>(C))
            Class = ecBackslash;
        else if (Length == 3 && Bytes[0] == ' ' && Bytes[1] == '&' && Bytes[2] == ' ')
            Class = ecSeparator;
        E.Class[C] = Class;
        for (int I = 0; I < 16; ++I)
            E.Short[C][I] = Bytes[I];
        E.Length[C] = T.Length[C];
    }
    E.HighStops = T.HighStops;
    E.Ligatures = T.Ligatures;
    return E;
}

template <int Table, bool InRow>
inline constexpr TExpandTable ExpandTables = ExpandTableOf(Tables<Table, InRow>);

// Whether byte C of a text of its own takes its lookup in table T wherever
// it stands: neither the copy loop's stops nor a ligature's first byte.
constexpr bool LooksUpAlone(const TEscapeTable& T, int C) {
    return T.Kind[C] == bkPlain && !(T.HighStops && C >= 0x80) &&
           !IsControl(static_cast<unsigned char>(C)) &&
           !(T.Ligatures && (IsLigature(static_cast<char>(C), static_cast<char>(C)) ||
                             IsLigature(static_cast<char>(C), '`')));
}

// The bytes of a text of its own that come out as they are and begin no
// ligature: a short text of only these is copied without the copy loop,
// whose start costs more than a spreadsheet's short cell.
struct TAsIs {
    bool Byte[256] = {};
    constexpr explicit TAsIs(const TEscapeTable& T) {
        for (int C = 0; C < 256; ++C)
            Byte[C] = LooksUpAlone(T, C) && T.Length[C] == 1 &&
                      T.Short[C].Bytes[0] == static_cast<char>(C);
    }
};
template <int Table> inline constexpr TAsIs AsIs(Tables<Table, false>);

constexpr TAloneForms AloneFormsOf(const TEscapeTable& T) {
    TAloneForms Forms{};
    for (int C = 0; C < 256; ++C) {
        for (int I = 0; I < 16; ++I)
            Forms.Form[C].Bytes[I] = T.Short[C].Bytes[I];
        Forms.Length[C] = LooksUpAlone(T, C) ? T.Length[C] : 0;
    }
    return Forms;
}
template <int Table> inline constexpr TAloneForms AloneForms = AloneFormsOf(Tables<Table, false>);

// The table that a mode takes with its way of treating Unicode.
constexpr TTableKind KindOf(TEscapeMode Mode, TUnicodeMode Unicode) {
    const bool Keep = Unicode == umKeep;
    switch (Mode) {
    case emMarkup:
        return Keep ? tkMarkupKeep : tkMarkup;
    case emText:
        return Keep ? tkTextKeep : tkText;
    default:
        return tkPercent;
    }
}

const TAsIs& AsIsOf(TEscapeMode Mode, TUnicodeMode Unicode) {
    static constexpr const TAsIs* ByKind[] = {&AsIs<tkPercent>, &AsIs<tkText>, &AsIs<tkTextKeep>,
                                              &AsIs<tkMarkup>, &AsIs<tkMarkupKeep>};
    return *ByKind[KindOf(Mode, Unicode)];
}

const bool UseExpandKernel = HasExpandKernel();

inline char* Put(char* Out, std::string_view Text) {
    std::memcpy(Out, Text.data(), Text.size());
    return Out + Text.size();
}

// Output room for Bytes of input under table T.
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
template <int Table, bool InRow> inline constexpr TPair Pair(Tables<Table, InRow>);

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

// The positions of the bytes below a space but TAB (and, outside a row, LF
// and CR) and of DEL; with High, of the bytes outside ASCII too, which a
// signed comparison takes in the same step.
template <bool High, bool InRow> inline unsigned ControlMask(__m128i V) {
    __m128i Mask;
    if constexpr (High)
        Mask = _mm_cmplt_epi8(V, _mm_set1_epi8(0x20));
    else
        Mask = _mm_cmpeq_epi8(_mm_min_epu8(V, _mm_set1_epi8(0x1F)), V);
    Mask = _mm_or_si128(Mask, _mm_cmpeq_epi8(V, _mm_set1_epi8(0x7F)));
    __m128i Kept = _mm_cmpeq_epi8(V, _mm_set1_epi8('\t'));
    if constexpr (!InRow)
        Kept = _mm_or_si128(Kept, _mm_or_si128(_mm_cmpeq_epi8(V, _mm_set1_epi8('\n')),
                                               _mm_cmpeq_epi8(V, _mm_set1_epi8('\r'))));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(Kept, Mask)));
}

// The positions of bytes that begin a ligature with the byte after them,
// in V; Next holds the bytes one further on.
inline unsigned LigatureMask(__m128i V, __m128i Next) {
    const auto Is = [](__m128i W, char C) { return _mm_cmpeq_epi8(W, _mm_set1_epi8(C)); };
    __m128i Mask = _mm_setzero_si128();
    for (const char C : {'-', '\'', '<', '>', ',', '`'})
        Mask = _mm_or_si128(Mask, _mm_and_si128(Is(V, C), Is(Next, C)));
    Mask = _mm_or_si128(Mask, _mm_and_si128(_mm_or_si128(Is(V, '!'), Is(V, '?')), Is(Next, '`')));
    return static_cast<unsigned>(_mm_movemask_epi8(Mask));
}
#endif

// Copies bytes from P to Out through table T, and stops at the first byte
// that needs more than a lookup, or at End; Limit, at or past End, is how
// far the text goes, for a ligature's second byte. Out needs Room() past it.
template <int Table, bool InRow>
inline char* CopyPlain(const char*& From, const char* End, const char* Limit, char* Out,
                       std::size_t& TabsSeen) {
    constexpr const TEscapeTable& T = Tables<Table, InRow>;
    // Locals, so that the stores through Out need not reload them.
    const char* P = From;
    std::size_t Tabs = 0;
    bool Stopped = false;
    if (UseExpandKernel) {
        // Copies of P and Tabs go to the kernel, which would keep them in
        // memory through the loops below.
        const char* At = P;
        std::size_t Separators = 0;
        Out = ExpandCopy(ExpandTables<Table, InRow>, At, End, Out, Separators);
        P = At;
        Tabs = Separators;
        Stopped = static_cast<std::size_t>(End - P) >= ExpandLookahead;
    }
#if defined(__SSE2__)
    // Sixteen bytes a round, stored whole; each byte to replace gets one
    // store of its escape. Loads reach at most 31 bytes past P.
    while (!Stopped && End - P >= 32) {
        const __m128i V = Load(P);
        Store(Out, V);
        unsigned Stops = MaskOf(V, T.Stops, T.StopCount) | ControlMask<T.HighStops, InRow>(V);
        if constexpr (T.Ligatures)
            Stops |= LigatureMask(V, Load(P + 1));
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
        if constexpr (T.Ligatures)
            if (P + 1 != Limit && IsLigature(*P, P[1]))
                break;
        std::memcpy(Out, T.Short[C].Bytes, sizeof T.Short[C].Bytes);
        Out += T.Length[C];
        if constexpr (InRow)
            Tabs += C == '\t';
    }
    (void)Limit;
    From = P;
    TabsSeen += Tabs;
    return Out;
}

constexpr bool IsSpace(char C) {
    return C == ' ' || C == '\t' || C == '\v' || C == '\f' || C == '\r' || C == '\n';
}
constexpr bool IsLetter(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}
constexpr bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}
// Bytes that "^" and "_" take as their operand.
constexpr bool OperandByte(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
           std::string_view("+-*/=<>()[]|.,;:!?@\"%&#").find(C) != std::string_view::npos;
}
constexpr bool IsAccent(char C) {
    return C == '\'' || C == '`' || C == '^' || C == '"' || C == '~' || C == '=' || C == '.';
}

} // namespace

// A character outside ASCII at P: as it is where pdflatex typesets it, else
// the table's LaTeX for it; one with no entry is kept and noted. Where the
// mode keeps characters, each is kept but U+FFFD, which LuaTeX takes for a
// sequence it cannot read. A byte that begins no UTF-8 sequence is read as
// U+FFFD, and noted. Length is how many bytes it took.
std::string_view TCellEscaper::CharacterForm(const char* P, const char* End, std::size_t& Length,
                                             bool InMath) {
    constexpr char32_t Replacement = 0xFFFD;
    char32_t Code = Replacement;
    Length = DecodeUtf8(P, End, Code);
    if (Length == 0) {
        Length = 1;
        Unset.AddInvalid();
    }
    if (Unicode == umKeep && Code != Replacement)
        return {P, Length};
    if (!InMath && TypesetsAsIs(Code))
        return {P, Length};
    if (const TSymbol* Symbol = FindSymbol(Code))
        return InMath ? Symbol->Math : Symbol->Text;
    Unset.Add(Code);
    return {P, Length};
}

// "~" is a tie between two words, but not in "~/neu" or at a cell's edge.
bool TCellEscaper::TieAt(const char* P, const char* End, bool InRow) const {
    const auto Edge = [InRow](char C) {
        return IsSpace(C) || (InRow && (C == '\t' || C == '\r' || C == '\n'));
    };
    return P != RowBegin && !Edge(P[-1]) && P + 1 != End && !Edge(P[1]) && P[1] != '/';
}

// Copies from P to the end of the row or of the stretch that one
// reservation covers.
template <int Table, bool InRow>
inline __attribute__((always_inline)) void
TCellEscaper::CopyStretch(const char*& P, const char* const End, TLineBuffer& Buffer,
                          std::size_t& Tabs) {
    constexpr const TEscapeTable& T = Tables<Table, InRow>;
    constexpr bool Markup = Table == tkMarkup || Table == tkMarkupKeep;
    constexpr std::size_t Stretch = std::min(StretchBytes, StretchOutput / T.MaxExpansion);
    const char* const Stop = P + std::min<std::size_t>(static_cast<std::size_t>(End - P), Stretch);
    const auto Reserve = [&Buffer, &P, Stop] {
        return Buffer.Reserve(Room(T, P < Stop ? static_cast<std::size_t>(Stop - P) : 0));
    };
    char* Out = Reserve();
    while (P < Stop) {
        Out = CopyPlain<Table, InRow>(P, Stop, End, Out, Tabs);
        if (P >= Stop)
            break;
        const char C = *P;
        const auto Byte = static_cast<unsigned char>(C);
        if (InRow && (C == '\r' || C == '\n'))
            break;
        if (IsControl(Byte)) {
            ++DroppedControls;
            ++P;
            continue;
        }
        if (T.HighStops && Byte >= 0x80) {
            std::size_t Length = 0;
            const std::string_view Form = CharacterForm(P, End, Length, false);
            P += Length;
            if (Form.size() <= T.MaxExpansion * Length) {
                Out = Put(Out, Form);
            } else {
                Buffer.SetEnd(Out);
                Buffer.Append(Form);
                Out = Reserve();
            }
            continue;
        }
        if (T.Ligatures && T.Kind[Byte] == bkPlain) {
            *Out++ = C;
            Out = Put(Out, LigatureBreak);
            ++P;
            continue;
        }
        if constexpr (Markup) {
            if (C == '~') {
                Out = TieAt(P, End, InRow) ? Put(Out, "~") : Put(Out, TextTilde);
                ++P;
                continue;
            }
            if (C == '\\' || C == '$' || C == '{') {
                // The rest of the cell is read the careful way.
                const auto Bounds = [](char B) {
                    return InRow && (B == '\t' || B == '\r' || B == '\n');
                };
                const char* Cell = P;
                while (Cell != RowBegin && !Bounds(Cell[-1]))
                    --Cell;
                const char* CellEnd = P;
                while (CellEnd != End && !Bounds(*CellEnd))
                    ++CellEnd;
                Buffer.SetEnd(Out);
                if (static_cast<std::size_t>(CellEnd - Cell) > CarefulCellBytes) {
                    // As MarkupCell would, but a stretch at a time.
                    TextUntil = CellEnd;
                    return;
                }
                MarkupCell(Cell, P, CellEnd, Buffer);
                P = CellEnd;
                Out = Reserve();
                continue;
            }
        }
        Out = Put(Out, T.Long[Byte]); // an escape longer than one store
        ++P;
    }
    Buffer.SetEnd(Out);
}

// Out of line, so that the copy loop stays small enough to inline.
template <bool InRow>
__attribute__((noinline, cold)) void TCellEscaper::CopyLongCell(const char*& P, TLineBuffer& Out,
                                                                std::size_t& Tabs) {
    if (Unicode == umKeep)
        CopyStretch<tkTextKeep, InRow>(P, TextUntil, Out, Tabs);
    else
        CopyStretch<tkText, InRow>(P, TextUntil, Out, Tabs);
}

template <bool InRow>
inline __attribute__((always_inline)) void TCellEscaper::Copy(const char*& P, const char* End,
                                                              TLineBuffer& Out, std::size_t& Tabs) {
    const bool Keep = Unicode == umKeep;
    if (TextUntil && P < TextUntil) {
        CopyLongCell<InRow>(P, Out, Tabs);
        return;
    }
    switch (Mode) {
    case emMarkup:
        if (Keep)
            CopyStretch<tkMarkupKeep, InRow>(P, End, Out, Tabs);
        else
            CopyStretch<tkMarkup, InRow>(P, End, Out, Tabs);
        break;
    case emText:
        if (Keep)
            CopyStretch<tkTextKeep, InRow>(P, End, Out, Tabs);
        else
            CopyStretch<tkText, InRow>(P, End, Out, Tabs);
        break;
    case emPercent:
        CopyStretch<tkPercent, InRow>(P, End, Out, Tabs);
        break;
    }
}

void TCellEscaper::CopyRow(const char*& P, const char* const End, TLineBuffer& Row,
                           std::size_t& Tabs, std::size_t SpillAt) {
    if (!RowBegin)
        RowBegin = P;
    while (P != End && *P != '\r' && *P != '\n' && (Row.Length() < SpillAt || *P == ' '))
        Copy<true>(P, End, Row, Tabs);
}

const bool* TCellEscaper::AsIsBytes() const {
    return AsIsOf(Mode, Unicode).Byte;
}

const TAloneForms& TCellEscaper::AloneFormsOfMode() const {
    static constexpr const TAloneForms* ByKind[] = {&AloneForms<tkPercent>, &AloneForms<tkText>,
                                                    &AloneForms<tkTextKeep>, &AloneForms<tkMarkup>,
                                                    &AloneForms<tkMarkupKeep>};
    return *ByKind[KindOf(Mode, Unicode)];
}

void TCellEscaper::CopyText(const char*& P, const char* const End, TLineBuffer& Out,
                            std::size_t SpillAt) {
    if (!RowBegin)
        RowBegin = P;
    if (Out.Length() < SpillAt &&
        AppendAsIs(AsIsOf(Mode, Unicode).Byte,
                   std::string_view(P, static_cast<std::size_t>(End - P)), Out)) {
        P = End;
        return;
    }
    std::size_t NoTabs = 0;
    while (P != End && (Out.Length() < SpillAt || *P == ' '))
        Copy<false>(P, End, Out, NoTabs);
}

void TCellEscaper::AppendText(std::string_view Text, TLineBuffer& Out) {
    const char* P = Text.data();
    EndText();
    CopyText(P, P + Text.size(), Out);
    EndText();
}

// ---- Markup mode, the careful way -------------------------------------

namespace {

enum TRole : std::uint8_t { rlUnset, rlText, rlMarkup };
constexpr std::int32_t NoMatch = -1;
constexpr std::size_t Barrier = std::numeric_limits<std::size_t>::max();

} // namespace

// The bytes that may be markup, as tokens: a command or control symbol
// with its name, a bare backslash, and each "$ { } ^ _ ~".
void TCellEscaper::Tokenize(const char* Cell, const char* From, const char* End) {
    Tokens.clear();
    const auto At = [Cell](const char* Q) { return static_cast<std::uint32_t>(Q - Cell); };
    for (const char* Q = From; Q != End; ++Q) {
        switch (*Q) {
        case '\\': {
            const char* Name = Q + 1;
            if (Name != End && IsLetter(*Name)) {
                const char* NameEnd = Name;
                while (NameEnd != End && IsLetter(*NameEnd))
                    ++NameEnd;
                Tokens.push_back({At(Q), At(NameEnd) - At(Q), NoMatch, 'c', rlUnset});
                Q = NameEnd - 1;
            } else if (Name != End && IsAccent(*Name) && Name + 1 != End && IsLetter(Name[1])) {
                Tokens.push_back({At(Q), 3, NoMatch, 's', rlUnset});
                Q += 2;
            } else if (Name != End && ControlSymbolPlace(*Name) != 0) {
                Tokens.push_back({At(Q), 2, NoMatch, 's', rlUnset});
                ++Q;
            } else {
                Tokens.push_back({At(Q), 1, NoMatch, 'b', rlUnset});
            }
            break;
        }
        case '$':
        case '{':
        case '}':
        case '^':
        case '_':
        case '~':
            Tokens.push_back({At(Q), 1, NoMatch, *Q, rlUnset});
            break;
        default:
            break;
        }
    }
}

// Math opens at a "$" before a non-space and closes at the next "$" if
// that one follows a non-space and no digit follows it; otherwise the
// first "$" is a dollar and the second may open math in its turn.
void TCellEscaper::PairDollars(const char* Cell, const char* End) {
    const std::size_t Size = static_cast<std::size_t>(End - Cell);
    std::int32_t Open = NoMatch;
    for (std::size_t I = 0; I < Tokens.size(); ++I) {
        if (Tokens[I].Kind != '$')
            continue;
        const std::size_t At = Tokens[I].Pos;
        const bool Closes =
            At > 0 && !IsSpace(Cell[At - 1]) && !(At + 1 < Size && IsDigit(Cell[At + 1]));
        if (Open != NoMatch && Closes && At > Tokens[static_cast<std::size_t>(Open)].Pos + 1) {
            Tokens[static_cast<std::size_t>(Open)].Match = static_cast<std::int32_t>(I);
            Tokens[I].Match = Open;
            Open = NoMatch;
        } else {
            Open = At + 1 < Size && !IsSpace(Cell[At + 1]) ? static_cast<std::int32_t>(I) : NoMatch;
        }
    }
}

// Braces pair as TeX pairs them, each math on its own: a brace cannot
// close inside math what opened outside it, nor the other way round.
void TCellEscaper::PairBraces() {
    Stack.clear();
    for (std::size_t I = 0; I < Tokens.size(); ++I) {
        TToken& T = Tokens[I];
        if (T.Kind == '$' && T.Match != NoMatch) {
            if (static_cast<std::size_t>(T.Match) > I) {
                Stack.push_back(Barrier);
            } else {
                while (Stack.back() != Barrier)
                    Stack.pop_back();
                Stack.pop_back();
            }
        } else if (T.Kind == '{') {
            Stack.push_back(I);
        } else if (T.Kind == '}' && !Stack.empty() && Stack.back() != Barrier) {
            T.Match = static_cast<std::int32_t>(Stack.back());
            Tokens[Stack.back()].Match = static_cast<std::int32_t>(I);
            Stack.pop_back();
        }
    }
}

// The command at token I where it is known here and has all its
// arguments, each a brace group that closes; nullptr otherwise.
const TKnownCommand* TCellEscaper::CommandFits(const char* Cell, std::size_t I, bool InMath) const {
    const TToken& T = Tokens[I];
    const TKnownCommand* Command = FindCommand(std::string_view(Cell + T.Pos + 1, T.Length - 1));
    if (!Command || !(Command->Place & (InMath ? cpMath : cpText)))
        return nullptr;
    if (InMath && Command->Arguments > 0 && (Command->Place & cpText))
        return nullptr; // its argument would be read as math
    std::uint32_t Next = T.Pos + T.Length;
    std::size_t J = I + 1;
    for (int A = 0; A < Command->Arguments; ++A) {
        if (J >= Tokens.size() || Tokens[J].Kind != '{' || Tokens[J].Pos != Next ||
            Tokens[J].Match == NoMatch)
            return nullptr;
        J = static_cast<std::size_t>(Tokens[J].Match);
        Next = Tokens[J].Pos + 1;
        ++J;
    }
    return Command;
}

// Gives each token from First to Last its role, in math or in text.
void TCellEscaper::SetRoles(const char* Cell, const char* End, std::size_t First, std::size_t Last,
                            bool InMath) {
    // Math settled before keeps its roles.
    for (std::size_t I = First; I < Last; ++I) {
        if (!InMath && Tokens[I].Kind == '$' && Tokens[I].Role == rlMarkup)
            I = static_cast<std::size_t>(Tokens[I].Match);
        else
            Tokens[I].Role = rlUnset;
    }
    const auto Mark = [this](std::size_t I, TRole Role) {
        Tokens[I].Role = Role;
        if (Tokens[I].Match != NoMatch)
            Tokens[static_cast<std::size_t>(Tokens[I].Match)].Role = Role;
    };
    const std::uint8_t Place = InMath ? cpMath : cpText;
    for (std::size_t I = First; I < Last; ++I) {
        TToken& T = Tokens[I];
        switch (T.Kind) {
        case '$':
            // Text only here: math was settled before, and is skipped.
            if (!InMath && T.Role == rlMarkup)
                I = static_cast<std::size_t>(T.Match);
            else
                T.Role = rlText;
            break;
        case 'c':
            if (const TKnownCommand* Command = CommandFits(Cell, I, InMath)) {
                T.Role = rlMarkup;
                std::size_t J = I + 1;
                for (int A = 0; A < Command->Arguments; ++A) {
                    Mark(J, rlMarkup);
                    J = static_cast<std::size_t>(Tokens[J].Match) + 1;
                }
            } else {
                T.Role = rlText;
            }
            break;
        case 's':
            T.Role = ((T.Length == 3 ? std::uint8_t{cpText} : ControlSymbolPlace(Cell[T.Pos + 1])) &
                      Place) != 0
                         ? rlMarkup
                         : rlText;
            break;
        case '{':
            if (T.Role != rlUnset)
                break;
            if (T.Match != NoMatch &&
                ((InMath && T.Pos > 0 && (Cell[T.Pos - 1] == '^' || Cell[T.Pos - 1] == '_')) ||
                 (I + 1 < Tokens.size() && Tokens[I + 1].Kind == 'c' &&
                  Tokens[I + 1].Pos == T.Pos + 1 && CommandFits(Cell, I + 1, InMath) != nullptr)))
                Mark(I, rlMarkup);
            else
                Mark(I, rlText);
            break;
        case '}':
            if (T.Role == rlUnset)
                T.Role = rlText;
            break;
        case '^':
        case '_':
            T.Role = InMath ? rlMarkup : rlText;
            break;
        case '~': {
            const char* Q = Cell + T.Pos;
            T.Role = Q != Cell && !IsSpace(Q[-1]) && Q + 1 != End && !IsSpace(Q[1]) && Q[1] != '/'
                         ? rlMarkup
                         : rlText;
            break;
        }
        default:
            T.Role = rlText;
            break;
        }
    }
}

// Whether the math between the dollars at tokens Open and Close typesets:
// every command and symbol is one of math, each "^" and "_" has its
// operand, no atom has two of either, and every character has a math form.
bool TCellEscaper::MathTypesets(const char* Cell, std::size_t Open, std::size_t Close) {
    std::vector<TMathLevel>& Levels = MathLevels;
    Levels.assign(1, TMathLevel{});
    const auto Atom = [&Levels] {
        TMathLevel& L = Levels.back();
        if (L.NeedOperand) {
            L.NeedOperand = false;
        } else {
            L.Sup = L.Sub = L.Prime = false;
        }
    };
    const char* const End = Cell + Tokens[Close].Pos;
    std::size_t Next = Open + 1;
    for (const char* Q = Cell + Tokens[Open].Pos + 1; Q < End;) {
        TMathLevel& L = Levels.back();
        if (Next < Close && Q == Cell + Tokens[Next].Pos) {
            const TToken& T = Tokens[Next++];
            Q += T.Length;
            if (T.Role != rlMarkup && T.Kind != '{' && T.Kind != '}')
                return false; // text that math cannot hold
            switch (T.Kind) {
            case 'c': {
                const std::string_view Name(Cell + T.Pos + 1, T.Length - 1);
                const TKnownCommand* Command = FindCommand(Name);
                // A script takes one symbol whole, not a macro's first token.
                if (L.NeedOperand && (Command->Arguments > 0 || !IsMathSymbol(Name)))
                    return false;
                Atom();
                L.Arguments = Command->Arguments;
                break;
            }
            case '^':
            case '_': {
                bool& Used = T.Kind == '^' ? L.Sup : L.Sub;
                if (L.NeedOperand || (Used && !(T.Kind == '^' && L.Prime)))
                    return false;
                Used = true;
                L.Prime = false;
                L.NeedOperand = true;
                break;
            }
            case '{':
                if (T.Role != rlMarkup) {
                    Atom(); // "\{", a delimiter
                } else if (L.NeedOperand) {
                    L.NeedOperand = false;
                    Levels.push_back({});
                } else if (L.Arguments > 0) {
                    --L.Arguments;
                    Levels.push_back({});
                } else {
                    Atom();
                    Levels.push_back({});
                }
                break;
            case '}':
                if (T.Role != rlMarkup) {
                    Atom();
                } else {
                    if (Levels.back().NeedOperand || Levels.size() < 2)
                        return false;
                    Levels.pop_back();
                }
                break;
            default: // a control symbol, or a tie: no script's operand
                if (L.NeedOperand)
                    return false;
                Atom();
                break;
            }
            continue;
        }
        const char C = *Q;
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte >= 0x80) {
            // As a script's operand only where its math form is one symbol;
            // a form with a script of its own is an atom that has it.
            if (Unicode == umKeep)
                return false;
            char32_t Code = 0;
            const std::size_t Length = DecodeUtf8(Q, End, Code);
            const TSymbol* Symbol = Length != 0 ? FindSymbol(Code) : nullptr;
            if (!Symbol || Symbol->Math.empty())
                return false;
            Q += Length;
            const std::string_view Form = Symbol->Math;
            if (Form.find_first_not_of('\'') == std::string_view::npos) {
                // Primes: a superscript, as a typed "'" is.
                if (L.NeedOperand || (L.Sup && !L.Prime))
                    return false;
                L.Sup = L.Prime = true;
                continue;
            }
            if (L.NeedOperand) {
                const std::size_t NameEnd = Form.find_last_not_of(' ') + 1;
                const bool OneSymbol =
                    (Form.size() == 1 && OperandByte(Form[0])) ||
                    (Form[0] == '\\' && IsMathSymbol(Form.substr(1, NameEnd - 1)));
                if (!OneSymbol)
                    return false;
                Atom();
            } else {
                Atom();
                if (Form.find('^') != std::string_view::npos)
                    L.Sup = true;
                if (Form.find('_') != std::string_view::npos)
                    L.Sub = true;
            }
            continue;
        }
        ++Q;
        if (Byte < 0x20 || Byte == 0x7F)
            return false;
        if (IsSpace(C)) {
            L.Prime = false; // a prime joins only the script right after it
            continue;
        }
        if (L.NeedOperand && !OperandByte(C))
            return false;
        if (C == '\'') {
            if (L.NeedOperand || (L.Sup && !L.Prime))
                return false;
            L.Sup = L.Prime = true;
            continue;
        }
        Atom();
    }
    return Levels.size() == 1 && !Levels.back().NeedOperand;
}

void TCellEscaper::WriteCell(const char* Cell, const char* From, const char* End,
                             TLineBuffer& Out) {
    bool InMath = false;
    const auto Plain = [&](const char* Q, const char* To) {
        while (Q != To) {
            const char* Run = Q;
            while (Q != To && static_cast<unsigned char>(*Q) < 0x80 && *Q != '%' && *Q != '&' &&
                   *Q != '#')
                ++Q;
            Out.Append(std::string_view(Run, static_cast<std::size_t>(Q - Run)));
            if (Q == To)
                break;
            if (static_cast<unsigned char>(*Q) < 0x80) {
                const char Escaped[] = {'\\', *Q};
                Out.Append(std::string_view(Escaped, 2));
                ++Q;
            } else {
                std::size_t Length = 0;
                Out.Append(CharacterForm(Q, To, Length, InMath));
                Q += Length;
            }
        }
    };
    const char* Q = From;
    for (const TToken& T : Tokens) {
        const char* At = Cell + T.Pos;
        Plain(Q, At);
        Q = At + T.Length;
        const bool Markup = T.Role == rlMarkup;
        switch (T.Kind) {
        case 'c':
            if (Markup)
                Out.Append(std::string_view(At, T.Length));
            else
                Out.Append(TextBackslash), Out.Append(std::string_view(At + 1, T.Length - 1));
            break;
        case 's':
            if (Markup) {
                Out.Append(std::string_view(At, T.Length));
            } else {
                Out.Append(TextBackslash);
                Q = At + 1; // the symbol's byte on its own, as text
            }
            break;
        case 'b':
            Out.Append(TextBackslash);
            break;
        case '$':
            Out.Append(Markup ? "$" : "\\$");
            InMath = Markup ? !InMath : InMath;
            break;
        case '{':
            Out.Append(Markup ? "{" : "\\{");
            break;
        case '}':
            Out.Append(Markup ? "}" : "\\}");
            break;
        case '^':
            Out.Append(Markup ? std::string_view("^") : TextCircumflex);
            break;
        case '_':
            Out.Append(Markup ? "_" : "\\_");
            break;
        case '~':
            Out.Append(Markup ? std::string_view("~") : TextTilde);
            break;
        default:
            break;
        }
    }
    Plain(Q, End);
}

// A control symbol that is text here leaves its byte to be read again: a
// "^" or "~" of an accent then is a token of its own, written as text.
void TCellEscaper::MarkupCell(const char* Cell, const char* From, const char* End,
                              TLineBuffer& Out) {
    if (static_cast<std::size_t>(End - Cell) > CarefulCellBytes) {
        // Text, which always typesets, and whose memory is only its output.
        TCellEscaper Text(emText, Unicode);
        Text.AppendText(std::string_view(From, static_cast<std::size_t>(End - From)), Out);
        DroppedControls += Text.Dropped();
        return;
    }
    const auto Control = [](char C) { return IsControl(static_cast<unsigned char>(C)); };
    if (std::any_of(Cell, End, Control)) {
        // Read as it will be written, so that no control character between
        // two pieces can join them into a command or a "^^" of TeX's.
        Stripped.clear();
        std::size_t Before = 0; // of the copy loop's, which counted them
        for (const char* Q = Cell; Q != End; ++Q) {
            if (!Control(*Q))
                Stripped += *Q;
            else if (Q < From)
                ++Before;
            else
                ++DroppedControls;
        }
        const char* S = Stripped.data();
        MarkupCell(S, S + (From - Cell) - Before, S + Stripped.size(), Out);
        return;
    }
    Tokenize(Cell, From, End);
    PairDollars(Cell, End);
    PairBraces();
    for (std::size_t I = 0; I < Tokens.size(); ++I) {
        TToken& T = Tokens[I];
        if (T.Kind != '$' || T.Match == NoMatch || static_cast<std::size_t>(T.Match) < I)
            continue;
        const std::size_t Close = static_cast<std::size_t>(T.Match);
        SetRoles(Cell, End, I + 1, Close, true);
        const bool Typesets = MathTypesets(Cell, I, Close);
        T.Role = Tokens[Close].Role = Typesets ? rlMarkup : rlText;
        if (!Typesets) {
            T.Match = Tokens[Close].Match = NoMatch;
            SetRoles(Cell, End, I + 1, Close, false);
        }
        I = Close;
    }
    SetRoles(Cell, End, 0, Tokens.size(), false);
    WriteCell(Cell, From, End, Out);
}

const TExpandTable& ExpandTableFor(TEscapeMode Mode, TUnicodeMode Unicode, bool InRow) {
    const bool Keep = Unicode == umKeep;
    switch (Mode) {
    case emMarkup:
        if (Keep)
            return InRow ? ExpandTables<tkMarkupKeep, true> : ExpandTables<tkMarkupKeep, false>;
        return InRow ? ExpandTables<tkMarkup, true> : ExpandTables<tkMarkup, false>;
    case emText:
        if (Keep)
            return InRow ? ExpandTables<tkTextKeep, true> : ExpandTables<tkTextKeep, false>;
        return InRow ? ExpandTables<tkText, true> : ExpandTables<tkText, false>;
    case emPercent:
        break;
    }
    return InRow ? ExpandTables<tkPercent, true> : ExpandTables<tkPercent, false>;
}

void AppendEscaped(std::string_view Text, TEscapeMode Mode, std::string& Out) {
    TLineBuffer Escaped;
    TCellEscaper(Mode).AppendText(Text, Escaped);
    Out.append(Escaped.View());
}

void TCellEscaper::MarkupWhole(std::string_view Cell, TLineBuffer& Out) {
    MarkupCell(Cell.data(), Cell.data(), Cell.data() + Cell.size(), Out);
}

std::string ReferenceMarkup(std::string_view Cell, TUnicodeMode Unicode) {
    TCellEscaper Escaper(emMarkup, Unicode);
    TLineBuffer Out;
    Escaper.MarkupWhole(Cell, Out);
    return std::string(Out.View());
}

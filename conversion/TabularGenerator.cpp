#include "TabularGenerator.h"

#include "TabularFrame.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view TextBackslash = "\\textbackslash{}";
constexpr std::string_view TextCircumflex = "\\textasciicircum{}";
constexpr std::string_view TextTilde = "\\textasciitilde{}";

// The most bytes that one input byte becomes in any mode.
constexpr std::size_t MaxExpansion = TextCircumflex.size();

inline char* Put(char* Out, std::string_view Text) {
    std::memcpy(Out, Text.data(), Text.size());
    return Out + Text.size();
}

inline char* PutEscaped(char* Out, char C) {
    Out[0] = '\\';
    Out[1] = C;
    return Out + 2;
}

bool EndsCell(char C) {
    return C == '\t' || C == '\r' || C == '\n';
}

// Text mode: what each byte becomes; empty for the byte itself.
struct TTextEscapes {
    std::string_view For[256] = {};
    constexpr TTextEscapes() {
        For[static_cast<unsigned char>('\\')] = TextBackslash;
        For[static_cast<unsigned char>('{')] = "\\{";
        For[static_cast<unsigned char>('}')] = "\\}";
        For[static_cast<unsigned char>('$')] = "\\$";
        For[static_cast<unsigned char>('&')] = "\\&";
        For[static_cast<unsigned char>('#')] = "\\#";
        For[static_cast<unsigned char>('%')] = "\\%";
        For[static_cast<unsigned char>('_')] = "\\_";
        For[static_cast<unsigned char>('^')] = TextCircumflex;
        For[static_cast<unsigned char>('~')] = TextTilde;
    }
};
constexpr TTextEscapes TextEscapes;

char* PutText(char* Out, std::string_view Cell) {
    for (const char C : Cell) {
        const std::string_view Escape = TextEscapes.For[static_cast<unsigned char>(C)];
        if (Escape.empty())
            *Out++ = C;
        else
            Out = Put(Out, Escape);
    }
    return Out;
}

// Markup mode on a whole cell. The first pass pairs dollars and braces, so
// that the second knows which of them stay markup.
char* PutMarkup(char* Out, std::string_view Cell) {
    const std::size_t Size = Cell.size();
    // Most cells hold no dollar and no brace, and need no first pass.
    const bool Pairs = Cell.find_first_of("{}$") != std::string_view::npos;
    std::vector<bool> Unpaired(Pairs ? Size : 0);
    std::vector<std::size_t> Open;
    std::size_t Dollars = 0, LastDollar = 0;
    for (std::size_t I = 0; Pairs && I < Size; ++I) {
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
                Unpaired[I] = true;
            else
                Open.pop_back();
            break;
        default:
            break;
        }
    }
    for (const std::size_t I : Open)
        Unpaired[I] = true;
    if (Dollars % 2 != 0)
        Unpaired[LastDollar] = true;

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
        case '%':
        case '&':
        case '#':
            Out = PutEscaped(Out, C);
            break;
        case '$':
            if (Unpaired[I]) {
                Out = PutEscaped(Out, C);
            } else {
                *Out++ = C;
                InMath = !InMath;
            }
            break;
        case '_':
            if (InMath)
                *Out++ = C;
            else
                Out = PutEscaped(Out, C);
            break;
        case '^':
            if (InMath)
                *Out++ = C;
            else
                Out = Put(Out, TextCircumflex);
            break;
        case '{':
        case '}':
            if (Unpaired[I])
                Out = PutEscaped(Out, C);
            else
                *Out++ = C;
            break;
        default:
            *Out++ = C;
        }
    }
    return Out;
}

std::string CaptionLine(const TTableOptions& Options) {
    if (Options.Escape == emPercent)
        return "\\caption{" + Options.CaptionText + "}";
    std::string Line = "\\caption{";
    AppendEscaped(Options.CaptionText, Options.Escape, Line);
    return Line + "}";
}

// Bytes that end a run of plain cell text in percent mode.
struct TSpecialBytes {
    bool Is[256] = {};
    constexpr TSpecialBytes() {
        Is[static_cast<unsigned char>('\t')] = Is[static_cast<unsigned char>('%')] = true;
        Is[static_cast<unsigned char>('\r')] = Is[static_cast<unsigned char>('\n')] = true;
    }
};
constexpr TSpecialBytes Special;

struct alignas(16) TEscapeBytes {
    char Bytes[16] = {};
};

// What a byte of a cell becomes in the markup and text modes, as one
// 16-byte store writes it, and how long that is. Length 0 marks a hard byte,
// which needs more than a store: the row's end, an escape longer than 16
// bytes, and in markup mode a backslash, a dollar or a brace.
struct TEscapeTable {
    TEscapeBytes For[256];
    unsigned char Length[256] = {};
    constexpr void Set(char C, std::string_view Text) {
        const auto I = static_cast<unsigned char>(C);
        for (std::size_t J = 0; J < Text.size() && J < sizeof For[I].Bytes; ++J)
            For[I].Bytes[J] = Text[J];
        Length[I] =
            Text.size() <= sizeof For[I].Bytes ? static_cast<unsigned char>(Text.size()) : 0;
    }
    constexpr explicit TEscapeTable(TEscapeMode Mode) {
        for (int C = 0; C < 256; ++C) {
            For[C].Bytes[0] = static_cast<char>(C);
            Length[C] = 1;
        }
        Set('\t', " & ");
        Length[static_cast<unsigned char>('\r')] = Length[static_cast<unsigned char>('\n')] = 0;
        if (Mode == emText) {
            for (int C = 0; C < 256; ++C)
                if (!TextEscapes.For[C].empty())
                    Set(static_cast<char>(C), TextEscapes.For[C]);
            Length[static_cast<unsigned char>('\\')] = 0; // 16 bytes, but rare
            return;
        }
        for (const char C : {'%', '&', '#', '_'}) {
            const char Escaped[] = {'\\', C};
            Set(C, std::string_view(Escaped, 2));
        }
        for (const char C : {'\\', '{', '}', '$', '^'})
            Length[static_cast<unsigned char>(C)] = 0;
    }
};
constexpr TEscapeTable MarkupTable(emMarkup);
constexpr TEscapeTable TextTable(emText);

// Out needs this many bytes of room past what CopyEscaped writes.
constexpr std::size_t EscapeSlack = 32;

#if defined(__SSE2__)
// The bytes among sixteen that may need escaping in the markup and text
// modes, as a bit mask: a superset of the specials of both, so that one test
// serves them (the bytes from TAB to CR, "#" to "&", "\\" to "_", "{" to "~").
inline unsigned CandidateMask(__m128i V) {
    const auto InRange = [V](char First, char Last) {
        const __m128i Offset = _mm_sub_epi8(V, _mm_set1_epi8(First));
        const __m128i Over = _mm_subs_epu8(Offset, _mm_set1_epi8(static_cast<char>(Last - First)));
        return _mm_cmpeq_epi8(Over, _mm_setzero_si128());
    };
    const __m128i Mask = _mm_or_si128(_mm_or_si128(InRange('\t', '\r'), InRange('#', '&')),
                                      _mm_or_si128(InRange('\\', '_'), InRange('{', '~')));
    return static_cast<unsigned>(_mm_movemask_epi8(Mask));
}
#endif

// Out needs this many bytes of room past what CopyCells writes.
constexpr std::size_t CopySlack = 16;

// Writes " & " for a TAB or "\%" for a percent sign without a branch: the
// two are mixed at random in a table, and a mispredicted branch costs more
// than the whole escape.
inline void EscapeInto(bool IsTab, char*& Out, std::size_t& Tabs) {
    static constexpr char Replacement[2][4] = {{'\\', '%', 0, 0}, {' ', '&', ' ', 0}};
    std::memcpy(Out, Replacement[IsTab], 4);
    Out += 2 + IsTab;
    Tabs += IsTab;
}

// Copies the cells of a row from P to Out, a TAB as " & " and "%" as "\%",
// and stops at the row's break or at End.
inline void CopyCells(const char*& P, const char* End, char*& Out, std::size_t& Tabs) {
#if defined(__SSE2__)
    // Sixteen bytes a round. The plain bytes between special ones are put in
    // place by whole stores that may run past them; later stores overwrite
    // what ran over. Loads reach at most 31 bytes past P.
    const __m128i Tab = _mm_set1_epi8('\t'), Percent = _mm_set1_epi8('%');
    const __m128i CR = _mm_set1_epi8('\r'), LF = _mm_set1_epi8('\n');
    const auto Load = [](const char* At) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
    };
    const auto Store = [](char* At, __m128i V) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(At), V);
    };
    while (End - P >= 32) {
        const __m128i V = Load(P);
        Store(Out, V);
        const unsigned Tabs16 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(V, Tab)));
        const unsigned Breaks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(V, CR), _mm_cmpeq_epi8(V, LF))));
        unsigned Escapes =
            Tabs16 | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(V, Percent)));
        // Only the escapes before the row's break belong to this row.
        const unsigned Stop = Breaks != 0 ? static_cast<unsigned>(__builtin_ctz(Breaks)) : 16;
        Escapes &= (1u << Stop) - 1;
        unsigned Placed = 0; // bytes of this round already accounted for
        while (Escapes != 0) {
            const unsigned At = static_cast<unsigned>(__builtin_ctz(Escapes));
            Escapes &= Escapes - 1;
            Out += At - Placed;
            EscapeInto((Tabs16 >> At) & 1, Out, Tabs);
            Placed = At + 1;
            Store(Out, Load(P + Placed));
        }
        Out += Stop - Placed;
        P += Stop;
        if (Stop < 16)
            return;
    }
#endif
    for (; P != End; ++P) {
        const char C = *P;
        if (!Special.Is[static_cast<unsigned char>(C)])
            *Out++ = C;
        else if (C == '\r' || C == '\n')
            return;
        else
            EscapeInto(C == '\t', Out, Tabs);
    }
}

} // namespace

std::string_view AlignmentLetter(int ColumnAlignment) {
    switch (ColumnAlignment) {
    case aiLeft:
        return "l";
    case aiCenter:
        return "c";
    case aiRight:
        return "r";
    default:
        return "";
    }
}

void EmitOpening(const TTableOptions& Options, std::size_t Columns, const TLineSink& Sink) {
    if (Options.CaptionEnabled)
        Sink("\\begin{table}[h]");
    if (Options.TableAlignment == aiCenter)
        Sink("\\begin{center}");
    else if (Options.TableAlignment == aiRight)
        Sink("\\begin{flushright}");
    if (Options.CaptionEnabled && Options.CaptionPlacement == cpAbove)
        Sink(CaptionLine(Options));

    const std::string_view Letter = AlignmentLetter(Options.ColumnAlignment);
    std::string Line = "\\begin{tabular}[h]{";
    if (Options.LeftRule)
        Line.append("|");
    Line.append(Letter);
    for (std::size_t I = 1; I < Columns; ++I) {
        if (Options.InnerColumnRules)
            Line.append("|");
        Line.append(Letter);
    }
    if (Options.RightRule)
        Line.append("|");
    Line.append("}");
    Sink(Line);

    if (Options.TopRule)
        Sink(std::string(RowIndent) + std::string(Rule));
}

int RulesAfterRow(const TTableOptions& Options, std::size_t Index, bool IsLast) {
    return (Options.HeaderRule && Index == 0) + (Options.InnerRowRules && Index > 0 && !IsLast) +
           (Options.BottomRule && IsLast);
}

void EmitClosing(const TTableOptions& Options, const TLineSink& Sink) {
    Sink("\\end{tabular}");
    if (Options.CaptionEnabled && Options.CaptionPlacement == cpBelow)
        Sink(CaptionLine(Options));
    if (Options.TableAlignment == aiCenter)
        Sink("\\end{center}");
    else if (Options.TableAlignment == aiRight)
        Sink("\\end{flushright}");
    if (Options.CaptionEnabled)
        Sink("\\end{table}");
}

void AppendEscaped(std::string_view Cell, TEscapeMode Mode, std::string& Out) {
    // Most cells hold nothing to escape. Markup mode may touch what text mode
    // escapes but "~"; percent mode "%" alone.
    static constexpr struct TEscapable {
        bool In[3][256] = {};
        constexpr TEscapable() {
            for (int C = 0; C < 256; ++C)
                In[emText][C] = In[emMarkup][C] = !TextEscapes.For[C].empty();
            In[emMarkup][static_cast<unsigned char>('~')] = false;
            In[emPercent][static_cast<unsigned char>('%')] = true;
        }
    } Escapable;
    if (std::none_of(Cell.begin(), Cell.end(), [Mode](char C) {
            return Escapable.In[Mode][static_cast<unsigned char>(C)];
        })) {
        Out.append(Cell);
        return;
    }
    const std::size_t Old = Out.size();
    Out.resize(Old + MaxExpansion * Cell.size());
    char* const Begin = Out.data() + Old;
    char* End = Begin;
    switch (Mode) {
    case emMarkup:
        End = PutMarkup(Begin, Cell);
        break;
    case emText:
        End = PutText(Begin, Cell);
        break;
    case emPercent:
        for (const char C : Cell)
            End = C == '%' ? PutEscaped(End, C) : (*End = C, End + 1);
        break;
    }
    Out.resize(static_cast<std::size_t>(End - Out.data()));
}

char* TLineBuffer::Reserve(std::size_t Extra) {
    if (Capacity - Size < Extra) {
        const std::size_t NewCapacity = std::max(Size + Extra, 2 * Capacity);
        std::unique_ptr<char[]> Bigger(new char[NewCapacity]);
        if (Size > 0)
            std::memcpy(Bigger.get(), Data.get(), Size);
        Data = std::move(Bigger);
        Capacity = NewCapacity;
    }
    return Data.get() + Size;
}

void TLineBuffer::Append(std::string_view Text) {
    char* Out = Reserve(Text.size());
    if (!Text.empty())
        std::memcpy(Out, Text.data(), Text.size());
    Size += Text.size();
}

void TLineBuffer::Assign(std::string_view Text) {
    Size = 0;
    Append(Text);
}

void TLineBuffer::Swap(TLineBuffer& Other) noexcept {
    std::swap(Data, Other.Data);
    std::swap(Size, Other.Size);
    std::swap(Capacity, Other.Capacity);
}

TTabularWriter::TTabularWriter(TTableOptions Options, TLineSink Sink)
    : Options(std::move(Options)), Sink(std::move(Sink)) {
    Current.Assign(RowIndent);
}

void TTabularWriter::Feed(std::string_view Block) {
    const char* P = Block.data();
    const char* const End = P + Block.size();
    if (AfterCR && P != End) {
        AfterCR = false;
        if (*P == '\n')
            ++P;
    }
    while (P != End) {
        // Room for the rest of the block with every byte at its largest (a
        // TAB becomes " & "), so the copy needs no bounds checks.
        if (Options.Escape == emPercent) {
            char* Out = Current.Reserve(3 * static_cast<std::size_t>(End - P) + CopySlack);
            CopyCells(P, End, Out, CurrentTabs);
            Current.SetEnd(Out);
        } else {
            CopyEscaped(P, End);
        }
        if (P == End)
            break;
        const char C = *P++;
        EndRow();
        if (C == '\r') {
            if (P == End)
                AfterCR = true;
            else if (*P == '\n')
                ++P;
        }
    }
}

void TTabularWriter::CopyEscaped(const char*& P, const char* const End) {
    const TEscapeTable& Table = Options.Escape == emText ? TextTable : MarkupTable;
    // One byte more than the block: a backslash left from the last one.
    const auto Room = [&P, End] {
        return MaxExpansion * (static_cast<std::size_t>(End - P) + 1) + EscapeSlack;
    };
    char* Out = Current.Reserve(Room());
    if (PendingBackslash) {
        // The backslash ended the last block: the pair is kept, unless the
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
        if (InSlowCell) {
            // The rest of the cell waits for its end, which decides how its
            // dollars and braces pair up.
            const char* Stop = P;
            while (Stop != End && !EndsCell(*Stop))
                ++Stop;
            SlowCell.append(P, Stop);
            P = Stop;
            if (P == End || *P != '\t')
                break;
            Current.SetEnd(Out);
            FinishCell();
            Out = Put(Current.Reserve(Room()), " & ");
            ++CurrentTabs;
            ++P;
        }
#if defined(__SSE2__)
        // As in percent mode: sixteen bytes a round, each candidate replaced
        // from the table in place, the round left at the first hard byte.
        // Loads reach at most 31 bytes past P.
        const auto Load = [](const char* At) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
        };
        const auto Store = [](char* At, __m128i V) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(At), V);
        };
        bool Hard = false;
        while (!Hard && End - P >= 32) {
            const __m128i V = Load(P);
            Store(Out, V);
            unsigned Mask = CandidateMask(V);
            unsigned Placed = 0;
            while (Mask != 0) {
                const unsigned At = static_cast<unsigned>(__builtin_ctz(Mask));
                Mask &= Mask - 1;
                const auto C = static_cast<unsigned char>(P[At]);
                const unsigned Length = Table.Length[C];
                Out += At - Placed;
                if (Length == 0) {
                    Placed = At;
                    Hard = true;
                    break;
                }
                Store(Out, Load(Table.For[C].Bytes));
                Out += Length;
                CurrentTabs += C == '\t';
                Placed = At + 1;
                Store(Out, Load(P + Placed));
            }
            if (!Hard) {
                Out += 16 - Placed;
                Placed = 16;
            }
            P += Placed;
        }
#endif
        for (; P != End; ++P) {
            const auto C = static_cast<unsigned char>(*P);
            const unsigned Length = Table.Length[C];
            if (Length == 0)
                break;
            std::memcpy(Out, Table.For[C].Bytes, sizeof Table.For[C].Bytes);
            Out += Length;
            CurrentTabs += C == '\t';
        }
        if (P == End)
            break;
        const char C = *P;
        if (C == '\r' || C == '\n')
            break;
        if (Options.Escape == emText) {
            Out = Put(Out, TextEscapes.For[static_cast<unsigned char>(C)]); // a long one
            ++P;
        } else if (C == '^') {
            Out = Put(Out, TextCircumflex);
            ++P;
        } else if (C == '\\') {
            if (P + 1 == End) {
                PendingBackslash = true;
                ++P;
                break;
            }
            if (EndsCell(P[1])) {
                Out = Put(Out, TextBackslash);
                ++P;
            } else {
                Out = PutEscaped(Out, P[1]);
                P += 2;
            }
        } else {
            InSlowCell = true; // a dollar or a brace
        }
    }
    Current.SetEnd(Out);
}

void TTabularWriter::FinishCell() {
    if (PendingBackslash) {
        Current.Append(TextBackslash);
        PendingBackslash = false;
    }
    if (InSlowCell) {
        char* Out = Current.Reserve(MaxExpansion * SlowCell.size());
        Current.SetEnd(PutMarkup(Out, SlowCell));
        SlowCell.clear();
        InSlowCell = false;
    }
}

void TTabularWriter::EndRow() {
    FinishCell();
    if (!HeaderDone)
        EmitHeader(CurrentTabs + 1);
    if (HavePending) {
        EmitPending(false);
        ++PendingIndex;
    }
    Pending.Swap(Current);
    HavePending = true;
    Current.Assign(RowIndent);
    CurrentTabs = 0;
}

void TTabularWriter::Finish() {
    // A final piece with no break after it is a row; an empty one is not.
    FinishCell();
    if (Current.Length() > RowIndent.size())
        EndRow();
    if (!HeaderDone)
        EmitHeader(1);
    if (HavePending)
        EmitPending(true);
    EmitFooter();
}

void TTabularWriter::EmitHeader(std::size_t Columns) {
    HeaderDone = true;
    EmitOpening(Options, Columns, Sink);
}

void TTabularWriter::EmitPending(bool IsLast) {
    Pending.Append(RowEnd);
    for (int I = RulesAfterRow(Options, PendingIndex, IsLast); I > 0; --I)
        Pending.Append(Rule);
    Sink(Pending.View());
}

void TTabularWriter::EmitFooter() {
    EmitClosing(Options, Sink);
}

void ConvertTable(std::string_view Text, const TTableOptions& Options, const TLineSink& Sink) {
    TTabularWriter Writer(Options, Sink);
    Writer.Feed(Text);
    Writer.Finish();
}

std::vector<std::string> ConvertTable(std::string_view Text, const TTableOptions& Options) {
    std::vector<std::string> Lines;
    ConvertTable(Text, Options, [&Lines](std::string_view L) { Lines.emplace_back(L); });
    return Lines;
}

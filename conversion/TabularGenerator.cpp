#include "TabularGenerator.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view RowIndent = "  ";
constexpr std::string_view RowEnd = "\\\\";
constexpr std::string_view Rule = "\\hline";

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

std::string CaptionLine(const TTableOptions& Options) {
    return "\\caption{" + Options.CaptionText + "}";
}

// Bytes that end a run of plain cell text.
struct TSpecialBytes {
    bool Is[256] = {};
    constexpr TSpecialBytes() {
        Is[static_cast<unsigned char>('\t')] = Is[static_cast<unsigned char>('%')] = true;
        Is[static_cast<unsigned char>('\r')] = Is[static_cast<unsigned char>('\n')] = true;
    }
};
constexpr TSpecialBytes Special;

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
        // Room for the rest of the block with every byte tripled (a TAB
        // becomes " & "), so the copy needs no bounds checks.
        char* Out = Current.Reserve(3 * static_cast<std::size_t>(End - P) + CopySlack);
        CopyCells(P, End, Out, CurrentTabs);
        Current.SetEnd(Out);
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

void TTabularWriter::EndRow() {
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
    if (Options.CaptionEnabled)
        Sink("\\begin{table}[h]");
    if (Options.TableAlignment == aiCenter)
        Sink("\\begin{center}");
    else if (Options.TableAlignment == aiRight)
        Sink("\\begin{flushright}");
    if (Options.CaptionEnabled && Options.CaptionPlacement == cpAbove)
        Sink(CaptionLine(Options));

    const std::string_view Letter = AlignmentLetter(Options.ColumnAlignment);
    Line.assign("\\begin{tabular}[h]{");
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
        Sink("  \\hline");
}

void TTabularWriter::EmitPending(bool IsLast) {
    Pending.Append(RowEnd);
    if (Options.HeaderRule && PendingIndex == 0)
        Pending.Append(Rule);
    if (Options.InnerRowRules && PendingIndex > 0 && !IsLast)
        Pending.Append(Rule);
    if (Options.BottomRule && IsLast)
        Pending.Append(Rule);
    Sink(Pending.View());
}

void TTabularWriter::EmitFooter() {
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

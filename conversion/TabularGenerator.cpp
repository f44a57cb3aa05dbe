#include "TabularGenerator.h"

#include "KnownCommands.h"
#include "TabularFrame.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void TTextMeasure::EndRow() {
    if (RowHasText) {
        Found.Rows += EmptyRows + 1;
        EmptyRows = 0;
        Found.Columns = std::max(Found.Columns, Tabs + 1);
    } else if (Found.Rows != 0) {
        ++EmptyRows; // a row only if one with text follows
    }
    Tabs = 0;
    RowHasText = false;
}

void TTextMeasure::EndName() {
    InName = false;
    if (const TKnownCommand* Command = FindCommand(Name))
        Found.Packages |= Command->Package;
    Name.clear();
}

void TTextMeasure::Feed(std::string_view Block) {
    const char* P = Block.data();
    const char* const End = P + Block.size();
    if (AfterCR && P != End) {
        AfterCR = false;
        if (*P == '\n')
            ++P;
    }
    while (P != End) {
#if defined(__SSE2__)
        // Sixteen bytes a round while no row ends and no command begins
        // among them.
        while (!InName && End - P >= 16) {
            const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
            const __m128i Breaks = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(V, _mm_set1_epi8('\n')),
                             _mm_cmpeq_epi8(V, _mm_set1_epi8('\r'))),
                _mm_cmpeq_epi8(V, _mm_set1_epi8('\\')));
            if (_mm_movemask_epi8(Breaks) != 0)
                break;
            Tabs += static_cast<std::size_t>(__builtin_popcount(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(V, _mm_set1_epi8('\t'))))));
            RowHasText = true;
            P += 16;
        }
        if (P == End)
            break;
#endif
        const char C = *P++;
        if (InName) {
            if (((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z')) && Name.size() < 32)
                Name += C;
            else
                EndName();
        }
        if (C == '\\' && !InName)
            InName = true;
        if (C != '\r' && C != '\n') {
            Tabs += C == '\t';
            RowHasText = true;
            continue;
        }
        EndRow();
        if (C == '\r') {
            if (P == End)
                AfterCR = true;
            else if (*P == '\n')
                ++P;
        }
    }
}

TTextSize TTextMeasure::Size() const {
    TTextSize Result = Found;
    if (InName)
        if (const TKnownCommand* Command = FindCommand(Name))
            Result.Packages |= Command->Package;
    if (RowHasText) {
        Result.Rows += EmptyRows + 1;
        Result.Columns = std::max(Result.Columns, Tabs + 1);
    }
    return Result;
}

TTextSize MeasureText(std::string_view Text) {
    TTextMeasure Measure;
    Measure.Feed(Text);
    return Measure.Size();
}

TTabularWriter::TTabularWriter(TTableOptions Options, TTextSize Size, TLineSink Sink)
    : Options(std::move(Options)), Size(Size), Sink(std::move(Sink)),
      Escaper(this->Options.Escape, this->Options.Unicode) {
    Current.Assign(RowIndent);
    for (int Place = 0; Place < 4; ++Place) {
        TLineBuffer End;
        End.Append(RowEnd);
        AppendRulesAfterRow(this->Options, Place & 1 ? 0 : 1, Place & 2, End);
        TRowEnd& Kept = RowEnds[Place];
        Kept.Text.assign(End.View());
        std::memcpy(Kept.Bytes, Kept.Text.data(), std::min(Kept.Text.size(), sizeof Kept.Bytes));
    }
}

TTableShape TTabularWriter::Shape() const {
    return {Size.Columns, Size.Rows, Options.Escape == emMarkup ? Size.Packages : 0u};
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
        Escaper.CopyRow(P, End, Current, CurrentTabs);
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
    Escaper.EndRow(Current);
    const bool Empty = Current.Length() == RowIndent.size();
    if ((Empty && Written == 0) || Written == Size.Rows) {
        // Empty lines around the rows.
        Current.Assign(RowIndent);
        CurrentTabs = 0;
        return;
    }
    if (!Opened) {
        Opened = true;
        EmitOpening(Options, Shape(), Sink);
    }
    for (std::size_t Cell = CurrentTabs + 1; Cell < Size.Columns; ++Cell)
        Current.Append(" & ");
    if (HavePending)
        EmitPending(false);
    Pending.Swap(Current);
    HavePending = true;
    ++Written;
    Current.Assign(RowIndent);
    CurrentTabs = 0;
}

void TTabularWriter::Finish() {
    // A final piece with no break after it is a row.
    EndRow();
    if (!Opened) {
        Opened = true;
        EmitOpening(Options, Shape(), Sink);
    }
    if (HavePending)
        EmitPending(true);
    EmitClosing(Options, Shape(), Sink);
}

void TTabularWriter::EmitPending(bool IsLast) {
    const std::size_t Index = Written - 1;
    const TRowEnd& End = RowEnds[(Index == 0 ? 1 : 0) | (IsLast ? 2 : 0)];
    if (End.Text.size() <= sizeof End.Bytes) {
        char* Out = Pending.Reserve(sizeof End.Bytes);
        std::memcpy(Out, End.Bytes, sizeof End.Bytes);
        Pending.SetEnd(Out + End.Text.size());
    } else {
        Pending.Append(End.Text);
    }
    if (Index == 0)
        EmitHeaderRow(Options, Shape(), Pending.View(), Sink);
    else
        Sink(Pending.View());
}

TConversionReport ConvertTable(std::string_view Text, const TTableOptions& Options,
                               const TLineSink& Sink) {
    const TTextSize Size = MeasureText(Text);
    TTabularWriter Writer(Options, Size, Sink);
    Writer.Feed(Text);
    Writer.Finish();
    return {Size.Rows, Size.Columns, IsLongTable(Options, Size.Rows), Writer.Untypeset()};
}

std::vector<std::string> ConvertTable(std::string_view Text, const TTableOptions& Options) {
    std::vector<std::string> Lines;
    ConvertTable(Text, Options, [&Lines](std::string_view L) { Lines.emplace_back(L); });
    return Lines;
}

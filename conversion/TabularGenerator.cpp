#include "TabularGenerator.h"

#include "TabularFrame.h"

#include <algorithm>
#include <cstring>

#include <utility>

TTabularWriter::TTabularWriter(TTableOptions Options, TLineSink Sink)
    : Options(std::move(Options)), Sink(std::move(Sink)), Escaper(this->Options.Escape) {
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
    Escaper.EndRow(Current);
    if (Current.Length() > RowIndent.size())
        EndRow();
    if (!HeaderDone)
        EmitHeader(1);
    if (HavePending)
        EmitPending(true);
    EmitClosing(Options, Sink);
}

void TTabularWriter::EmitHeader(std::size_t Columns) {
    HeaderDone = true;
    EmitOpening(Options, Columns, Sink);
}

void TTabularWriter::EmitPending(bool IsLast) {
    const TRowEnd& End = RowEnds[(PendingIndex == 0 ? 1 : 0) | (IsLast ? 2 : 0)];
    if (End.Text.size() <= sizeof End.Bytes) {
        char* Out = Pending.Reserve(sizeof End.Bytes);
        std::memcpy(Out, End.Bytes, sizeof End.Bytes);
        Pending.SetEnd(Out + End.Text.size());
    } else {
        Pending.Append(End.Text);
    }
    Sink(Pending.View());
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

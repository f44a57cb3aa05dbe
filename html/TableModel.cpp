#include "TableModel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// The HTML standard's rules for parsing non-negative integers; Otherwise
// where S holds none. A plain number, as an optional came back through the
// stack and was read before its flag's store had landed.
std::size_t NonNegativeInteger(std::string_view S, std::size_t Otherwise) {
    while (!S.empty() && IsAsciiSpace(S.front()))
        S.remove_prefix(1);
    bool Negative = false;
    if (!S.empty() && (S.front() == '-' || S.front() == '+')) {
        Negative = S.front() == '-';
        S.remove_prefix(1);
    }
    if (S.empty() || S.front() < '0' || S.front() > '9')
        return Otherwise;
    std::size_t Value = 0;
    for (; !S.empty() && S.front() >= '0' && S.front() <= '9'; S.remove_prefix(1))
        Value = std::min<std::size_t>(Value * 10 + static_cast<std::size_t>(S.front() - '0'),
                                      SIZE_MAX / 20);
    if (Negative && Value != 0)
        return Otherwise;
    return Value;
}

} // namespace

void TCellText::Start(TGrid& Into) {
    Grid = &Into;
    First = Into.Runs.size();
    Line = 0;
    LineEmpty = true;
    PendingSpace = false;
}

namespace {

// Whether text of format A and of format B can share a run: the same six
// flags, which lead TFormat, and the same colour. The flags are compared
// as one word, as a bool's byte holds 0 or 1.
bool SameRun(const TFormat& A, const TFormat& B) {
    static_assert(offsetof(TFormat, Bold) == 0 && offsetof(TFormat, Subscript) == 5,
                  "the run's flags lead TFormat");
    std::uint64_t FlagsA, FlagsB;
    std::memcpy(&FlagsA, &A, sizeof FlagsA);
    std::memcpy(&FlagsB, &B, sizeof FlagsB);
    return ((FlagsA ^ FlagsB) & 0xFFFFFFFFFFFFu) == 0 && A.Color == B.Color;
}

} // namespace

// To the last run of the line where it has Format, otherwise to a new one;
// the last run's text is the end of the buffer. Inline in Text, its one
// caller, where its frame cost as much as its work.
inline void TCellText::Append(const char* T, std::size_t Size, const TFormat& Format) {
    const bool Same = SameRun(RunFormat, Format);
    if (LineEmpty || !Same) {
        if (!Same) {
            RunFormat = Format;
            const bool Colored = Format.Color != NoColor;
            RunFlags = {0,
                        0,
                        Colored ? Format.Color & 0xFFFFFFu : 0,
                        Colored,
                        Format.Bold,
                        Format.Italic,
                        Format.Underline,
                        Format.Strike,
                        Format.Superscript,
                        Format.Subscript};
        }
        TRun Run = RunFlags;
        Run.Offset = static_cast<std::uint32_t>(Grid->Text.size());
        Run.Line = Line;
        Grid->Runs.push_back(Run);
    }
    Grid->Text.Append(T, Size);
}

void TCellText::Text(std::string_view T, const TFormat& Format) {
    const char* P = T.data();
    const char* const End = P + T.size();
    while (P != End) {
        if (IsAsciiSpace(*P)) {
            PendingSpace = !LineEmpty;
            SpaceFormat = Format;
            do
                ++P;
            while (P != End && IsAsciiSpace(*P));
            continue;
        }
        const char* const Word = P;
        do
            ++P;
        while (P != End && !IsAsciiSpace(*P));
        if (PendingSpace) {
            // The space keeps the format of the text it stood in.
            Append(" ", 1, SpaceFormat);
            PendingSpace = false;
        }
        Append(Word, static_cast<std::size_t>(P - Word), Format);
        LineEmpty = false;
    }
}

void TCellText::Break() {
    ++Line;
    LineEmpty = true;
    PendingSpace = false;
}

void TCellText::Renumber() {
    TFlatArray<TRun>& Runs = Grid->Runs;
    const std::uint32_t Skipped = Runs[First].Line;
    for (std::size_t I = First; I < Runs.size(); ++I)
        Runs[I].Line -= Skipped;
}

bool TTableModel::SetWidth(std::size_t Width) {
    if (Width > MaxSlots / std::max<std::size_t>(Built.Height, 1)) {
        Refused = true;
        return false;
    }
    Built.Width = Width;
    CoveredUntil.resize(Width, 0);
    return true;
}

bool TTableModel::SetHeight(std::size_t Height) {
    if (Height > MaxSlots / std::max<std::size_t>(Built.Width, 1)) {
        Refused = true;
        return false;
    }
    Built.Height = Height;
    return true;
}

// Downward-growing cells reach down to row Y.
void TTableModel::Grow() {
    for (const std::size_t Index : Growing) {
        TGridCell& C = Built.Cells[Index];
        C.RowSpan = static_cast<std::uint32_t>(Y - C.Row + 1);
        for (std::size_t I = C.Column; I < std::size_t(C.Column + C.ColumnSpan); ++I)
            CoveredUntil[I] = std::max(CoveredUntil[I], Y + 1);
    }
}

void TTableModel::StartGroup() {
    InCaption = false; // a group ends the caption, as does a row or cell, which opens one
    if (Refused)
        return;
    EndGroup();
    GroupOpen = true;
}

void TTableModel::EndGroup() {
    if (Refused || !GroupOpen)
        return;
    EndRow();
    while (Y < Built.Height) {
        Grow();
        ++Y;
    }
    Growing.clear();
    GroupOpen = false;
}

void TTableModel::StartRow() {
    if (Refused)
        return;
    if (!GroupOpen)
        StartGroup();
    EndRow();
    if (Y == Built.Height && !SetHeight(Y + 1))
        return;
    InRow = true;
    X = 0;
    Grow();
}

void TTableModel::EndRow() {
    if (Refused || !InRow)
        return;
    EndCell();
    InRow = false;
    ++Y;
}

void TTableModel::StartCellOf(std::string_view ColumnSpanText, std::string_view RowSpanText,
                              bool Header, TCellAlignment Alignment, std::uint32_t Background) {
    if (!InRow)
        StartRow();
    if (Refused)
        return;
    EndCell();
    while (X < Built.Width && CoveredUntil[X] > Y)
        ++X;
    if (X == Built.Width && !SetWidth(X + 1))
        return;
    // Most cells give no span, and parse none.
    std::size_t ColumnSpan = 1, RowSpan = 1;
    if (!ColumnSpanText.empty())
        ColumnSpan =
            std::clamp<std::size_t>(NonNegativeInteger(ColumnSpanText, 1), 1, MaxColumnSpan);
    bool Grows = false;
    if (!RowSpanText.empty()) {
        RowSpan = std::min(NonNegativeInteger(RowSpanText, 1), MaxRowSpan);
        Grows = RowSpan == 0;
        RowSpan = std::max<std::size_t>(RowSpan, 1);
    }
    if (X + ColumnSpan > Built.Width && !SetWidth(X + ColumnSpan))
        return;
    if (Y + RowSpan > Built.Height && !SetHeight(Y + RowSpan))
        return;
    for (std::size_t I = X; I < X + ColumnSpan; ++I)
        CoveredUntil[I] = std::max(CoveredUntil[I], Y + RowSpan);
    if (Grows)
        Growing.push_back(Built.Cells.size());
    TGridCell New;
    New.FirstRun = static_cast<std::uint32_t>(Built.Runs.size());
    New.Row = static_cast<std::uint32_t>(Y);
    New.Column = X;
    New.ColumnSpan = ColumnSpan;
    New.RowSpan = RowSpan;
    New.Alignment = Alignment;
    New.Header = Header;
    if (Background != NoColor) {
        New.HasBackground = true;
        Built.Backgrounds.push_back({static_cast<std::uint32_t>(Built.Cells.size()), Background});
    }
    Built.Cells.push_back(New);
    Widest = std::max(Widest, ColumnSpan);
    X += ColumnSpan;
    InCell = true;
    Cell.Start(Built);
}

void TTableModel::StartCaption() {
    EndGroup();
    InCaption = !CaptionSeen; // the table's caption is its first
    CaptionSeen = true;
    CaptionSpace = false;
}

void TTableModel::EndCaption() {
    InCaption = false;
}

void TTableModel::CaptionText(std::string_view Text) {
    // One line, its white space collapsed, as the caption command takes it.
    std::string& Caption = Built.Caption;
    for (const char C : Text) {
        if (IsAsciiSpace(C)) {
            CaptionSpace = !Caption.empty();
        } else {
            if (CaptionSpace)
                Caption += ' ';
            CaptionSpace = false;
            Caption += C;
        }
    }
}

void TTableModel::Break() {
    if (InCell)
        Cell.Break();
    else if (InCaption)
        CaptionSpace = !Built.Caption.empty();
}

void TTableModel::SoftBreak() {
    if (InCell)
        Cell.SoftBreak();
    else if (InCaption)
        CaptionSpace = !Built.Caption.empty();
}

// The HTML standard's table model: one table's row groups, rows and cells,
// fed in document order, laid into a grid (conversion/Grid.h) slot by slot.
// A cell takes the first column of its row that no cell above reaches into;
// a rowspan reaching past the last row adds rows, and rowspan 0 reaches to
// the end of its row group. A row or cell with no group open opens one, as
// a <tr> straight inside <table> does, and a start ends what was open at its
// own level and below. The first <caption> gives the grid's caption, as
// plain text.
//
// The standard caps a colspan at 1,000 and a rowspan at 65,534; we also cap
// the whole grid at MaxSlots slots, so that hostile spans cannot take
// unbounded memory. A table that needs more is refused: from then on the
// model takes nothing more and TooLarge() says so.
#pragma once

#include "Css.h"
#include "conversion/Grid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::size_t MaxColumnSpan = 1000;
inline constexpr std::size_t MaxRowSpan = 65534;
// TeX's \multicolumn spans at most 255 columns: a grid with a wider cell is
// refused.
inline constexpr std::size_t MaxTexSpan = 255;
inline constexpr std::size_t MaxSlots = std::size_t(1) << 24;

// A cell's lines as they are read, as runs at the end of the grid's and
// their text at the end of its buffer: white space collapsed, line ends
// trimmed, empty lines at both ends dropped.
class TCellText {
public:
    void Start(TGrid& Into);
    void Text(std::string_view T, const TFormat& Format);
    void Break();
    // A block's edge ends a line, but makes no empty one.
    void SoftBreak() {
        if (!LineEmpty)
            Break();
    }
    // The cell's lines, from 0.
    void Finish() {
        // Inline: most cells start with their first line, and have nothing to renumber.
        if (Grid->Runs.size() != First && Grid->Runs[First].Line != 0)
            Renumber();
    }

private:
    void Append(const char* T, std::size_t Size, const TFormat& Format);
    void Renumber();

    TGrid* Grid = nullptr;
    std::size_t First = 0;
    std::uint32_t Line = 0;
    bool LineEmpty = true;
    bool PendingSpace = false;
    TFormat SpaceFormat;
    TFormat RunFormat; // of the line's last run
    TRun RunFlags{};   // the run RunFormat makes, but for its offset and line
};

class TTableModel {
public:
    // EndGroup also ends the last group when the table ends.
    void StartGroup();
    void EndGroup();
    void StartRow();
    void EndRow();
    // Spans as the attributes give them, none where there is none.
    void StartCell(std::optional<std::string_view> ColumnSpan,
                   std::optional<std::string_view> RowSpan, bool Header = false,
                   TCellAlignment Alignment = caColumn, std::uint32_t Background = NoColor) {
        // An empty value parses as none does. Views, unlike optionals,
        // travel in registers: an optional built just before the call was
        // read back before its stores had landed.
        StartCellOf(ColumnSpan.value_or(std::string_view()), RowSpan.value_or(std::string_view()),
                    Header, Alignment, Background);
    }
    // The same from NUL-terminated text, null where there is none.
    void StartCell(const char* ColumnSpan, const char* RowSpan, bool Header = false,
                   TCellAlignment Alignment = caColumn, std::uint32_t Background = NoColor) {
        const auto Of = [](const char* Text) {
            return Text ? std::optional<std::string_view>(Text) : std::nullopt;
        };
        StartCell(Of(ColumnSpan), Of(RowSpan), Header, Alignment, Background);
    }
    void EndCell() {
        if (!InCell)
            return;
        InCell = false;
        Cell.Finish();
    }
    // A caption ends the group open, as its start tag does in a browser.
    void StartCaption();
    void EndCaption();

    // The open cell's or caption's content; nothing where neither is open,
    // as for the white space between a table's tags, which returns inline.
    void Text(std::string_view Text, const TFormat& Format) {
        if (InCell)
            Cell.Text(Text, Format);
        else if (InCaption)
            CaptionText(Text);
    }
    // Whether Text would take anything: a cell or the caption is open.
    bool TakesText() const { return InCell || InCaption; }
    void Break();     // <br>
    void SoftBreak(); // a block element's start or end

    bool TooLarge() const { return Refused; }
    // The most columns that one cell spans; 0 before the first cell.
    std::size_t WidestSpan() const { return Widest; }
    const TGrid& Grid() const { return Built; }
    TGrid TakeGrid() { return std::move(Built); }

private:
    void StartCellOf(std::string_view ColumnSpan, std::string_view RowSpan, bool Header,
                     TCellAlignment Alignment, std::uint32_t Background);
    void CaptionText(std::string_view Text);
    bool SetWidth(std::size_t Width);
    bool SetHeight(std::size_t Height);
    void Grow();

    TGrid Built;
    std::size_t Y = 0, X = 0;
    bool GroupOpen = false, InRow = false, InCell = false;
    bool InCaption = false, CaptionSeen = false, CaptionSpace = false;
    bool Refused = false;
    std::size_t Widest = 0; // kept as cells come, where a pass over them would read them again
    std::vector<std::size_t> CoveredUntil; // for each column, the row below its slots taken
    std::vector<std::size_t> Growing;      // the cells of rowspan 0
    TCellText Cell;
};

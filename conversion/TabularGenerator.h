// Turns the text of a copied cell range (TAB between cells, a line break
// after each row) into the lines of a LaTeX tabular. Text goes in as bytes,
// in blocks of any size; each output line leaves through the sink, without a
// terminator, as soon as it is known. Only the row being read and the one
// before it are held, since the last row's rules are known only at the end.
#pragma once

#include "TableOptions.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TLineSink = std::function<void(std::string_view Line)>;

// A growable byte buffer that, unlike std::string, does not fill what it
// reserves: the writer reserves room for a whole block at a time.
class TLineBuffer {
public:
    char* Reserve(std::size_t Extra);
    void SetEnd(const char* End) { Size = static_cast<std::size_t>(End - Data.get()); }
    void Append(std::string_view Text);
    void Assign(std::string_view Text);
    std::size_t Length() const { return Size; }
    std::string_view View() const { return {Data.get(), Size}; }
    void Swap(TLineBuffer& Other) noexcept;

private:
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
    std::size_t Capacity = 0;
};

class TTabularWriter {
public:
    TTabularWriter(TTableOptions Options, TLineSink Sink);

    // Blocks may split a row, or a CR LF pair, anywhere.
    void Feed(std::string_view Block);
    // Ends the input; emits the last row and the closing lines. Call once.
    void Finish();

private:
    void CopyEscaped(const char*& P, const char* End);
    void FinishCell();
    void EndRow();
    void EmitHeader(std::size_t Columns);
    void EmitPending(bool IsLast);
    void EmitFooter();

    TTableOptions Options;
    TLineSink Sink;
    TLineBuffer Current;
    TLineBuffer Pending;
    std::size_t CurrentTabs = 0;
    std::size_t PendingIndex = 0;
    bool HavePending = false;
    bool HeaderDone = false;
    bool AfterCR = false;
    // Markup mode: a backslash that ended the last block, and the rest of a
    // cell from its first dollar or brace on, which is escaped at its end.
    bool PendingBackslash = false;
    bool InSlowCell = false;
    std::string SlowCell;
};

// Appends one cell's text (the bytes between TABs) to Out, escaped as Mode
// says; the caption goes through the same.
void AppendEscaped(std::string_view Cell, TEscapeMode Mode, std::string& Out);

// Rows end at CR LF, a lone LF or a lone CR; the empty piece after a final
// break is no row.
std::vector<std::string> ConvertTable(std::string_view Text, const TTableOptions& Options);
void ConvertTable(std::string_view Text, const TTableOptions& Options, const TLineSink& Sink);

// Turns the text of a copied cell range (TAB between cells, a line break
// after each row) into the lines of a LaTeX tabular. Text goes in as bytes,
// in blocks of any size; each output line leaves through the sink, without a
// terminator, as soon as it is known. Only the row being read and the one
// before it are held, since the last row's rules are known only at the end.
#pragma once

#include "Escape.h"
#include "LineBuffer.h"
#include "TableOptions.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using TLineSink = std::function<void(std::string_view Line)>;

class TTabularWriter {
public:
    TTabularWriter(TTableOptions Options, TLineSink Sink);

    // Blocks may split a row, or a CR LF pair, anywhere.
    void Feed(std::string_view Block);
    // Ends the input; emits the last row and the closing lines. Call once.
    void Finish();

private:
    void EndRow();
    void EmitHeader(std::size_t Columns);
    void EmitPending(bool IsLast);

    TTableOptions Options;
    TLineSink Sink;
    TCellEscaper Escaper;
    TLineBuffer Current;
    TLineBuffer Pending;
    std::size_t CurrentTabs = 0;
    std::size_t PendingIndex = 0;
    bool HavePending = false;
    bool HeaderDone = false;
    bool AfterCR = false;
    // What follows a row's end: for the first row, an inner one, the last
    // one and the only one; made once, since they repeat on every row, and
    // short enough for one fixed-size copy.
    struct TRowEnd {
        std::string Text;
        char Bytes[32]; // Text, where it fits
    };
    TRowEnd RowEnds[4];
};

// Rows end at CR LF, a lone LF or a lone CR; the empty piece after a final
// break is no row.
std::vector<std::string> ConvertTable(std::string_view Text, const TTableOptions& Options);
void ConvertTable(std::string_view Text, const TTableOptions& Options, const TLineSink& Sink);

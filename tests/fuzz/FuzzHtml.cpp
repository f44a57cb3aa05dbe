// The HTML reader and the grid writer on any bytes: the reader ends with a
// grid or a reason, and every grid is well formed and written with one line
// a row, each of the grid's full width, and its caption in one line.
#include "FuzzCheck.h"
#include "conversion/Grid.h"
#include "html/HtmlTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Columns of a row line in text mode, where a cell's own "&" and "\" are
// escaped: the bare "&" separators, plus what each \multicolumn adds.
std::size_t ColumnsOf(std::string_view Line) {
    std::size_t Columns = 1;
    for (std::size_t I = 0; I < Line.size(); ++I) {
        if (Line[I] == '\\' && Line.compare(I, 13, "\\multicolumn{") == 0) {
            Columns += std::strtoul(std::string(Line.substr(I + 13, 8)).c_str(), nullptr, 10) - 1;
            I += 12;
        } else if (Line[I] == '\\') {
            ++I;
        } else if (Line[I] == '&') {
            ++Columns;
        }
    }
    return Columns;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Html(reinterpret_cast<const char*>(Data), Size);
    TGrid Grid;
    std::string Why;
    if (!ReadHtmlTable(Html, Grid, Why)) {
        Check(!Why.empty());
        return 0;
    }
    Check(Grid.Width >= 1 && Grid.Height >= 1 && Grid.Width * Grid.Height <= (1u << 24));
    const TGridCell* Previous = nullptr;
    for (const TGridCell& C : Grid.Cells) {
        Check(C.Column + C.ColumnSpan <= Grid.Width && C.Row + C.RowSpan <= Grid.Height);
        Check(C.ColumnSpan >= 1 && C.RowSpan >= 1);
        Check(!Previous || Previous->Row < C.Row ||
              (Previous->Row == C.Row && Previous->Column + Previous->ColumnSpan <= C.Column));
        const std::uint32_t Runs = RunsOf(Grid, C);
        Check(std::size_t(C.FirstRun) + Runs <= Grid.Runs.size());
        // A cell's lines start at its first run's and never go back; its
        // runs' text lies in the grid's, one after another.
        for (std::uint32_t I = 0; I < Runs; ++I) {
            const TRun& Run = Grid.Runs[C.FirstRun + I];
            Check(I == 0 ? Run.Line == 0 : Run.Line >= Grid.Runs[C.FirstRun + I - 1].Line);
            Check(Run.Offset <= Grid.Text.size() && !TextOf(Grid, Run).empty());
        }
        Previous = &C;
    }

    TTableOptions O;
    O.TableAlignment = aiLeft;
    O.HeaderRule = O.InnerColumnRules = false;
    O.Escape = emText;
    O.LongTable = ltNo;
    O.CaptionEnabled = true; // with the grid's own caption
    // The package line and the float come before the tabular, the caption
    // and the float's end after it.
    enum { Before, Inside, After } Where = Before;
    std::size_t Rows = 0, Captions = 0;
    ConvertGrid(Grid, O, [&](std::string_view Line) {
        if (Where == Before) {
            if (Line.rfind("\\begin{tabular}", 0) == 0)
                Where = Inside;
        } else if (Where == Inside && Line == "\\end{tabular}") {
            Where = After;
        } else if (Where == Inside) {
            Check(ColumnsOf(Line) == Grid.Width);
            ++Rows;
        } else if (Line.rfind("\\caption{", 0) == 0) {
            ++Captions;
        }
    });
    Check(Where == After && Rows == Grid.Height && Captions == 1);
    return 0;
}

// CSV through the library, fed whole and in blocks of the input's own
// choosing: the same lines either way, one line a measured row, and a
// quote that never closes found by the measure alone.
#include "../ConversionCases.h"
#include "FuzzCheck.h"
#include "conversion/Csv.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 2)
        return 0;
    // The first byte: the delimiter (or none, to detect it), the escape
    // mode and siunitx's columns; the second: where the blocks are cut.
    const char Delimiters[] = {0, ',', ';', '\t', '|'};
    const char Delimiter = Delimiters[Data[0] % 5];
    TTableOptions O = Plain();
    O.LongTable = ltNo;
    O.Escape = static_cast<TEscapeMode>((Data[0] / 5) % 3);
    if (O.Escape == emMarkup && (Data[0] / 15) % 2)
        O.Numbers = ncSiunitx; // whose package line only markup mode's check allows
    const std::size_t Step = 1 + Data[1];
    const std::string_view Text(reinterpret_cast<const char*>(Data) + 2, Size - 2);

    const TCsvSize Whole = MeasureCsv(Text, Delimiter, O.Escape == emMarkup, NeedsNumbers(O));
    TCsvMeasure Measure(Delimiter, O.Escape == emMarkup, NeedsNumbers(O));
    for (std::size_t At = 0; At < Text.size(); At += Step)
        Measure.Feed(Text.substr(At, Step));
    const TCsvSize Fed = Measure.Finish();
    Check(Fed.Unclosed == Whole.Unclosed && Fed.Delimiter == Whole.Delimiter &&
          Fed.Size.Rows == Whole.Size.Rows && Fed.Size.Columns == Whole.Size.Columns &&
          Fed.Size.LongestRow == Whole.Size.LongestRow &&
          Fed.Size.WidestCells == Whole.Size.WidestCells &&
          Fed.Size.Packages == Whole.Size.Packages &&
          (!Whole.Unclosed || Fed.QuoteLine == Whole.QuoteLine));
    const TLines Lines = ConvertCsv(Text, O, Delimiter);
    if (Whole.Unclosed) {
        Check(Lines.empty());
        return 0;
    }
    TLines InBlocks;
    TCsvWriter Writer(O, Fed, [&InBlocks](std::string_view L) { InBlocks.emplace_back(L); });
    for (std::size_t At = 0; At < Text.size(); At += Step)
        Writer.Feed(Text.substr(At, Step));
    Writer.Finish();
    Check(InBlocks == Lines);
    // No environment, no rules, no longtable and no package line outside
    // markup mode but the box's, with its two lines, around a table wider
    // than the line: the tabular's two lines and one a row.
    if (O.Escape != emMarkup) {
        const bool Boxed = !Lines.empty() && Lines[0] == "% \\usepackage{adjustbox}";
        Check(Lines.size() == Whole.Size.Rows + 2 + (Boxed ? 3 : 0));
    }
    return 0;
}

// The generator through its sink, against a plain reference of the row
// rules, fed whole and in blocks of the input's own choosing.
#include "conversion/TabularGenerator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using TLines = std::vector<std::string>;

// The rows and their lines, written the slow and obvious way.
TLines Reference(const std::string& Text, const TTableOptions& O) {
    std::vector<std::string> Rows;
    std::string Row;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '\r' || C == '\n') {
            Rows.push_back(Row);
            Row.clear();
            if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
                ++I;
        } else {
            Row += C;
        }
    }
    if (!Row.empty())
        Rows.push_back(Row);

    TLines Lines;
    const std::size_t N = Rows.size();
    for (std::size_t I = 0; I < N; ++I) {
        std::string Line = "  ";
        for (const char C : Rows[I])
            Line += C == '\t'  ? std::string(" & ")
                    : C == '%' ? std::string("\\%")
                               : std::string(1, C);
        Line += "\\\\";
        if (O.HeaderRule && I == 0)
            Line += "\\hline";
        if (O.InnerRowRules && I > 0 && I + 1 < N)
            Line += "\\hline";
        if (O.BottomRule && I + 1 == N)
            Line += "\\hline";
        Lines.push_back(Line);
    }
    return Lines;
}

void Check(bool Condition) {
    if (!Condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 3)
        return 0;
    TTableOptions O;
    const std::uint8_t Bits = Data[0];
    O.LeftRule = Bits & 1;
    O.InnerColumnRules = Bits & 2;
    O.RightRule = Bits & 4;
    O.TopRule = Bits & 8;
    O.HeaderRule = Bits & 16;
    O.InnerRowRules = Bits & 32;
    O.BottomRule = Bits & 64;
    O.CaptionEnabled = Bits & 128;
    O.ColumnAlignment = Data[1] % 4 - 1;
    O.TableAlignment = (Data[1] / 4) % 4 - 1;
    O.CaptionPlacement = Data[1] & 64 ? cpAbove : cpBelow;
    O.CaptionText = "T";
    const std::size_t Block = 1 + Data[2] % 64;
    const std::string Text(reinterpret_cast<const char*>(Data + 3), Size - 3);

    const TLines Whole = ConvertTable(Text, O);
    TLines Streamed;
    TTabularWriter Writer(O, [&Streamed](std::string_view L) { Streamed.emplace_back(L); });
    for (std::size_t I = 0; I < Text.size(); I += Block)
        Writer.Feed(std::string_view(Text).substr(I, Block));
    Writer.Finish();
    Check(Streamed == Whole);

    // The row lines stand right after the column line and the optional top rule.
    std::size_t First = 0;
    while (Whole[First].rfind("\\begin{tabular}", 0) != 0)
        ++First;
    First += O.TopRule ? 2 : 1;
    const TLines Rows = Reference(Text, O);
    Check(Whole.size() >= First + Rows.size());
    for (std::size_t I = 0; I < Rows.size(); ++I)
        Check(Whole[First + I] == Rows[I]);
    Check(Whole[First + Rows.size()] == "\\end{tabular}");
    return 0;
}

// The generator through its sink, fed whole and in blocks of the input's own
// choosing: in percent mode against a plain reference of the row rules, in
// the other modes against what their escaping promises.
#include "../ConversionCases.h"
#include "FuzzCheck.h"
#include "conversion/Escape.h"
#include "conversion/TabularGenerator.h"
#include "conversion/Unicode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using TLines = std::vector<std::string>;

// The rows, split the slow and obvious way: empty lines around them are
// none.
std::vector<std::string> RowsOf(const std::string& Text) {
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
    while (!Rows.empty() && Rows.back().empty())
        Rows.pop_back();
    Rows.erase(Rows.begin(), std::find_if(Rows.begin(), Rows.end(),
                                          [](const std::string& R) { return !R.empty(); }));
    return Rows;
}

std::size_t ColumnsOf(const std::vector<std::string>& Rows) {
    std::size_t Columns = 1;
    for (const std::string& R : Rows)
        Columns = std::max<std::size_t>(Columns, 1 + std::count(R.begin(), R.end(), '\t'));
    return Columns;
}

// The row lines, written the slow and obvious way.
TLines Reference(const std::string& Text, const TTableOptions& O) {
    const std::vector<std::string> Rows = RowsOf(Text);
    const std::size_t Columns = ColumnsOf(Rows);
    TLines Lines;
    const std::size_t N = Rows.size();
    for (std::size_t I = 0; I < N; ++I) {
        std::string Line = "  ";
        for (const char C : Rows[I])
            Line += C == '\t'  ? std::string(" & ")
                    : C == '%' ? std::string("\\%")
                               : std::string(1, C);
        for (auto Cells = 1 + std::count(Rows[I].begin(), Rows[I].end(), '\t');
             static_cast<std::size_t>(Cells) < Columns; ++Cells)
            Line += " & ";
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

bool IsMarkupSpecial(char C) {
    return std::string_view("\\{}$&#%_^~").find(C) != std::string_view::npos;
}

// A row line's cells, from a line in which every cell byte that could end a
// cell is escaped: split at the unescaped "&" of each " & ".
std::vector<std::string> CellsOf(std::string_view Line) {
    std::vector<std::string> Cells(1);
    for (std::size_t I = 0; I < Line.size(); ++I) {
        if (Line[I] == '\\' && I + 1 < Line.size()) {
            Cells.back() += Line.substr(I, 2);
            ++I;
        } else if (Line[I] == '&') {
            Check(!Cells.back().empty() && Cells.back().back() == ' ' && I + 1 < Line.size() &&
                  Line[I + 1] == ' ');
            Cells.back().pop_back();
            Cells.emplace_back();
            ++I;
        } else {
            Cells.back() += Line[I];
        }
    }
    return Cells;
}

constexpr std::string_view Replacement = "\xEF\xBF\xBD", ReplacementForm = "\\textbf{?}";

// A cell as the escaper reads it: each byte that begins no UTF-8 sequence,
// and each U+FFFD, as Form.
std::string AsRead(std::string_view Cell, std::string_view Form) {
    std::string Read;
    for (std::size_t I = 0; I < Cell.size();) {
        char32_t Code = 0;
        const std::size_t Length =
            static_cast<unsigned char>(Cell[I]) < 0x80
                ? 1
                : DecodeUtf8(Cell.data() + I, Cell.data() + Cell.size(), Code);
        if (Length == 0 || Code == 0xFFFD)
            Read += Form;
        else
            Read += Cell.substr(I, Length);
        I += std::max<std::size_t>(Length, 1);
    }
    return Read;
}

// Text mode decoded: every escape back to its byte, and nothing special
// left unescaped.
std::string Decoded(std::string_view Cell) {
    static const std::pair<std::string_view, std::string_view> Escapes[] = {
        {"\\textbackslash{}", "\\"},
        {"\\textasciicircum{}", "^"},
        {"\\textasciitilde{}", "~"},
        {"\\{", "{"},
        {"\\}", "}"},
        {"\\$", "$"},
        {"\\&", "&"},
        {"\\#", "#"},
        {"\\%", "%"},
        {"\\_", "_"},
        {ReplacementForm, Replacement}};
    std::string Text;
    for (std::size_t I = 0; I < Cell.size();) {
        bool Found = false;
        for (const auto& [Escape, Byte] : Escapes)
            if (Cell.substr(I, Escape.size()) == Escape) {
                Text += Byte;
                I += Escape.size();
                Found = true;
                break;
            }
        if (!Found && Cell.substr(I, 2) == "{}" && !Text.empty() && I + 2 < Cell.size() &&
            std::string_view("-'<>,`").find(Cell[I + 2]) != std::string_view::npos) {
            I += 2; // a broken ligature
            continue;
        }
        if (!Found) {
            Check(!IsMarkupSpecial(Cell[I]));
            Text += Cell[I++];
        }
    }
    return Text;
}

// Markup mode: no bare "%", "&" or "#", dollars in pairs, braces balanced,
// no backslash left at the end; and a cell with no special is unchanged.
void CheckMarkupCell(std::string_view In, std::string_view Out) {
    if (std::none_of(In.begin(), In.end(), IsMarkupSpecial))
        Check(AsRead(In, ReplacementForm) == Out);
    int Depth = 0, Dollars = 0;
    for (std::size_t I = 0; I < Out.size(); ++I) {
        const char C = Out[I];
        Check(C != '%' && C != '&' && C != '#');
        if (C == '\\') {
            Check(I + 1 < Out.size());
            ++I;
        } else if (C == '{') {
            ++Depth;
        } else if (C == '}') {
            Check(--Depth >= 0);
        } else if (C == '$') {
            ++Dollars;
        }
    }
    Check(Depth == 0 && Dollars % 2 == 0);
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
    O.LongTable = ltNo;
    O.Unicode = umKeep; // so that text mode decodes back to the cells' bytes
    O.Escape = static_cast<TEscapeMode>((Data[1] >> 4) % 3);
    const std::size_t Block = 1 + Data[2] % 8; // rows a block
    const std::string Text(reinterpret_cast<const char*>(Data + 3), Size - 3);

    const TLines Whole = ConvertTable(Text, O);
    Check(FedInRows(Text, O, Block, Data[2] & 128) == Whole);
    // Control characters are left out, which the references below do not
    // model: a row of nothing else is measured as a row but written empty.
    const auto Control = [](char C) {
        const auto B = static_cast<unsigned char>(C);
        return (B < 0x20 && C != '\t' && C != '\n' && C != '\r') || B == 0x7F;
    };
    if (std::any_of(Text.begin(), Text.end(), Control)) {
        for (const std::string& Line : Whole)
            Check(std::none_of(Line.begin(), Line.end(), Control));
        return 0;
    }

    // The row lines stand right after the column line and the optional top rule.
    std::size_t First = 0;
    while (Whole[First].rfind("\\begin{tabular}", 0) != 0)
        ++First;
    First += O.TopRule ? 2 : 1;
    TTableOptions Percent = O;
    Percent.Escape = emPercent;
    const TLines Rows = Reference(Text, Percent);
    Check(Whole.size() >= First + Rows.size());
    Check(Whole[First + Rows.size()] == "\\end{tabular}");
    if (O.Escape == emPercent) {
        for (std::size_t I = 0; I < Rows.size(); ++I)
            Check(Whole[First + I] == Rows[I]);
        return 0;
    }
    // The rules after the row end are the reference's; the cells are the
    // input's, escaped.
    const std::vector<std::string> RowTexts = RowsOf(Text);
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        const std::string& Line = Whole[First + I];
        const std::size_t N = Rows.size();
        std::string Tail = "\\\\";
        for (const bool Rule : {O.HeaderRule && I == 0, O.InnerRowRules && I > 0 && I + 1 < N,
                                O.BottomRule && I + 1 == N})
            if (Rule)
                Tail += "\\hline";
        Check(Line.size() >= 2 + Tail.size() &&
              Line.compare(Line.size() - Tail.size(), Tail.size(), Tail) == 0);
        std::vector<std::string> Cells =
            CellsOf(std::string_view(Line).substr(2, Line.size() - 2 - Tail.size()));
        // A row that starts with "[" or "*" is guarded from the row end before.
        if (!RowTexts[I].empty() && (RowTexts[I][0] == '[' || RowTexts[I][0] == '*')) {
            Check(Cells[0].rfind("{}", 0) == 0);
            Cells[0].erase(0, 2);
        }
        std::vector<std::string> InCells(1);
        for (const char C : RowTexts[I])
            if (C == '\t')
                InCells.emplace_back();
            else
                InCells.back().push_back(C);
        InCells.resize(ColumnsOf(RowTexts));
        Check(Cells.size() == InCells.size());
        for (std::size_t J = 0; J < Cells.size(); ++J) {
            if (O.Escape == emText)
                Check(Decoded(Cells[J]) == AsRead(InCells[J], Replacement));
            else
                Check(Cells[J] == ReferenceMarkup(InCells[J], umKeep));
            if (O.Escape == emMarkup)
                CheckMarkupCell(InCells[J], Cells[J]);
        }
    }
    return 0;
}

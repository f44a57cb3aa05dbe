// The table of conversion cases that runs through the library and, where
// the filter's options can say the same, through the filter as a process.
// Expected lines come from the generator's worked examples and rules.
#pragma once

#include "conversion/TabularGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TLines = std::vector<std::string>;
using TArgs = std::vector<std::string>;

// The lines as one text, each ended by End, as the filter writes them.
inline std::string Joined(const TLines& Lines, const std::string& End = "\n") {
    std::string Text;
    for (const std::string& L : Lines)
        Text += L + End;
    return Text;
}

// Pieces of a table's text for the tests that cut it anywhere: cells,
// every row break, markup, control characters, forty characters that
// pdflatex cannot typeset (more than the report lists), a byte that is no
// UTF-8, a number for the columns of numbers, and now and then a cell long
// enough to go out in pieces.
inline std::string RandomPieces(std::mt19937& Random, std::size_t Size,
                                const std::vector<std::string>& Own = {}) {
    static const std::vector<std::string> Common = {
        "ab", "ab",    "12",          "3.5",  "\t",   "\t",           "\n",           "\r\n", "\r",
        "%",  "$x_1$", "\\textbf{a}", "\x01", "\xff", "\xe4\xb8\x80", "\xe4\xb8\x81", "{",    "~"};
    std::uniform_int_distribution<std::size_t> Pick(0, Common.size() + Own.size() + 2);
    std::uniform_int_distribution<int> Cjk(0, 39);
    std::string Text;
    while (Text.size() < Size) {
        const std::size_t P = Pick(Random);
        if (P < Common.size())
            Text += Common[P];
        else if (P < Common.size() + Own.size())
            Text += Own[P - Common.size()];
        else if (P == Common.size() + Own.size())
            Text += std::string(Random() % 97 == 0 ? 70000 : 30, 'x');
        else {
            // U+4E00 on: CJK ideographs, as three bytes of UTF-8.
            const int C = 0x4E00 + Cjk(Random);
            Text += static_cast<char>(0xE0 | (C >> 12));
            Text += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            Text += static_cast<char>(0x80 | (C & 0x3F));
        }
    }
    return Text;
}

// Two cells of about 300 KB, far longer than a line TeX reads, mixing text
// with every character that escapes to something longer.
inline std::array<std::string, 2> LongMixedCells() {
    std::mt19937 Random(5);
    const char* const Pieces[] = {"ab", " ", "^", "\\", "--", "{x}", "~", "\xC3\xA4", "%"};
    std::array<std::string, 2> Cells;
    for (std::string& Cell : Cells)
        while (Cell.size() < 300000)
            Cell += Pieces[std::uniform_int_distribution<std::size_t>(0, 8)(Random)];
    return Cells;
}

// The writer fed in blocks of RowsPerBlock rows, each block ending at a
// row's break (between CR and LF where Split says so).
inline TLines FedInRows(std::string_view Text, const TTableOptions& Options,
                        std::size_t RowsPerBlock, bool Split = false) {
    TLines Lines;
    TTabularWriter Writer(Options, MeasureText(Text, true, NeedsNumbers(Options)),
                          [&Lines](std::string_view L) { Lines.emplace_back(L); });
    std::size_t Start = 0, Rows = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const bool Break =
            Text[I] == '\n' ||
            (Text[I] == '\r' && (Split || I + 1 == Text.size() || Text[I + 1] != '\n'));
        if (Break && ++Rows % RowsPerBlock == 0) {
            Writer.Feed(Text.substr(Start, I + 1 - Start));
            Start = I + 1;
        }
    }
    Writer.Feed(Text.substr(Start));
    Writer.Finish();
    return Lines;
}

// The rows written in segments, as the filter's threads write them: a
// first writer up to the first mark past a row that it wrote, then from each
// mark that starts a segment (below the last row) to the next by a writer of
// its own that starts at the mark; the lines joined in order and the
// reports added, into Report.
template <typename TWriter, typename TSize>
TLines InSegments(std::string_view Text, const TTableOptions& Options, const TSize& Size,
                  std::size_t Rows, const std::vector<TRowMark>& Marks, TConversionReport& Report) {
    std::vector<TRowMark> Starts;
    for (const TRowMark& Mark : Marks)
        if (Mark.Rows < Rows && Mark.Offset < Text.size())
            Starts.push_back(Mark);
    TLines Lines;
    const TLineSink Sink = [&Lines](std::string_view L) { Lines.emplace_back(L); };
    TWriter Head(Options, Size, Sink);
    std::size_t At = 0, Next = 0;
    for (; Next < Starts.size(); ++Next) {
        Head.Feed(Text.substr(At, Starts[Next].Offset - At));
        At = Starts[Next].Offset;
        if (Head.RowsWritten() > 0)
            break;
    }
    if (Next == Starts.size()) {
        Head.Feed(Text.substr(At));
        Head.Finish();
        Report = Head.Report();
        return Lines;
    }
    Head.EndSegment();
    Report = Head.Report();
    const std::size_t LeftOut = Starts[Next].Rows - Head.RowsWritten();
    for (std::size_t I = Next; I < Starts.size(); ++I) {
        TRowMark Mark = Starts[I];
        Mark.Rows -= LeftOut;
        const std::size_t From = Mark.Offset;
        const std::size_t To = I + 1 < Starts.size() ? Starts[I + 1].Offset : Text.size();
        TWriter Writer(Options, Size, Sink);
        Writer.Resume(Mark, Text[From - 1] == '\r');
        Writer.Feed(Text.substr(From, To - From));
        if (I + 1 == Starts.size())
            Writer.Finish();
        else
            Writer.EndSegment();
        AddSegmentReport(Report, Writer.Report());
    }
    return Lines;
}

// Text written in segments marked Every bytes apart.
inline TLines TextInSegments(std::string_view Text, const TTableOptions& Options, std::size_t Every,
                             TConversionReport& Report) {
    TTextMeasure Measure(Options.Escape == emMarkup, NeedsNumbers(Options));
    Measure.MarkRows(Every);
    Measure.Feed(Text);
    const TTextSize Size = Measure.Size();
    return InSegments<TTabularWriter>(Text, Options, Size, Size.Rows, Measure.Marks(), Report);
}

// What the filter warns of, alike.
inline void ExpectSameReport(const TConversionReport& Got, const TConversionReport& Whole) {
    EXPECT_EQ(Got.Rows, Whole.Rows);
    EXPECT_EQ(Got.Columns, Whole.Columns);
    EXPECT_EQ(Got.LongTable, Whole.LongTable);
    EXPECT_EQ(Got.Fit.Wide, Whole.Fit.Wide);
    EXPECT_EQ(Got.Fit.StillWide, Whole.Fit.StillWide);
    EXPECT_EQ(Got.Untypeset.Characters(), Whole.Untypeset.Characters());
    EXPECT_EQ(Got.Untypeset.HasMore(), Whole.Untypeset.HasMore());
    EXPECT_EQ(Got.Untypeset.HasInvalid(), Whole.Untypeset.HasInvalid());
    EXPECT_EQ(Got.Dropped, Whole.Dropped);
}

// The text measured in two pieces, the second from the first row break at
// or past each byte from From on, as the filter's threads measure a large
// file: joined where the first piece ends outside a record after a row with
// text and past the sample of the widths, else read on in order. Either way
// the size, the lines and the report are those of one measure, and the
// joined marks, one every Every bytes, start segments as its own do; a
// quote that never closes is found either way. Counts the ways taken.
// Make gives a new measure; Finish a measure's size for the writer, with
// SizeOf its table's size and NoTable whether it has none.
template <typename TWriter, typename TMake, typename TFinish, typename TSizeOf, typename TNoTable>
void ExpectPiecesMeasureAsWhole(const std::string& Text, std::size_t From, std::size_t Every,
                                const TTableOptions& O, const TMake& Make, const TFinish& Finish,
                                const TSizeOf& SizeOf, const TNoTable& NoTable, std::size_t& Joined,
                                std::size_t& ReadOn) {
    auto One = Make();
    One.Feed(Text);
    const auto Whole = Finish(One);
    TLines Lines;
    TConversionReport WholeReport;
    if (!NoTable(Whole)) {
        TWriter Writer(O, Whole, [&Lines](std::string_view L) { Lines.emplace_back(L); });
        Writer.Feed(Text);
        Writer.Finish();
        WholeReport = Writer.Report();
    }
    std::size_t Last = 0;
    for (std::size_t Cut = From; Cut < Text.size(); ++Cut) {
        TPieceStart Start;
        if (!FindPieceStart(Text, Cut, Start))
            break;
        if (std::exchange(Last, Start.At) == Start.At)
            continue;
        const std::string_view Head = std::string_view(Text).substr(0, Start.At),
                               Tail = std::string_view(Text).substr(Start.At);
        auto First = Make();
        auto Piece = Make();
        First.MarkRows(Every);
        Piece.MarkRows(Every);
        Piece.StartPiece(Start.At, Start.AfterCR);
        First.Feed(Head);
        Piece.Feed(Tail);
        if (!First.InRecord() && First.Join(Piece)) {
            ++Joined;
        } else {
            ++ReadOn;
            First.Feed(Tail);
        }
        const auto Size = Finish(First);
        const std::string Where = "cut at " + std::to_string(Start.At) + " of " +
                                  testing::PrintToString(Text.substr(From));
        ASSERT_EQ(NoTable(Size), NoTable(Whole)) << Where;
        if (NoTable(Whole))
            continue;
        const TTextSize &Got = SizeOf(Size), &Want = SizeOf(Whole);
        EXPECT_EQ(Got.Rows, Want.Rows) << Where;
        EXPECT_EQ(Got.Columns, Want.Columns) << Where;
        EXPECT_EQ(Got.LongestRow, Want.LongestRow) << Where;
        EXPECT_EQ(Got.WidestCells, Want.WidestCells) << Where;
        EXPECT_EQ(Got.Packages, Want.Packages) << Where;
        TConversionReport Report;
        ASSERT_EQ(InSegments<TWriter>(Text, O, Size, Got.Rows, First.Marks(), Report), Lines)
            << Where;
        ExpectSameReport(Report, WholeReport);
    }
}

inline TTableOptions FirstStart() {
    return TTableOptions();
}

inline TTableOptions AllRulesCaptionAbove() {
    TTableOptions O;
    O.CaptionEnabled = true;
    O.CaptionPlacement = cpAbove;
    O.CaptionText = "Messwerte";
    O.LeftRule = O.RightRule = O.TopRule = O.BottomRule = true;
    return O;
}
inline const TArgs AllRulesCaptionAboveArgs = {"--caption=Messwerte", "--caption-above",
                                               "--rules=left,inner,right,top,header,bottom"};

// No environment, no rules.
inline TTableOptions Plain() {
    TTableOptions O;
    O.TableAlignment = aiLeft;
    O.InnerColumnRules = O.HeaderRule = false;
    return O;
}
inline TArgs PlainArgs(TArgs More = {}) {
    TArgs Args = {"--placement=left", "--rules="};
    Args.insert(Args.end(), More.begin(), More.end());
    return Args;
}

inline TTableOptions PlainPercent() {
    TTableOptions O = Plain();
    O.Escape = emPercent;
    return O;
}

template <typename F> TTableOptions With(TTableOptions O, F Change) {
    Change(O);
    return O;
}

struct TCase {
    const char* Name;
    std::string Text;
    TTableOptions Options;
    TLines Expected;
    // The same options for quorvel-convert; none where it has no way to say them.
    std::optional<TArgs> FilterArgs;
};

inline void PrintTo(const TCase& C, std::ostream* Out) {
    *Out << C.Name;
}

inline std::string Repeated(const std::string& Piece, std::size_t Times) {
    std::string Text;
    while (Times-- > 0)
        Text += Piece;
    return Text;
}

inline const std::string Worked = "Name\tWert\tEinheit\r\nA\t5%\tm\r\n";

// A header row and Body numbered rows; with their lines from Row on.
inline std::string NumberedRows(int Body) {
    std::string Text = "Nr\n";
    for (int I = 1; I <= Body; ++I)
        Text += std::to_string(I) + "\n";
    return Text;
}
inline TLines NumberedLines(TLines Head, int Body, TLines Tail) {
    for (int I = 2; I <= Body; ++I)
        Head.push_back("  " + std::to_string(I) + "\\\\");
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
}

inline const std::string ThreeRows = "Name\tWert\tEinheit\r\nA\t5%\tm\r\nB\t7\tkg\r\n";
inline const TLines ThreeRowLines = {"  Name & Wert & Einheit\\\\", "  A & 5\\% & m\\\\",
                                     "  B & 7 & kg\\\\"};

inline TTableOptions Booktabs(TTableOptions O = TTableOptions()) {
    O.Style = tsBooktabs;
    return O;
}

// Lines with Rules appended to row lines 0, 1 and 2 of ThreeRowLines.
inline TLines ThreeRowsRuled(TLines Head, std::vector<std::string> Rules, TLines Tail) {
    for (std::size_t I = 0; I < ThreeRowLines.size(); ++I)
        Head.push_back(ThreeRowLines[I] + (I < Rules.size() ? Rules[I] : ""));
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
}

inline const TCase Cases[] = {
    // The two worked examples of the generator's description.
    {"WorkedExample",
     Worked,
     FirstStart(),
     {"\\begin{center}", "\\begin{tabular}[h]{c|c|c}", "  Name & Wert & Einheit\\\\\\hline",
      "  A & 5\\% & m\\\\", "\\end{tabular}", "\\end{center}"},
     TArgs{}},
    {"WorkedExampleCaptionAllRules",
     Worked,
     AllRulesCaptionAbove(),
     {"\\begin{table}[h]", "\\begin{center}", "\\caption{Messwerte}",
      "\\begin{tabular}[h]{|c|c|c|}", "  \\hline", "  Name & Wert & Einheit\\\\\\hline",
      "  A & 5\\% & m\\\\\\hline", "\\end{tabular}", "\\end{center}", "\\end{table}"},
     AllRulesCaptionAboveArgs},
    {"CaptionBelowFlushRight",
     "x\n",
     With(FirstStart(),
          [](TTableOptions& O) {
              O.CaptionEnabled = true;
              O.CaptionText = "T & $x$ %";
              O.TableAlignment = aiRight;
              O.Escape = emPercent;
          }),
     {"\\begin{table}[h]", "\\begin{flushright}", "\\begin{tabular}[h]{c}", "  x\\\\\\hline",
      "\\end{tabular}", "\\caption{T & $x$ %}", "\\end{flushright}", "\\end{table}"},
     TArgs{"--caption=T & $x$ %", "--placement=right", "--escape=percent"}},
    // Cells and caption as a user copied them from a spreadsheet (issue:
    // "R&D" and "x_1" stopped pdflatex; "Anteil in %" ate its own brace).
    {"MarkupCellsAndCaption",
     "R&D\tx_1\t5%\r\n$x_1$\t\\textbf{fett}\tPfad\\\r\n",
     With(FirstStart(),
          [](TTableOptions& O) {
              O.CaptionEnabled = true;
              O.CaptionText = "Anteil in % & mehr";
          }),
     {"\\begin{table}[h]", "\\begin{center}", "\\begin{tabular}[h]{c|c|c}",
      "  R\\&D & x\\_1 & 5\\%\\\\\\hline", "  $x_1$ & \\textbf{fett} & Pfad\\textbackslash{}\\\\",
      "\\end{tabular}", "\\caption{Anteil in \\% \\& mehr}", "\\end{center}", "\\end{table}"},
     TArgs{"--caption=Anteil in % & mehr"}},
    {"TextCellsAndCaption",
     "$x_1$\t\\~{}\r\n",
     With(Plain(),
          [](TTableOptions& O) {
              O.CaptionEnabled = true;
              O.CaptionText = "#^";
              O.Escape = emText;
          }),
     {"\\begin{table}[h]", "\\begin{tabular}[h]{cc}",
      "  \\$x\\_1\\$ & \\textbackslash{}\\textasciitilde{}\\{\\}\\\\", "\\end{tabular}",
      "\\caption{\\#\\textasciicircum{}}", "\\end{table}"},
     PlainArgs({"--escape=text", "--caption=#^"})},
    {"CaptionTextIgnoredWhenDisabled",
     "x\n",
     With(Plain(),
          [](TTableOptions& O) {
              O.CaptionText = "unused";
              O.CaptionPlacement = cpAbove;
          }),
     {"\\begin{tabular}[h]{c}", "  x\\\\", "\\end{tabular}"},
     PlainArgs({"--caption-above"})},
    {"EmptyText",
     "",
     FirstStart(),
     {"\\begin{center}", "\\begin{tabular}[h]{c}", "\\end{tabular}", "\\end{center}"},
     TArgs{}},
    {"TopRuleWithoutRows",
     "",
     With(Plain(), [](TTableOptions& O) { O.TopRule = true; }),
     {"\\begin{tabular}[h]{c}", "  \\hline", "\\end{tabular}"},
     PlainArgs({"--rules=top"})},
    {"InnerColumnRulesOneColumn",
     "a\r\nb\r\n",
     With(Plain(), [](TTableOptions& O) { O.InnerColumnRules = true; }),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\", "\\end{tabular}"},
     PlainArgs({"--rules=inner"})},
    {"OneRowHeaderAndBottom",
     "a\tb",
     With(Plain(),
          [](TTableOptions& O) {
              O.HeaderRule = O.BottomRule = true;
              O.ColumnAlignment = aiLeft;
          }),
     {"\\begin{tabular}[h]{ll}", "  a & b\\\\\\hline\\hline", "\\end{tabular}"},
     PlainArgs({"--rules=header,bottom", "--content=left"})},
    {"InnerRowsTwoRows",
     "a\r\nb\r\n",
     With(Plain(), [](TTableOptions& O) { O.InnerRowRules = true; }),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\", "\\end{tabular}"},
     PlainArgs({"--rules=rows"})},
    {"InnerRowsFourRows",
     "a\r\nb\r\nc\r\nd\r\n",
     With(Plain(), [](TTableOptions& O) { O.InnerRowRules = true; }),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\\\hline", "  c\\\\\\hline", "  d\\\\",
      "\\end{tabular}"},
     PlainArgs({"--rules=rows"})},
    {"AlignmentNoneKeepsBars",
     "a\tb\tc\r\n",
     With(Plain(),
          [](TTableOptions& O) {
              O.ColumnAlignment = aiNone;
              O.InnerColumnRules = true;
          }),
     {"\\begin{tabular}[h]{||}", "  a & b & c\\\\", "\\end{tabular}"},
     std::nullopt},
    {"RightAlignedWithOuterBars",
     "a\tb\r\n",
     With(Plain(),
          [](TTableOptions& O) {
              O.ColumnAlignment = aiRight;
              O.LeftRule = O.RightRule = true;
          }),
     {"\\begin{tabular}[h]{|rr|}", "  a & b\\\\", "\\end{tabular}"},
     PlainArgs({"--content=right", "--rules=left,right"})},
    // Percent mode: the output of earlier versions, byte for byte.
    {"PercentAfterBackslashAndDoubled",
     "\\%\t%%\r\n",
     PlainPercent(),
     {"\\begin{tabular}[h]{cc}", "  \\\\% & \\%\\%\\\\", "\\end{tabular}"},
     PlainArgs({"--escape=percent"})},
    {"OtherSpecialsPassThrough",
     "&$_{}^~#\\\r\n",
     PlainPercent(),
     {"\\begin{tabular}[h]{c}", "  &$_{}^~#\\\\\\", "\\end{tabular}"},
     PlainArgs({"--escape=percent"})},
    // Markup mode: a backslash ending the last cell cannot eat the row end.
    {"LoneBackslashEndsLastCell",
     "a\\\tb\\",
     Plain(),
     {"\\begin{tabular}[h]{cc}", "  a\\textbackslash{} & b\\textbackslash{}\\\\", "\\end{tabular}"},
     PlainArgs()},
    {"NeighbouringTabs",
     "a\t\tb\r\n",
     Plain(),
     {"\\begin{tabular}[h]{ccc}", "  a &  & b\\\\", "\\end{tabular}"},
     PlainArgs()},
    {"TrailingEmptyLineLeavesLastRulesToLastRow",
     "a\r\n\r\n",
     With(Plain(), [](TTableOptions& O) { O.BottomRule = true; }),
     {"\\begin{tabular}[h]{c}", "  a\\\\\\hline", "\\end{tabular}"},
     PlainArgs({"--rules=bottom"})},
    // Empty lines before the first row and after the last are no rows;
    // those between rows are.
    {"EmptyLinesAroundAreNoRows",
     "\r\n\na\tb\r\n\r\nc\r\n\r\n\n",
     With(Plain(), [](TTableOptions& O) { O.HeaderRule = true; }),
     {"\\begin{tabular}[h]{cc}", "  a & b\\\\\\hline", "   & \\\\", "  c & \\\\", "\\end{tabular}"},
     PlainArgs({"--rules=header"})},
    // The widest row sets the columns, wherever it stands; the others get
    // empty cells.
    {"RaggedRowsAreFilled",
     "Umsatz je Quartal\nRegion\tQ1\nNord\t5\t\t\n",
     Plain(),
     {"\\begin{tabular}[h]{cccc}", "  Umsatz je Quartal &  &  & \\\\", "  Region & Q1 &  & \\\\",
      "  Nord & 5 &  & \\\\", "\\end{tabular}"},
     PlainArgs()},
    {"NoFinalBreak",
     "a\r\nb",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\", "\\end{tabular}"},
     PlainArgs()},
    // Row ends: CR LF, a lone LF and a lone CR each end one row.
    {"LoneLineFeeds",
     "a\tb\nc\td\n",
     Plain(),
     {"\\begin{tabular}[h]{cc}", "  a & b\\\\", "  c & d\\\\", "\\end{tabular}"},
     PlainArgs()},
    {"LoneCarriageReturns",
     "a\rb\r",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  b\\\\", "\\end{tabular}"},
     PlainArgs()},
    {"MixedBreaksAndEmptyRows",
     "a\r\rb\n\r\nc\n\r",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  \\\\", "  b\\\\", "  \\\\", "  c\\\\",
      "\\end{tabular}"},
     PlainArgs()},
    {"LoneBreakOnly", "\n", Plain(), {"\\begin{tabular}[h]{c}", "\\end{tabular}"}, PlainArgs()},
    {"BytesPassThrough",
     std::string("\xC3\xA4\0\xFF\t\x80", 6) + "\r\n",
     PlainPercent(),
     {"\\begin{tabular}[h]{cc}", std::string("  \xC3\xA4\xFF & \x80\\\\", 11), "\\end{tabular}"},
     PlainArgs({"--escape=percent"})},
    // No TeX reads them; left out in every mode, and never so that the
    // pieces around one join into a command or TeX's "^^" notation.
    {"ControlCharactersDropped",
     std::string("a\x01"
                 "b\tc\x7F\0"
                 "d\x1B[0m\n\\in\x02put{x}\t$x^\x03^5c$\n",
                 33),
     Plain(),
     {"\\begin{tabular}[h]{cc}", "  ab & cd[0m\\\\",
      "  \\textbackslash{}input\\{x\\} & \\$x\\textasciicircum{}\\textasciicircum{}5c\\$\\\\",
      "\\end{tabular}"},
     PlainArgs()},
    // Bytes that are no UTF-8 would stop pdflatex.
    {"InvalidUtf8Replaced",
     std::string("\xC3\xA4\0\xFF\t\x80", 6) + "\r\n",
     Plain(),
     {"\\begin{tabular}[h]{cc}", std::string("  \xC3\xA4\\textbf{?} & \\textbf{?}\\\\", 29),
      "\\end{tabular}"},
     PlainArgs()},
    // Kept as they are, but bytes that are no UTF-8, and U+FFFD, which
    // LuaTeX takes for a sequence it cannot read: written as the other
    // modes write them, from the careful reading of markup too.
    {"KeepMarkupInvalidUtf8Replaced",
     "\xC3\xA4\xFF\xE4\xB8\xAD\t\xE2\x82\t\xEF\xBF\xBD\xC0\xAF\t\\textbf{\xFF}\r\n",
     With(Plain(), [](TTableOptions& O) { O.Unicode = umKeep; }),
     {"\\begin{tabular}[h]{cccc}",
      "  \xC3\xA4\\textbf{?}\xE4\xB8\xAD & \\textbf{?}\\textbf{?} & "
      "\\textbf{?}\\textbf{?}\\textbf{?} & \\textbf{\\textbf{?}}\\\\",
      "\\end{tabular}"},
     PlainArgs({"--unicode=keep"})},
    {"KeepTextInvalidUtf8Replaced",
     "a\xFF\xC3\xA4--\t\xF0\x9F\x98\x80\xF0\x9F\x98\r\n",
     With(Plain(),
          [](TTableOptions& O) {
              O.Unicode = umKeep;
              O.Escape = emText;
          }),
     {"\\begin{tabular}[h]{cc}",
      "  a\\textbf{?}\xC3\xA4-{}- & \xF0\x9F\x98\x80\\textbf{?}\\textbf{?}\\textbf{?}\\\\",
      "\\end{tabular}"},
     PlainArgs({"--unicode=keep", "--escape=text"})},
    // Longer than a page: a longtable, its header repeated on each page.
    {"LongTableRepeatsItsHeader", NumberedRows(41), FirstStart(),
     NumberedLines({"% \\usepackage{longtable}", "\\begin{longtable}[c]{c}", "  Nr\\\\\\hline",
                    "\\endhead", "  1\\\\"},
                   41, {"\\end{longtable}"}),
     TArgs{}},
    {"PageLongStaysTabular", NumberedRows(40), Plain(),
     NumberedLines({"\\begin{tabular}[h]{c}", "  Nr\\\\", "  1\\\\"}, 40, {"\\end{tabular}"}),
     PlainArgs()},
    // The caption heads the first page only; no float, and the longtable
    // places itself.
    {"LongTableCaptionOnFirstPage",
     "a\nb\n",
     With(AllRulesCaptionAbove(),
          [](TTableOptions& O) {
              O.LongTable = ltYes;
              O.TableAlignment = aiRight;
              O.CaptionPlacement = cpBelow;
          }),
     {"% \\usepackage{longtable}", "\\begin{longtable}[r]{|c|}", "\\caption{Messwerte}\\\\",
      "  \\hline", "  a\\\\\\hline", "\\endfirsthead", "  \\hline", "  a\\\\\\hline", "\\endhead",
      "  b\\\\\\hline", "\\end{longtable}"},
     TArgs{"--long=yes", "--placement=right", "--caption=Messwerte",
           "--rules=left,inner,right,top,header,bottom"}},
    {"LongTableRefused", NumberedRows(41),
     With(Plain(), [](TTableOptions& O) { O.LongTable = ltNo; }),
     NumberedLines({"\\begin{tabular}[h]{c}", "  Nr\\\\", "  1\\\\"}, 41, {"\\end{tabular}"}),
     PlainArgs({"--long=no"})},
    // Commands of amsmath and amssymb name their packages before the code.
    {"AmsCommandsNameTheirPackages",
     "$\\mathbb{R}$\t$\\binom{n}{k}$\n",
     Plain(),
     {"% \\usepackage{amsmath} \\usepackage{amssymb}", "\\begin{tabular}[h]{cc}",
      "  $\\mathbb{R}$ & $\\binom{n}{k}$\\\\", "\\end{tabular}"},
     PlainArgs()},
    // A row end takes a "[" after it as its spacing and a "*" as its star.
    {"RowStartsGuarded",
     "a\n[x]\n*s\n",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  a\\\\", "  {}[x]\\\\", "  {}*s\\\\", "\\end{tabular}"},
     PlainArgs()},
    {"CaptionCommandNamesItsPackage",
     "a\n",
     With(Plain(),
          [](TTableOptions& O) {
              O.CaptionEnabled = true;
              O.CaptionText = "$\\mathbb{R}$";
          }),
     {"% \\usepackage{amssymb}", "\\begin{table}[h]", "\\begin{tabular}[h]{c}", "  a\\\\",
      "\\end{tabular}", "\\caption{$\\mathbb{R}$}", "\\end{table}"},
     PlainArgs({"--caption=$\\mathbb{R}$"})},

    // The booktabs style: its rules where the toggles ask for rules, and no
    // vertical rule whatever they say.
    {"BooktabsRulesAndNoBars", ThreeRows,
     Booktabs(With(AllRulesCaptionAbove(),
                   [](TTableOptions& O) {
                       O.CaptionEnabled = false;
                       O.InnerRowRules = true;
                   })),
     ThreeRowsRuled(
         {"% \\usepackage{booktabs}", "\\begin{center}", "\\begin{tabular}{ccc}", "  \\toprule"},
         {"\\midrule", "\\midrule", "\\bottomrule"}, {"\\end{tabular}", "\\end{center}"}),
     TArgs{"--style=booktabs", "--rules=left,inner,right,top,header,rows,bottom"}},
    // One row: its header rule gives way to the bottom rule.
    {"BooktabsOneRowBottomOnly",
     "a\n",
     Booktabs(With(Plain(), [](TTableOptions& O) { O.HeaderRule = O.BottomRule = true; })),
     {"% \\usepackage{booktabs}", "\\begin{tabular}{c}", "  a\\\\\\bottomrule", "\\end{tabular}"},
     PlainArgs({"--style=booktabs", "--rules=header,bottom"})},
    // In a float a declaration places the table; the label follows the caption.
    {"BooktabsFloatCaptionLabel", ThreeRows,
     Booktabs(With(AllRulesCaptionAbove(),
                   [](TTableOptions& O) {
                       O.TopRule = O.BottomRule = false;
                       O.Label = "tab:m";
                   })),
     ThreeRowsRuled({"% \\usepackage{booktabs}", "\\begin{table}[h]", "\\centering",
                     "\\caption{Messwerte}\\label{tab:m}", "\\begin{tabular}{ccc}"},
                    {"\\midrule"}, {"\\end{tabular}", "\\end{table}"}),
     TArgs{"--style=booktabs", "--caption=Messwerte", "--caption-above", "--label=tab:m"}},
    {"BooktabsFloatRaggedRight", ThreeRows,
     Booktabs(With(FirstStart(),
                   [](TTableOptions& O) {
                       O.TableAlignment = aiLeft;
                       O.CaptionEnabled = true;
                       O.CaptionText = "M";
                   })),
     ThreeRowsRuled({"% \\usepackage{booktabs}", "\\begin{table}[h]", "\\raggedright",
                     "\\begin{tabular}{ccc}"},
                    {"\\midrule"}, {"\\end{tabular}", "\\caption{M}", "\\end{table}"}),
     TArgs{"--style=booktabs", "--caption=M", "--placement=left"}},
    // A label alone still opens the float, and follows the placement.
    {"BooktabsLabelWithoutCaption", ThreeRows,
     Booktabs(With(FirstStart(),
                   [](TTableOptions& O) {
                       O.TableAlignment = aiRight;
                       O.HeaderRule = O.InnerColumnRules = false;
                       O.Label = "t";
                   })),
     ThreeRowsRuled({"% \\usepackage{booktabs}", "\\begin{table}[h]", "\\raggedleft", "\\label{t}",
                     "\\begin{tabular}{ccc}"},
                    {}, {"\\end{tabular}", "\\end{table}"}),
     TArgs{"--style=booktabs", "--label=t", "--placement=right", "--rules="}},
    {"ClassicLabelWithoutCaption", ThreeRows,
     With(FirstStart(),
          [](TTableOptions& O) {
              O.TableAlignment = aiRight;
              O.Label = "tab:a";
          }),
     ThreeRowsRuled({"\\begin{table}[h]", "\\begin{flushright}", "\\label{tab:a}",
                     "\\begin{tabular}[h]{c|c|c}"},
                    {"\\hline"}, {"\\end{tabular}", "\\end{flushright}", "\\end{table}"}),
     TArgs{"--label=tab:a", "--placement=right"}},
    // The head repeats on every page with its rules, the bottom rule in
    // the last page's foot.
    {"BooktabsLongTable",
     ThreeRows,
     Booktabs(With(FirstStart(),
                   [](TTableOptions& O) {
                       O.LongTable = ltYes;
                       O.CaptionEnabled = true;
                       O.CaptionText = "M";
                       O.Label = "tab:l";
                       O.TopRule = O.BottomRule = true;
                   })),
     {"% \\usepackage{longtable} \\usepackage{booktabs}", "\\begin{longtable}[c]{ccc}",
      "\\caption{M}\\label{tab:l}\\\\", "  \\toprule", "  Name & Wert & Einheit\\\\\\midrule",
      "\\endfirsthead", "  \\toprule", "  Name & Wert & Einheit\\\\\\midrule", "\\endhead",
      "  \\bottomrule", "\\endlastfoot", "  A & 5\\% & m\\\\", "  B & 7 & kg\\\\",
      "\\end{longtable}"},
     TArgs{"--style=booktabs", "--long=yes", "--caption=M", "--label=tab:l",
           "--rules=inner,top,header,bottom"}},
    {"BooktabsLongTableRefused", NumberedRows(41),
     Booktabs(With(Plain(), [](TTableOptions& O) { O.LongTable = ltNo; })),
     NumberedLines({"% \\usepackage{booktabs}", "\\begin{tabular}{c}", "  Nr\\\\", "  1\\\\"}, 41,
                   {"\\end{tabular}"}),
     PlainArgs({"--style=booktabs", "--long=no"})},
    // Numbers right and text left, as a sheet shows them: both conventions
    // of marks and separators, signs, percent and units, an exponent; a
    // column of empty body cells is text.
    {"ColumnsAsInTheSheet",
     "Name\tWert\tAnteil\tMasse\tCode\tLeer\r\nA\t1.234,5\t5%\t12 kg\tA1\t\r\n"
     "B\t-12\t7 %\t1e-3 kg\t\t\r\n",
     With(Plain(), [](TTableOptions& O) { O.ColumnAlignment = aiSheet; }),
     {"\\begin{tabular}[h]{lrrrll}", "  Name & Wert & Anteil & Masse & Code & Leer\\\\",
      "  A & 1.234,5 & 5\\% & 12 kg & A1 & \\\\", "  B & -12 & 7 \\% & 1e-3 kg &  & \\\\",
      "\\end{tabular}"},
     PlainArgs({"--content=sheet"})},
    // Plain numbers as S columns, a comma kept a comma; their header cells
    // in braces; a column of both marks keeps its letter.
    {"SiunitxColumns",
     "Nr\tWert\tText\tGemischt\r\n1\t1,5\tx\t1.5\r\n2\t-2,25\ty\t2,5\r\n",
     With(Plain(), [](TTableOptions& O) { O.Numbers = ncSiunitx; }),
     {"% \\usepackage{siunitx}", "\\begin{tabular}[h]{SS[output-decimal-marker={,}]cc}",
      "  {Nr} & {Wert} & Text & Gemischt\\\\", "  1 & 1,5 & x & 1.5\\\\",
      "  2 & -2,25 & y & 2,5\\\\", "\\end{tabular}"},
     PlainArgs({"--numbers=siunitx"})},
    {"SiunitxOverSheetLetters",
     "Nr\tWert\tText\n1\t1.234\tx\n",
     Booktabs(With(Plain(),
                   [](TTableOptions& O) {
                       O.Numbers = ncSiunitx;
                       O.ColumnAlignment = aiSheet;
                   })),
     {"% \\usepackage{booktabs} \\usepackage{siunitx}", "\\begin{tabular}{SSl}",
      "  {Nr} & {Wert} & Text\\\\", "  1 & 1.234 & x\\\\", "\\end{tabular}"},
     PlainArgs({"--style=booktabs", "--numbers=siunitx", "--content=sheet"})},
    // Text has no merges and no colours: the options leave today's bytes.
    {"MultirowAndColorsLeaveText", ThreeRows,
     With(FirstStart(), [](TTableOptions& O) { O.Multirow = O.Colors = true; }),
     ThreeRowsRuled({"\\begin{center}", "\\begin{tabular}[h]{c|c|c}"}, {"\\hline"},
                    {"\\end{tabular}", "\\end{center}"}),
     TArgs{"--multirow", "--colors"}},

    // Wider than an article's line: shrunk to it. Each column's widest cell
    // counts, though no row alone is too wide: 2 x 36 characters and two
    // columns' padding make 384 pt, against 345.
    {"WideTableBoxed",
     std::string(36, 'a') + "\tb\nc\t" + std::string(36, 'd') + "\n",
     Plain(),
     {"% \\usepackage{adjustbox}", "\\begin{adjustbox}{max width=\\linewidth}",
      "\\begin{tabular}[h]{cc}", "  " + std::string(36, 'a') + " & b\\\\",
      "  c & " + std::string(36, 'd') + "\\\\", "\\end{tabular}", "\\end{adjustbox}"},
     PlainArgs()},
    // A character is one however many bytes it takes: 64 of these fit.
    {"WideByCharactersNotBytes",
     Repeated("\xC3\xA4", 64) + "\n",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  " + Repeated("\xC3\xA4", 64) + "\\\\", "\\end{tabular}"},
     PlainArgs()},
    // In a float the box stands below the caption and the label.
    {"WideFloatBoxedBelowCaption",
     std::string(70, 'w') + "\n",
     Booktabs(With(AllRulesCaptionAbove(),
                   [](TTableOptions& O) {
                       O.TopRule = O.BottomRule = false;
                       O.Label = "tab:w";
                   })),
     {"% \\usepackage{adjustbox} \\usepackage{booktabs}", "\\begin{table}[h]", "\\centering",
      "\\caption{Messwerte}\\label{tab:w}", "\\begin{adjustbox}{max width=\\linewidth}",
      "\\begin{tabular}{c}", "  " + std::string(70, 'w') + "\\\\\\midrule", "\\end{tabular}",
      "\\end{adjustbox}", "\\end{table}"},
     TArgs{"--style=booktabs", "--caption=Messwerte", "--caption-above", "--label=tab:w"}},
    {"NarrowTableBoxedWhenAsked",
     "a\n",
     With(Plain(), [](TTableOptions& O) { O.Fit = ftYes; }),
     {"% \\usepackage{adjustbox}", "\\begin{adjustbox}{max width=\\linewidth}",
      "\\begin{tabular}[h]{c}", "  a\\\\", "\\end{tabular}", "\\end{adjustbox}"},
     PlainArgs({"--fit=yes"})},
    {"WideTableLeftWhenAsked",
     std::string(70, 'w') + "\n",
     With(Plain(), [](TTableOptions& O) { O.Fit = ftNo; }),
     {"\\begin{tabular}[h]{c}", "  " + std::string(70, 'w') + "\\\\", "\\end{tabular}"},
     PlainArgs({"--fit=no"})},
    // TeX measures no box wider than 16,383 pt: this one stays as it is.
    {"TooWideToBox",
     std::string(1300, 'w') + "\n",
     Plain(),
     {"\\begin{tabular}[h]{c}", "  " + std::string(1300, 'w') + "\\\\", "\\end{tabular}"},
     PlainArgs()},
    // A longtable cannot be boxed: the largest smaller size that fits, its
    // padding in em. 76 characters and 12 pt are 392 pt, 333 in
    // \footnotesize, but 365 in \small.
    {"WideLongTableInSmallerFont",
     std::string(76, 'w') + "\nx\n",
     With(Plain(), [](TTableOptions& O) { O.LongTable = ltYes; }),
     {"% \\usepackage{longtable}", "\\begingroup\\footnotesize\\setlength{\\tabcolsep}{0.6em}",
      "\\begin{longtable}[l]{c}", "  " + std::string(76, 'w') + "\\\\", "\\endhead", "  x\\\\",
      "\\end{longtable}", "\\endgroup"},
     PlainArgs({"--long=yes"})},
};

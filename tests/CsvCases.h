// The table of CSV cases that runs through the library and through the
// filter with --from=csv. Expected lines follow RFC 4180's rules (its
// section 2: quotes, doubled quotes, line breaks in quoted fields) and the
// writer's for copied text (ragged rows, empty lines around the rows).
#pragma once

#include "ConversionCases.h"

struct TCsvCase {
    TCsvCase(const char* Name, std::string Csv, char Delimiter, TLines Expected,
             std::string Raw = {}, std::size_t QuoteLine = 0, TTableOptions Options = Plain(),
             TArgs Args = {})
        : Name(Name), Csv(std::move(Csv)), Delimiter(Delimiter), Expected(std::move(Expected)),
          Raw(std::move(Raw)), QuoteLine(QuoteLine), Options(std::move(Options)),
          Args(std::move(Args)) {}

    const char* Name;
    std::string Csv;       // in UTF-8, for the library
    char Delimiter;        // given with --delimiter; 0: detected
    TLines Expected;       // with Options; none: a quote never closes
    std::string Raw;       // what the filter is given instead, where not empty
    std::size_t QuoteLine; // where the quote that never closes opened
    TTableOptions Options; // Plain() and, for the filter, PlainArgs(Args)
    TArgs Args;
};

inline void PrintTo(const TCsvCase& C, std::ostream* Out) {
    *Out << C.Name;
}

inline TLines PlainTabular(const char* Columns, TLines Rows) {
    Rows.insert(Rows.begin(), std::string("\\begin{tabular}[h]{") + Columns + "}");
    Rows.push_back("\\end{tabular}");
    return Rows;
}

inline TLines Boxed(TLines Tabular) {
    Tabular.insert(Tabular.begin(),
                   {"% \\usepackage{adjustbox}", "\\begin{adjustbox}{max width=\\linewidth}"});
    Tabular.push_back("\\end{adjustbox}");
    return Tabular;
}

// "a;b", LF, "ä;"c"", LF in UTF-16LE after its byte order mark.
inline const char Utf16CsvBytes[] = "\xFF\xFE"
                                    "a\0;\0b\0\n\0\xE4\0;\0\"\0c\0\"\0\n\0";
inline const std::string Utf16Csv(Utf16CsvBytes, sizeof Utf16CsvBytes - 1);

inline const TCsvCase CsvCases[] = {
    {"QuotedDelimiter", "\"a,b\",c\n", 0, PlainTabular("cc", {"  a,b & c\\\\"})},
    {"DoubledQuotes", "\"say \"\"hi\"\"\",x\n", 0, PlainTabular("cc", {"  say \"hi\" & x\\\\"})},
    {"LineBreakInField", "\"two\nlines\",b\nc,d\n", 0,
     PlainTabular("cc", {"  \\begin{tabular}[c]{@{}c@{}}two\\\\lines\\end{tabular} & b\\\\",
                         "  c & d\\\\"})},
    {"CrLfInFieldIsOneBreak", "\"x\r\n\r\ny\",z\r\n", 0,
     PlainTabular("cc", {"  \\begin{tabular}[c]{@{}c@{}}x\\\\\\\\y\\end{tabular} & z\\\\"})},
    {"CommaDetected", "a,b;c\n1,2;3\n", 0, PlainTabular("cc", {"  a & b;c\\\\", "  1 & 2;3\\\\"})},
    {"SemicolonDetected", "Name;Wert\nA;1,5\nB;2,25\n", 0,
     PlainTabular("cc", {"  Name & Wert\\\\", "  A & 1,5\\\\", "  B & 2,25\\\\"})},
    {"TabDetected", "a\tb\n\"c\td\"\te\n", 0,
     PlainTabular("cc", {"  a & b\\\\", "  c\td & e\\\\"})},
    {"PipeDetected", "a|b|c\n1|2|3\n", 0,
     PlainTabular("ccc", {"  a & b & c\\\\", "  1 & 2 & 3\\\\"})},
    // Split at the semicolons, each line would hold one field only.
    {"QuotedDelimitersNotCounted", "\"a;b\",c\n\"d;e\",f\n", 0,
     PlainTabular("cc", {"  a;b & c\\\\", "  d;e & f\\\\"})},
    {"GivenDelimiter", "a,b,c;d\n", ';', PlainTabular("cc", {"  a,b,c & d\\\\"})},
    {"RaggedRows", "a,b,c\n1\n,,,4\n", 0,
     PlainTabular("cccc", {"  a & b & c & \\\\", "  1 &  &  & \\\\", "   &  &  & 4\\\\"})},
    {"EmptyLinesAroundAreNoRows", "\n\r\na,b\n\nc,d\n\n", 0,
     PlainTabular("cc", {"  a & b\\\\", "   & \\\\", "  c & d\\\\"})},
    {"CrLfEnds", "a,b\r\nc,d\r\n", 0, PlainTabular("cc", {"  a & b\\\\", "  c & d\\\\"})},
    {"LfEnds", "a,b\nc,d\n", 0, PlainTabular("cc", {"  a & b\\\\", "  c & d\\\\"})},
    {"CrEndsNoFinalBreak", "a,b\rc,d", 0, PlainTabular("cc", {"  a & b\\\\", "  c & d\\\\"})},
    {"QuotedEmptyIsACell", "\"\"\n", 0, PlainTabular("c", {"  \\\\"})},
    // The same as the first row, before records long enough to be taken
    // in rounds of 64 bytes: a row, not an empty line before the rows.
    // Seventy letters make the table wider than a line, which the box shrinks.
    {"QuotedEmptyFirstRow", "\"\"\n" + std::string(70, 'x') + ",y\nz\n", 0,
     Boxed(PlainTabular("cc",
                        {"   & \\\\", "  " + std::string(70, 'x') + " & y\\\\", "  z & \\\\"}))},
    {"QuoteInsideAField", "5\" disk,x\n", 0, PlainTabular("cc", {"  5\" disk & x\\\\"})},
    {"TextAfterClosingQuote", "\"a\"b,c\n", 0, PlainTabular("cc", {"  ab & c\\\\"})},
    {"MarkupInQuotedField", "\"$x_1$, 5%\",\\textbf{a}\n", 0,
     PlainTabular("cc", {"  $x_1$, 5\\% & \\textbf{a}\\\\"})},
    {"UnclosedQuote", "a,b\nc,\"d\ne,f\n", 0, {}, "", 2},
    {"Utf8MarkSkipped", "a;b\n", 0, PlainTabular("cc", {"  a & b\\\\"}),
     "\xEF\xBB\xBF"
     "a;b\n"},
    // Which columns hold numbers, read from the fields as from a copy's
    // cells (the same table as ConversionCases' SiunitxColumns), quotes and
    // all: plain numbers in S columns, the header's cells there in braces.
    {"SiunitxColumns",
     "Nr;Wert;Text;Gemischt\r\n1;\"1,5\";x;1.5\r\n\"2\";-2,25;\"y\";2,5\r\n",
     0,
     {"% \\usepackage{siunitx}", "\\begin{tabular}[h]{SS[output-decimal-marker={,}]cc}",
      "  {Nr} & {Wert} & Text & Gemischt\\\\", "  1 & 1,5 & x & 1.5\\\\",
      "  2 & -2,25 & y & 2,5\\\\", "\\end{tabular}"},
     "",
     0,
     With(Plain(), [](TTableOptions& O) { O.Numbers = ncSiunitx; }),
     {"--numbers=siunitx"}},
    // As ConversionCases' ColumnsAsInTheSheet: numbers right, text left.
    {"ColumnsAsInTheSheet",
     "Name,Wert,Anteil,Masse,Code,Leer\n\"A\",\"1.234,5\",5%,12 kg,A1,\n"
     "B,-12,7 %,1e-3 kg,,\"\"\n",
     0,
     {"\\begin{tabular}[h]{lrrrll}", "  Name & Wert & Anteil & Masse & Code & Leer\\\\",
      "  A & 1.234,5 & 5\\% & 12 kg & A1 & \\\\", "  B & -12 & 7 \\% & 1e-3 kg &  & \\\\",
      "\\end{tabular}"},
     "",
     0,
     With(Plain(), [](TTableOptions& O) { O.ColumnAlignment = aiSheet; }),
     {"--content=sheet"}},
    {"Utf16Decoded", "a;b\n\xC3\xA4;\"c\"\n", 0,
     PlainTabular("cc", {"  a & b\\\\", "  \xC3\xA4 & c\\\\"}), Utf16Csv},
};

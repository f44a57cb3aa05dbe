// How the text of a cell (and of the caption) reaches the LaTeX source.
// One table per escape mode says what each byte becomes; one copy loop,
// templated on the mode, moves sixteen bytes a round and stops only at the
// bytes that need more than a lookup: a row's end, an escape too long for
// one store, and in markup mode a backslash, a dollar or a brace.
//
// Markup mode pairs dollars and braces within a cell. It writes them as
// markup at once, as if they pair up, and keeps where each brace opened and
// where math last began; only a cell whose end leaves a brace open or math
// unclosed is mended there, from the first such place on. The escaper reuses
// its buffers, so a table costs no allocation a cell, and it reserves output
// room for a bounded stretch of input at a time, so memory follows the
// longest row, not the size of a block.
#pragma once

#include "LineBuffer.h"
#include "TableOptions.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The characters that a conversion wrote as they are although pdflatex has
// no way to typeset them, each once, in the order first met.
class TUntypeset {
public:
    static constexpr std::size_t MaxListed = 32;

    void Add(char32_t CodePoint) {
        if (std::find(Listed.begin(), Listed.end(), CodePoint) != Listed.end())
            return;
        if (Listed.size() < MaxListed)
            Listed.push_back(CodePoint);
        else
            More = true;
    }
    void AddInvalid() { Invalid = true; }
    bool Empty() const { return Listed.empty() && !Invalid; }
    const std::vector<char32_t>& Characters() const { return Listed; }
    bool HasMore() const { return More; }       // than MaxListed distinct ones
    bool HasInvalid() const { return Invalid; } // bytes that are no UTF-8

private:
    std::vector<char32_t> Listed;
    bool More = false;
    bool Invalid = false;
};

class TCellEscaper {
public:
    explicit TCellEscaper(TEscapeMode Mode, TUnicodeMode Unicode = umConvert)
        : Mode(Mode), Unicode(Unicode) {}

    // Appends the escaped cells from P to Row, each TAB as " & " (counted in
    // Tabs), and stops at the row's break (a CR or LF, left at P) or at End.
    // A row may arrive in any number of pieces.
    void CopyRow(const char*& P, const char* End, TLineBuffer& Row, std::size_t& Tabs);
    // The row has ended: writes what its last cell kept back.
    void EndRow(TLineBuffer& Row) {
        if (PendingBackslash || InMath || OpenDepth != 0)
            EndCell(Row);
        RowStart = NoRow;
    }

    // Appends Text as the text of one cell: TABs and line breaks are bytes
    // like any other.
    void AppendText(std::string_view Text, TLineBuffer& Out);

    const TUntypeset& Untypeset() const { return Unset; }

private:
    template <TEscapeMode M, bool InRow>
    bool CopyStretch(const char*& P, const char* End, TLineBuffer& Out, std::size_t& Tabs);
    char* CopyMarkupRounds(const char*& From, const char* End, char* Out, std::size_t& Tabs);
    void EndCell(TLineBuffer& Out);
    void MendCell(TLineBuffer& Out);

    TEscapeMode Mode;
    TUnicodeMode Unicode;
    TUntypeset Unset;
    // Markup mode: a backslash that ended the last piece, whether the cell
    // is in math, how many braces are open, and where in the output the
    // row's cells began (NoRow before its first byte).
    static constexpr std::size_t NoRow = ~std::size_t(0);
    bool PendingBackslash = false;
    bool InMath = false;
    std::size_t OpenDepth = 0;
    std::size_t RowStart = NoRow;
    // Scratch of the mending, kept for reuse.
    std::vector<std::size_t> Opens;
    TLineBuffer Mended;
};

// Appends Text escaped as Mode says, as one cell's text.
void AppendEscaped(std::string_view Text, TEscapeMode Mode, std::string& Out);

// Markup mode on one whole cell the plain way, byte by byte: the reference
// that the escaper's tests hold it to.
std::string ReferenceMarkup(std::string_view Cell);

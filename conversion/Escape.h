// How the text of a cell (and of the caption) reaches the LaTeX source.
// One table per escape mode says what each byte becomes; one copy loop,
// templated on the table, moves sixteen bytes a round and stops only at the
// bytes that need more than a lookup: a row's end, an escape too long for
// one store, a character outside ASCII that pdflatex cannot typeset as it
// is, a ligature to break in text mode, and in markup mode the bytes that
// may begin markup. Where the CPU has AVX-512 VBMI2, a kernel of its own
// (EscapeKernel.h) runs ahead of that loop for the bytes that are copied,
// given a backslash or made a cell separator.
//
// Markup mode reads a cell as a careful reader would: a "\word" is a
// command only where it is a known LaTeX command with its arguments, a
// dollar opens math only before a non-space and closes it only after one
// and before no digit, a brace group is markup only after a command, after
// "^" or "_" in math or where a command begins it, and math that would not
// typeset is text. Everything else shows as typed. A cell is read this way
// from its first such byte on; the bytes before it are plain text.
#pragma once

#include "LineBuffer.h"
#include "TableOptions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // What a later part of the same text met, as if met here.
    void Append(const TUntypeset& Later) {
        for (const char32_t C : Later.Listed)
            Add(C);
        More = More || Later.More;
        Invalid = Invalid || Later.Invalid;
    }
    bool Empty() const { return Listed.empty() && !Invalid; }
    const std::vector<char32_t>& Characters() const { return Listed; }
    bool HasMore() const { return More; }       // than MaxListed distinct ones
    bool HasInvalid() const { return Invalid; } // bytes that are no UTF-8

private:
    std::vector<char32_t> Listed;
    bool More = false;
    bool Invalid = false;
};

// Of each byte, the escape that it takes wherever it stands in a text of
// its own, neither a stop of the copy loop nor a ligature's first byte;
// Length 0 for the other bytes.
struct TAloneForms {
    struct alignas(16) TForm {
        char Bytes[16];
    };
    TForm Form[256];
    unsigned char Length[256];
};

class TCellEscaper {
public:
    explicit TCellEscaper(TEscapeMode Mode, TUnicodeMode Unicode = umConvert)
        : Mode(Mode), Unicode(Unicode) {}

    // Of each byte, whether it comes out as it is and begins no ligature in
    // a text of its own: what AppendAsIs takes.
    const bool* AsIsBytes() const;
    // The longest text that AppendAsIs takes.
    static constexpr std::size_t ShortText = 32;
    // As AppendText on a short text whose bytes all come out as they are,
    // as most of a spreadsheet's cells do, without the copy loop's start,
    // which costs more than such a cell. False, and nothing appended, for
    // any other text.
    bool AppendAsIs(const bool* AsIs, std::string_view Text, TLineBuffer& Out) const {
        if (TextUntil || Text.size() > ShortText)
            return false;
        const auto Byte = [&Text](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
        std::size_t I = 0;
        for (; I + 2 <= Text.size(); I += 2) // two a step: a test and a branch fewer
            if ((unsigned{AsIs[Byte(I)]} & unsigned{AsIs[Byte(I + 1)]}) == 0)
                return false;
        if (I < Text.size() && !AsIs[Byte(I)])
            return false;
        Out.Append(Text);
        return true;
    }
    // What AppendEscapedShort takes.
    const TAloneForms& AloneFormsOfMode() const;
    // The same for a short text whose bytes each take their escape wherever
    // they stand, as "A&B" or "x_1" do, a byte at a time, each by one
    // store; Forms: AloneFormsOfMode().
    bool AppendEscapedShort(const TAloneForms& Forms, std::string_view Text,
                            TLineBuffer& Out) const {
        if (TextUntil || Text.size() > ShortText)
            return false;
        char* At = Out.Reserve(Text.size() * sizeof(TAloneForms::TForm));
        for (const char C : Text) {
            const auto Byte = static_cast<unsigned char>(C);
            const unsigned Length = Forms.Length[Byte];
            if (Length == 0)
                return false;
            std::memcpy(At, Forms.Form[Byte].Bytes, sizeof Forms.Form[Byte].Bytes);
            At += Length;
        }
        Out.SetEnd(At);
        return true;
    }

    // Appends the escaped cells from P to Row, each TAB as " & " (counted in
    // Tabs), and stops at the row's break (a CR or LF, left at P) or at End.
    // The row arrives whole: End is its break or the end of the text.
    // Returns early, before a byte other than a space, once Row holds
    // SpillAt bytes, so that the caller can put out what it has.
    void CopyRow(const char*& P, const char* End, TLineBuffer& Row, std::size_t& Tabs,
                 std::size_t SpillAt = static_cast<std::size_t>(-1));
    void EndRow(TLineBuffer&) { EndText(); }

    // Appends Text as the text of one cell: TABs and line breaks are bytes
    // like any other.
    void AppendText(std::string_view Text, TLineBuffer& Out);
    // As AppendText on the text from P to End, in pieces: returns early, as
    // CopyRow does, once Out holds SpillAt bytes; the caller puts out what
    // it has and goes on from P. EndText after the text's last piece.
    void CopyText(const char*& P, const char* End, TLineBuffer& Out,
                  std::size_t SpillAt = static_cast<std::size_t>(-1));
    void EndText() {
        RowBegin = nullptr;
        TextUntil = nullptr;
    }

    const TUntypeset& Untypeset() const { return Unset; }
    // Control characters other than TAB, LF and CR, which stop TeX: left out.
    std::size_t Dropped() const { return DroppedControls; }

    // Markup mode on the whole of Cell, read the careful way from its first
    // byte.
    void MarkupWhole(std::string_view Cell, TLineBuffer& Out);

private:
    template <int Table, bool InRow>
    void CopyStretch(const char*& P, const char* End, TLineBuffer& Out, std::size_t& Tabs);
    template <bool InRow>
    void Copy(const char*& P, const char* End, TLineBuffer& Out, std::size_t& Tabs);
    template <bool InRow> void CopyLongCell(const char*& P, TLineBuffer& Out, std::size_t& Tabs);
    std::string_view CharacterForm(const char* P, const char* End, std::size_t& Length,
                                   bool InMath);
    bool TieAt(const char* P, const char* End, bool InRow) const;

    // Markup mode reads a cell as tokens: a command or control symbol with
    // its name, a bare backslash, and each of "$ { } ^ _ ~", at their
    // places in the cell, with the dollar or brace each pairs with.
    struct TToken {
        std::uint32_t Pos, Length;
        std::int32_t Match;
        char Kind; // the byte itself; 'c' a command, 's' a control symbol, 'b' a bare backslash
        std::uint8_t Role;
    };
    struct TMathLevel {
        bool Sup = false, Sub = false, Prime = false, NeedOperand = false;
        int Arguments = 0; // groups still to come that are a command's
    };
    void MarkupCell(const char* Cell, const char* From, const char* End, TLineBuffer& Out);
    void Tokenize(const char* Cell, const char* From, const char* End);
    void PairDollars(const char* Cell, const char* End);
    void PairBraces();
    const struct TKnownCommand* CommandFits(const char* Cell, std::size_t I, bool InMath) const;
    void SetRoles(const char* Cell, const char* End, std::size_t First, std::size_t Last,
                  bool InMath);
    bool MathTypesets(const char* Cell, std::size_t Open, std::size_t Close);
    void WriteCell(const char* Cell, const char* From, const char* End, TLineBuffer& Out);

    TEscapeMode Mode;
    TUnicodeMode Unicode;
    TUntypeset Unset;
    std::size_t DroppedControls = 0;
    const char* RowBegin = nullptr; // of the row, or of the text in pieces
    // The end of a cell too long to read as markup, which is copied as text.
    const char* TextUntil = nullptr;
    // Markup mode's scratch, kept for reuse.
    std::vector<TToken> Tokens;
    std::vector<std::size_t> Stack;
    std::vector<TMathLevel> MathLevels;
    std::string Stripped; // a cell without its control characters
};

// Appends Text escaped as Mode says, as one cell's text.
void AppendEscaped(std::string_view Text, TEscapeMode Mode, std::string& Out);

// Markup mode on one whole cell, read the careful way from its first byte:
// what the copy loop must match.
std::string ReferenceMarkup(std::string_view Cell, TUnicodeMode Unicode = umConvert);

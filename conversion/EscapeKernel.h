// The escaper's fast copy loop for CPUs with AVX-512 VBMI2, behind the
// plain loop in Escape.cpp: sixteen bytes a step become up to 48 in one
// store, each byte copied, given a backslash before it, or (a TAB in a
// row) made " & ". The escaper gives it a table of what each ASCII byte
// needs; it stops before the first byte that needs more than a lookup. A
// plain reference with the same contract is here for the tests.
#pragma once

#include "TableOptions.h"

#include <cstddef>

// Whether C and the byte after it form a ligature of the T1 fonts, which
// text mode breaks so that they show as typed.
constexpr bool IsLigature(char C, char Next) {
    switch (C) {
    case '-':
    case '\'':
    case '<':
    case '>':
    case ',':
    case '`':
        return Next == C;
    case '!':
    case '?':
        return Next == '`';
    default:
        return false;
    }
}

// What the kernel does with each byte.
enum TExpandClass : unsigned char {
    ecCopy,      // itself
    ecBackslash, // a backslash, then itself
    ecSeparator, // " & "
    ecLookup,    // its escape from the table, up to sixteen bytes, one at a time
    ecStop,      // the copy loop's slow path: left for the caller
};

struct TExpandTable {
    unsigned char Class[128]; // of each ASCII byte
    bool HighStops;           // bytes outside ASCII are ecStop, else ecCopy
    bool Ligatures;           // a byte that begins a ligature with the next is ecStop
    // The escapes of ecLookup bytes: Length[C] bytes of Short[C].
    char Short[128][16];
    unsigned char Length[128];
};

// The kernel reads this far past the byte it looks at.
inline constexpr std::size_t ExpandLookahead = 65;

// The escaper's table for Mode, inside a row or in a text of its own.
const TExpandTable& ExpandTableFor(TEscapeMode Mode, TUnicodeMode Unicode, bool InRow);

// Whether this CPU runs the fast kernel.
bool HasExpandKernel();

// Copies from P to Out as Table says, in steps of 64 bytes (a new one after
// each ecLookup byte), and stops at the first ecStop byte or at a step that
// has fewer than ExpandLookahead bytes before End; counts the ecSeparator
// bytes in Tabs. Out needs room for 64 bytes past what it
// writes and for sixteen per byte copied. Returns the end of the output.
char* ExpandCopy(const TExpandTable& Table, const char*& P, const char* End, char* Out,
                 std::size_t& Tabs);
// The same, a byte at a time, on any CPU.
char* ExpandCopyReference(const TExpandTable& Table, const char*& P, const char* End, char* Out,
                          std::size_t& Tabs);

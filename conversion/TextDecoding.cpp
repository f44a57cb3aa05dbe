/*
 * Turns the start of a byte stream into a guess at its encoding, and UTF-16 text into UTF-8.
 * DetectTextForm reads a byte order mark or, lacking one, the layout of NUL bytes, and DecodeText
 * strips that mark before converting. TUtf16Decoder takes blocks split at any byte: a trailing odd
 * byte and a pending high surrogate carry over between Feed calls, and Finish must come last to
 * flush them.
 */
#include "TextDecoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view LittleEndianMark = "\xFF\xFE";
constexpr std::string_view BigEndianMark = "\xFE\xFF";

bool StartsWith(std::string_view Text, std::string_view Mark) {
    return Text.substr(0, Mark.size()) == Mark;
}

// Most units hold a NUL in one byte, and at most one in eight in the other.
bool NulPattern(std::size_t NulsHere, std::size_t NulsThere, std::size_t Units) {
    return 2 * NulsHere > Units && 8 * NulsThere <= Units;
}

char* PutReplacement(char* Out) {
    *Out++ = '\xEF';
    *Out++ = '\xBF';
    *Out++ = '\xBD';
    return Out;
}

bool IsHighSurrogate(char16_t Unit) {
    return Unit >= 0xD800 && Unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t Unit) {
    return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

} // namespace

TTextForm DetectTextForm(std::string_view Head) {
    if (StartsWith(Head, Utf8Mark))
        return {teUtf8, Utf8Mark.size()};
    if (StartsWith(Head, LittleEndianMark))
        return {teUtf16LE, LittleEndianMark.size()};
    if (StartsWith(Head, BigEndianMark))
        return {teUtf16BE, BigEndianMark.size()};
    // Only whole units count; with fewer than two bytes Units is 0, neither pattern holds, and the
    // default form is returned.
    const std::size_t Units = std::min(Head.size(), DetectBytes) / 2;
    std::size_t EvenNuls = 0, OddNuls = 0;
    for (std::size_t I = 0; I < Units; ++I) {
        EvenNuls += Head[2 * I] == '\0';
        OddNuls += Head[2 * I + 1] == '\0';
    }
    // Little-endian ASCII puts its NUL high byte at the odd index.
    if (NulPattern(OddNuls, EvenNuls, Units))
        return {teUtf16LE, 0};
    if (NulPattern(EvenNuls, OddNuls, Units))
        return {teUtf16BE, 0};
    return {};
}

char* TUtf16Decoder::PutUnit(char16_t Unit, char* Out) {
    // A pending high surrogate either pairs with this unit, or becomes a replacement and this unit
    // is read on its own. Example: D83D then DE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600.
    if (High != 0) {
        const char16_t First = High;
        High = 0;
        if (IsLowSurrogate(Unit))
            return PutUtf8(0x10000 + ((char32_t(First - 0xD800) << 10) | (Unit - 0xDC00)), Out);
        Out = PutReplacement(Out);
    }
    if (IsHighSurrogate(Unit)) {
        High = Unit;
        return Out;
    }
    if (IsLowSurrogate(Unit))
        return PutReplacement(Out);
    return PutUtf8(Unit, Out);
}

void TUtf16Decoder::Feed(std::string_view Bytes, std::string& Out) {
    if (Bytes.empty())
        return;
    const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
    const auto* const End = P + Bytes.size();
    // At most three bytes a unit, a pair's four and a lone surrogate's
    // replacement included; one unit more for what the last block left.
    const std::size_t Used = Out.size();
    Out.resize(Used + 3 * (Bytes.size() / 2 + 2));
    char* O = Out.data() + Used;
    // The index of each unit's low byte within its two bytes.
    const int Low = BigEndian ? 1 : 0;
    // The odd byte left by the last block joins this block's first byte as one unit.
    if (HaveByte) {
        HaveByte = false;
        const unsigned char Pair[2] = {Byte, *P++};
        O = PutUnit(static_cast<char16_t>(Pair[1 - Low] << 8 | Pair[Low]), O);
    }
    // Four units at a time while they are ASCII, as most of a table is: the
    // low bytes below 0x80, the high bytes NUL.
    const unsigned char AsciiBytes[2][8] = {{0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF},
                                            {0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80}};
    std::uint64_t NotAscii;
    // Both the mask and the units are copied bytewise, so each mask byte meets the same input byte
    // whatever the host's byte order.
    std::memcpy(&NotAscii, AsciiBytes[Low], sizeof NotAscii);
    for (;;) {
        // Runs only with no pending high surrogate, which must reach PutUnit together with the
        // next unit.
        while (High == 0 && End - P >= 8) {
            std::uint64_t Units;
            std::memcpy(&Units, P, sizeof Units);
            if ((Units & NotAscii) != 0)
                break;
            O[0] = static_cast<char>(P[Low]);
            O[1] = static_cast<char>(P[Low + 2]);
            O[2] = static_cast<char>(P[Low + 4]);
            O[3] = static_cast<char>(P[Low + 6]);
            O += 4;
            P += 8;
        }
        if (End - P < 2)
            break;
        const auto Unit = static_cast<char16_t>(P[1 - Low] << 8 | P[Low]);
        P += 2;
        if (Unit < 0x80 && High == 0)
            *O++ = static_cast<char>(Unit);
        else
            O = PutUnit(Unit, O);
    }
    // At most one byte can remain; it waits for the next block or for Finish.
    if (P != End) {
        HaveByte = true;
        Byte = *P;
    }
    Out.resize(static_cast<std::size_t>(O - Out.data()));
}

void TUtf16Decoder::Finish(std::string& Out) {
    // Room for two replacements of three bytes each.
    char Tail[6];
    char* O = Tail;
    if (High != 0) {
        High = 0;
        O = PutReplacement(O);
    }
    if (HaveByte) {
        HaveByte = false;
        O = PutReplacement(O);
    }
    Out.append(Tail, O);
}

std::string DecodeText(std::string_view Text, TTextForm Form) {
    // The mark's size is clamped so that a head shorter than the mark leaves an empty text rather
    // than failing.
    Text.remove_prefix(std::min(Form.MarkSize, Text.size()));
    // UTF-8 is copied as it stands, with no check of its bytes.
    if (Form.Encoding == teUtf8)
        return std::string(Text);
    std::string Out;
    TUtf16Decoder Decoder(Form.Encoding);
    Decoder.Feed(Text, Out);
    Decoder.Finish(Out);
    return Out;
}

char* PutUtf8(char32_t C, char* Out) {
    // One to four bytes, by the code point's range.
    if (C < 0x80) {
        *Out++ = static_cast<char>(C);
    } else if (C < 0x800) {
        *Out++ = static_cast<char>(0xC0 | (C >> 6));
        *Out++ = static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        *Out++ = static_cast<char>(0xE0 | (C >> 12));
        *Out++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        *Out++ = static_cast<char>(0x80 | (C & 0x3F));
    } else {
        *Out++ = static_cast<char>(0xF0 | (C >> 18));
        *Out++ = static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        *Out++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        *Out++ = static_cast<char>(0x80 | (C & 0x3F));
    }
    return Out;
}

std::string NamedCharacter(char32_t CodePoint) {
    char Text[4];
    char Code[16];
    // At least four uppercase hex digits; for example 0xE9 gives "é (U+00E9)".
    std::snprintf(Code, sizeof Code, " (U+%04X)", static_cast<unsigned>(CodePoint));
    return std::string(Text, PutUtf8(CodePoint, Text)) + Code;
}

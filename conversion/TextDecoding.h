// The converter reads UTF-8, but not every program hands its text over so:
// LibreOffice Calc's text/plain clipboard target is UTF-16LE without a byte
// order mark. This tells the forms apart from a text's first bytes and turns
// UTF-16 into UTF-8 in blocks split anywhere, so that a filter can decode
// while it reads and the converter sees UTF-8 only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum TTextEncoding { teUtf8, teUtf16LE, teUtf16BE };

struct TTextForm {
    TTextEncoding Encoding = teUtf8;
    std::size_t MarkSize = 0; // the byte order mark's bytes at the start
};

// The first 64 code units: enough for the NULs of a few cells, few enough
// to have read before deciding.
inline constexpr std::size_t DetectBytes = 128;

// A byte order mark decides (UTF-8's, FF FE or FE FF). Without one, a text
// is UTF-16 where most of its first code units hold a NUL in the high byte
// and almost none in the low one, as text of Latin letters does; a few
// NULs in UTF-8 do not make that pattern. Head is the text's start, at
// least DetectBytes of it where the text is that long.
TTextForm DetectTextForm(std::string_view Head);

// UTF-16 into UTF-8. A surrogate without its partner and an odd last byte
// become U+FFFD, so every input decodes and none stops the conversion.
class TUtf16Decoder {
public:
    explicit TUtf16Decoder(TTextEncoding Encoding) : BigEndian(Encoding == teUtf16BE) {}

    // Appends the UTF-8 of Bytes; a code unit or a surrogate pair may be
    // split between two blocks.
    void Feed(std::string_view Bytes, std::string& Out);
    // The input has ended: writes what the last block left over.
    void Finish(std::string& Out);

private:
    char* PutUnit(char16_t Unit, char* Out);

    bool BigEndian;
    bool HaveByte = false;
    unsigned char Byte = 0; // the first byte of a unit split off
    char16_t High = 0;      // a high surrogate waiting for its partner
};

// A whole text, as DetectTextForm finds it, in UTF-8 and without a byte
// order mark.
std::string DecodeText(std::string_view Text, TTextForm Form);

// Writes the UTF-8 of a code point up to U+10FFFF at Out; returns its end.
char* PutUtf8(char32_t CodePoint, char* Out);

// A character as a message names it: "中 (U+4E2D)".
std::string NamedCharacter(char32_t CodePoint);

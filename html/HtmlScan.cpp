/*
 * Plain byte-at-a-time versions of the tokenizer's searches. Each moves P forward until its stop
 * byte or End and returns where it stopped. The SSE2 kernels call them for whatever remains after
 * the last whole sixteen-byte block.
 */
#include "HtmlScan.h"

namespace {

bool IsControlOrSpace(char C) {
    // The cast to unsigned makes NUL, every C0 control and space count, while bytes 0x80 and above
    // do not.
    return static_cast<unsigned char>(C) <= ' ';
}

} // namespace

const char* FindTextStopPlain(const char* P, const char* End) {
    while (P < End && *P != '<' && *P != '&' && *P != '\0')
        ++P;
    return P;
}

const char* SkipAsciiPlain(const char* P, const char* End) {
    while (P < End && static_cast<unsigned char>(*P) < 0x80)
        ++P;
    return P;
}

const char* SkipLowerCasePlain(const char* P, const char* End) {
    while (P < End && *P >= 'a' && *P <= 'z')
        ++P;
    return P;
}

const char* FindNameStopPlain(const char* P, const char* End) {
    while (P < End && !IsControlOrSpace(*P) && *P != '/' && *P != '=' && *P != '>' &&
           !(*P >= 'A' && *P <= 'Z'))
        ++P;
    return P;
}

const char* FindQuotedStopPlain(const char* P, const char* End, char Quote) {
    while (P < End && *P != Quote && *P != '&' && *P != '\0')
        ++P;
    return P;
}

const char* FindUnquotedStopPlain(const char* P, const char* End) {
    while (P < End && !IsControlOrSpace(*P) && *P != '>' && *P != '&')
        ++P;
    return P;
}

bool ReadPlainAttributePlain(const char* P, const char* End, std::size_t& NameSize,
                             std::size_t& ValueSize) {
    // The window is the sixteen bytes the block version loads, or fewer at the end. Only a name of
    // thirteen letters or fewer leaves room for "=" and both quotes. For class="x65" the sizes are
    // 5 and 3.
    const char* const Limit = End - P < 16 ? End : P + 16;
    const char* const Equals = SkipLowerCasePlain(P, Limit);
    if (Equals == P || Limit - Equals < 3 || Equals[0] != '=' || Equals[1] != '"')
        return false;
    const char* const Close = FindQuotedStopPlain(Equals + 2, Limit, '"');
    // A value that stops at "&" or NUL, or runs past the window, is not of this shape.
    if (Close == Limit || *Close != '"')
        return false;
    NameSize = static_cast<std::size_t>(Equals - P);
    ValueSize = static_cast<std::size_t>(Close - (Equals + 2));
    return true;
}

#include "HtmlScan.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)

const char* FindTextStop(const char* P, const char* End) {
    const __m128i Less = _mm_set1_epi8('<'), Amp = _mm_set1_epi8('&'), Zero = _mm_setzero_si128();
    for (; End - P >= 16; P += 16) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        const __m128i Hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(V, Less), _mm_cmpeq_epi8(V, Amp)), _mm_cmpeq_epi8(V, Zero));
        if (const int Bits = _mm_movemask_epi8(Hit))
            return P + __builtin_ctz(static_cast<unsigned>(Bits));
    }
    return FindTextStopPlain(P, End);
}

const char* SkipAscii(const char* P, const char* End) {
    // Sixty-four bytes a round: a spreadsheet's HTML is nearly all ASCII.
    for (; End - P >= 64; P += 64) {
        const auto Load = [P](int I) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 16 * I));
        };
        const __m128i Any =
            _mm_or_si128(_mm_or_si128(Load(0), Load(1)), _mm_or_si128(Load(2), Load(3)));
        if (_mm_movemask_epi8(Any) != 0)
            break;
    }
    for (; End - P >= 16; P += 16) {
        const int Bits = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P)));
        if (Bits != 0)
            return P + __builtin_ctz(static_cast<unsigned>(Bits));
    }
    return SkipAsciiPlain(P, End);
}

#else

const char* FindTextStop(const char* P, const char* End) {
    return FindTextStopPlain(P, End);
}

const char* SkipAscii(const char* P, const char* End) {
    return SkipAsciiPlain(P, End);
}

#endif

// The byte searches that the tokenizer spends its time in, sixteen bytes a
// load where the CPU has SSE2: text runs to the next "<", "&" or NUL, the
// names and values inside a tag, and the first byte outside ASCII, where
// the UTF-8 check must look closer. The fast kernels are inline, since a
// tag's names and values are a few bytes each and a call would cost as
// much as the search; each has a plain reference beside it, which the
// tests hold it to. No load reaches past End, which may be the last byte
// of a mapped page: the last fifteen bytes are read one at a time.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first of "<", "&" and NUL from P on; End where there is none.
const char* FindTextStopPlain(const char* P, const char* End);

// The first byte from P on that is not ASCII; End where there is none.
const char* SkipAsciiPlain(const char* P, const char* End);

// The first byte from P on that is not a lower-case letter, the bytes of
// nearly every name; End where there is none.
const char* SkipLowerCasePlain(const char* P, const char* End);

// The first byte from P on that may end a name or that a name does not keep
// as it is: the controls, space, "/", "=", ">" and the upper-case letters;
// End where there is none. The caller tells which of them it was.
const char* FindNameStopPlain(const char* P, const char* End);

// The first of Quote, "&" and NUL from P on: where a quoted value ends or
// stops being the input's bytes as they are; End where there is none.
const char* FindQuotedStopPlain(const char* P, const char* End, char Quote);

// The first control, space, ">" or "&" from P on, as for an unquoted value;
// End where there is none.
const char* FindUnquotedStopPlain(const char* P, const char* End);

// An attribute of the shape that spreadsheets write, from P on: a name of
// lower-case letters, "=", and a value in double quotes without "&" or
// NUL, its closing quote within the sixteen bytes from P. Sets the sizes
// of the name and the value where it is one; false where it is not.
bool ReadPlainAttributePlain(const char* P, const char* End, std::size_t& NameSize,
                             std::size_t& ValueSize);

#if defined(__SSE2__)

namespace HtmlScanBlocks {

inline __m128i Load(const char* P) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
}

// The bytes of V that are at most " ": the controls, NUL and space.
inline __m128i ControlsOrSpaces(__m128i V) {
    return _mm_cmpeq_epi8(_mm_min_epu8(V, _mm_set1_epi8(' ')), V);
}

// The bytes of V from First to First + Count - 1, moved to the bottom of
// the signed range, where one comparison finds them.
inline __m128i InRange(__m128i V, char First, int Count) {
    return _mm_cmplt_epi8(_mm_add_epi8(V, _mm_set1_epi8(static_cast<char>(0x80 - First))),
                          _mm_set1_epi8(static_cast<char>(0x80 + Count)));
}

inline __m128i Equal(__m128i V, char C) {
    return _mm_cmpeq_epi8(V, _mm_set1_epi8(C));
}

// Sixteen bytes a load while a whole block is left, Hit(V) the mask of the
// bytes that stop; the tail by Plain.
template <typename THit, typename TPlain>
inline const char* Scan(const char* P, const char* End, THit Hit, TPlain Plain) {
    for (; End - P >= 16; P += 16)
        if (const int Bits = _mm_movemask_epi8(Hit(Load(P))))
            return P + __builtin_ctz(static_cast<unsigned>(Bits));
    return Plain(P, End);
}

} // namespace HtmlScanBlocks

inline const char* FindTextStop(const char* P, const char* End) {
    using namespace HtmlScanBlocks;
    return Scan(
        P, End,
        [](__m128i V) {
            return _mm_or_si128(_mm_or_si128(Equal(V, '<'), Equal(V, '&')),
                                _mm_cmpeq_epi8(V, _mm_setzero_si128()));
        },
        FindTextStopPlain);
}

inline const char* SkipLowerCase(const char* P, const char* End) {
    using namespace HtmlScanBlocks;
    return Scan(
        P, End, [](__m128i V) { return _mm_xor_si128(InRange(V, 'a', 26), _mm_set1_epi8(-1)); },
        SkipLowerCasePlain);
}

inline const char* FindNameStop(const char* P, const char* End) {
    using namespace HtmlScanBlocks;
    return Scan(
        P, End,
        [](__m128i V) {
            return _mm_or_si128(
                _mm_or_si128(ControlsOrSpaces(V), InRange(V, 'A', 26)),
                _mm_or_si128(_mm_or_si128(Equal(V, '/'), Equal(V, '=')), Equal(V, '>')));
        },
        FindNameStopPlain);
}

inline const char* FindQuotedStop(const char* P, const char* End, char Quote) {
    using namespace HtmlScanBlocks;
    return Scan(
        P, End,
        [Quote](__m128i V) {
            return _mm_or_si128(_mm_or_si128(Equal(V, Quote), Equal(V, '&')),
                                _mm_cmpeq_epi8(V, _mm_setzero_si128()));
        },
        [Quote](const char* From, const char* To) { return FindQuotedStopPlain(From, To, Quote); });
}

inline const char* FindUnquotedStop(const char* P, const char* End) {
    using namespace HtmlScanBlocks;
    return Scan(
        P, End,
        [](__m128i V) {
            return _mm_or_si128(ControlsOrSpaces(V), _mm_or_si128(Equal(V, '>'), Equal(V, '&')));
        },
        FindUnquotedStopPlain);
}

// One load for the name and the value both.
inline bool ReadPlainAttribute(const char* P, const char* End, std::size_t& NameSize,
                               std::size_t& ValueSize) {
    using namespace HtmlScanBlocks;
    if (End - P < 16)
        return ReadPlainAttributePlain(P, End, NameSize, ValueSize);
    const __m128i V = Load(P);
    const unsigned NotLower =
        static_cast<unsigned>(_mm_movemask_epi8(InRange(V, 'a', 26))) ^ 0xFFFFu;
    // Room for the name, "=", both quotes: at most thirteen letters.
    const unsigned Name = static_cast<unsigned>(__builtin_ctz(NotLower | 0x10000u));
    if (Name == 0 || Name > 13 || P[Name] != '=' || P[Name + 1] != '"')
        return false;
    const unsigned Stops =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(Equal(V, '"'), Equal(V, '&')), _mm_cmpeq_epi8(V, _mm_setzero_si128())))) >>
        (Name + 2);
    if (Stops == 0)
        return false;
    const unsigned Value = static_cast<unsigned>(__builtin_ctz(Stops));
    if (P[Name + 2 + Value] != '"')
        return false;
    NameSize = Name;
    ValueSize = Value;
    return true;
}

// A spreadsheet's HTML is nearly all ASCII: sixty-four bytes a round.
inline const char* SkipAscii(const char* P, const char* End) {
    using namespace HtmlScanBlocks;
    for (; End - P >= 64; P += 64) {
        const __m128i Any = _mm_or_si128(_mm_or_si128(Load(P), Load(P + 16)),
                                         _mm_or_si128(Load(P + 32), Load(P + 48)));
        if (_mm_movemask_epi8(Any) != 0)
            break;
    }
    return Scan(
        P, End, [](__m128i V) { return V; }, SkipAsciiPlain);
}

#else

inline const char* FindTextStop(const char* P, const char* End) {
    return FindTextStopPlain(P, End);
}

inline const char* SkipAscii(const char* P, const char* End) {
    return SkipAsciiPlain(P, End);
}

inline const char* SkipLowerCase(const char* P, const char* End) {
    return SkipLowerCasePlain(P, End);
}

inline const char* FindNameStop(const char* P, const char* End) {
    return FindNameStopPlain(P, End);
}

inline const char* FindQuotedStop(const char* P, const char* End, char Quote) {
    return FindQuotedStopPlain(P, End, Quote);
}

inline const char* FindUnquotedStop(const char* P, const char* End) {
    return FindUnquotedStopPlain(P, End);
}

inline bool ReadPlainAttribute(const char* P, const char* End, std::size_t& NameSize,
                               std::size_t& ValueSize) {
    return ReadPlainAttributePlain(P, End, NameSize, ValueSize);
}

#endif

// The positions of LF, CR and two or three more bytes among 64, as bits:
// what the measuring rounds of text and of CSV find rows and cells by.
// Sixteen bytes a load, thirty-two where the CPU has AVX2, or all 64 where
// it has AVX-512, which compares straight into bit masks.
#pragma once

#if defined(__SSE2__)
#include <cstdint>
#include <emmintrin.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

struct TByteMasks {
    std::uint64_t LF = 0, CR = 0, First = 0, Second = 0, Third = 0;
};

// WithSecond, WithThird: look for Second and Third too, which costs a
// comparison a load each.
inline __attribute__((always_inline)) TByteMasks MasksSse2(const char* P, char First, char Second,
                                                           bool WithSecond, char Third = 0,
                                                           bool WithThird = false) {
    TByteMasks M;
    for (int I = 0; I < 4; ++I) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 16 * I));
        const auto Of = [V](char C) {
            return static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(V, _mm_set1_epi8(C)))));
        };
        M.LF |= Of('\n') << (16 * I);
        M.CR |= Of('\r') << (16 * I);
        M.First |= Of(First) << (16 * I);
        if (WithSecond)
            M.Second |= Of(Second) << (16 * I);
        if (WithThird)
            M.Third |= Of(Third) << (16 * I);
    }
    return M;
}

#if defined(__x86_64__)
// What the processor runs beyond SSE2, each asked once: the loaders'
// widths, and the compress that drops bytes from a load.
inline bool RunsAvx2() {
    static const bool Runs = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return Runs;
}
inline bool RunsAvx512Bw() {
    static const bool Runs = __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt");
    return Runs;
}
inline bool RunsAvx512Vbmi2() {
    static const bool Runs = RunsAvx512Bw() && __builtin_cpu_supports("avx512vbmi2");
    return Runs;
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline TByteMasks MasksAvx2(const char* P, char First, char Second,
                                                            bool WithSecond, char Third = 0,
                                                            bool WithThird = false) {
    TByteMasks M;
    for (int I = 0; I < 2; ++I) {
        const __m256i V = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 32 * I));
        const auto Of = [V](char C) __attribute__((target("avx2"))) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(V, _mm256_set1_epi8(C)))));
        };
        M.LF |= Of('\n') << (32 * I);
        M.CR |= Of('\r') << (32 * I);
        M.First |= Of(First) << (32 * I);
        if (WithSecond)
            M.Second |= Of(Second) << (32 * I);
        if (WithThird)
            M.Third |= Of(Third) << (32 * I);
    }
    return M;
}

__attribute__((target("avx512f,avx512bw"))) inline TByteMasks
MasksAvx512(const char* P, char First, char Second, bool WithSecond, char Third = 0,
            bool WithThird = false) {
    const __m512i V = _mm512_loadu_si512(P);
    const auto Of = [V](char C) __attribute__((target("avx512f,avx512bw"))) {
        return static_cast<std::uint64_t>(_mm512_cmpeq_epi8_mask(V, _mm512_set1_epi8(C)));
    };
    TByteMasks M;
    M.LF = Of('\n');
    M.CR = Of('\r');
    M.First = Of(First);
    if (WithSecond)
        M.Second = Of(Second);
    if (WithThird)
        M.Third = Of(Third);
    return M;
}
#endif
#endif

/*
 * Copies text into escaped output by looking up each ASCII byte's class in a table: the byte is
 * copied as it is, copied after a backslash, replaced by " & " and counted in Tabs, replaced by
 * its looked-up escape, or left for the caller. ExpandCopy uses the AVX-512 kernel where
 * HasExpandKernel allows and the byte loop otherwise. Both walk 64-byte steps and start a new step
 * after each lookup byte. They return at a stop byte or once fewer than ExpandLookahead bytes
 * remain, with P at the first byte not consumed.
 */
#include "EscapeKernel.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Bytes from 0x80 never index Class. The ligature test reads P[1], which the callers' lookahead
// keeps before End.
TExpandClass ClassOf(const TExpandTable& Table, const char* P) {
    const auto C = static_cast<unsigned char>(*P);
    if (C >= 0x80)
        return Table.HighStops ? ecStop : ecCopy;
    if (Table.Ligatures && IsLigature(P[0], P[1]))
        return ecStop;
    return static_cast<TExpandClass>(Table.Class[C]);
}

#if defined(__x86_64__)
#define QUORVEL_EXPAND_TARGET                                                                      \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

// Output slots of sixteen input bytes, three each: a byte before it, the
// byte, a byte after it; as bits of 48.
constexpr std::uint64_t SlotsFrom(unsigned First) {
    // Sets every third bit from First below 48, so each mask holds sixteen bits: SlotsFrom(1)
    // gives bits 1, 4, …, 46.
    std::uint64_t Bits = 0;
    for (unsigned I = First; I < 48; I += 3)
        Bits |= std::uint64_t{1} << I;
    return Bits;
}
constexpr std::uint64_t BeforeSlots = SlotsFrom(0), ByteSlots = SlotsFrom(1),
                        AfterSlots = SlotsFrom(2);

QUORVEL_EXPAND_TARGET inline std::uint64_t LigatureBits(__m512i V, __m512i Next) {
    const auto Is = [](__m512i W, char C) QUORVEL_EXPAND_TARGET {
        return _mm512_cmpeq_epi8_mask(W, _mm512_set1_epi8(C));
    };
    std::uint64_t Bits = 0;
    for (const char C : {'-', '\'', '<', '>', ',', '`'})
        Bits |= Is(V, C) & Is(Next, C);
    // '!' or '?' is flagged only when '`' follows it, as IsLigature decides.
    return Bits | ((Is(V, '!') | Is(V, '?')) & Is(Next, '`'));
}

// Sixteen bytes or fewer (Valid) at P, their bytes to prefix and their
// separators as bits: the present slots, squeezed together by PEXT, place
// each output byte, and one expand and two blends fill them.
QUORVEL_EXPAND_TARGET inline char* ExpandStep(const char* P, std::uint32_t Valid,
                                              std::uint32_t Backslash, std::uint32_t Separator,
                                              char* Out) {
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    // With nothing to escape, all sixteen bytes are stored but Out advances only by the valid
    // count; the surplus is written over by the next store.
    if ((Backslash | Separator) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), Bytes);
        return Out + __builtin_popcount(Valid);
    }
    // Worked example, input "a", TAB, "b" with the TAB a separator: Present keeps slots 1, 3, 4, 5
    // and 7. Squeezed together they become 0 to 4, so Own is bits 0, 2 and 4, Amp is bit 2, Spaces
    // is bits 1 and 3, and the output is "a & b".
    const std::uint64_t Present = _pdep_u64(Backslash | Separator, BeforeSlots) | ByteSlots |
                                  _pdep_u64(Separator, AfterSlots);
    const std::uint64_t Own = _pext_u64(ByteSlots, Present);
    const std::uint64_t Amp = _pext_u64(_pdep_u64(Separator, ByteSlots), Present);
    const std::uint64_t Spaces = (Amp >> 1) | (Amp << 1);
    // The slots that are neither a byte nor a space hold backslashes, up to
    // the step's end; past it they are written over.
    const std::uint64_t Before = ~(Own | Spaces);
    const __m128i Mapped =
        _mm_mask_blend_epi8(static_cast<__mmask16>(Separator), Bytes, _mm_set1_epi8('&'));
    __m512i R = _mm512_maskz_expand_epi8(Own, _mm512_castsi128_si512(Mapped));
    R = _mm512_mask_mov_epi8(R, Spaces, _mm512_set1_epi8(' '));
    R = _mm512_mask_mov_epi8(R, Before, _mm512_set1_epi8('\\'));
    // A full 64-byte store, which is why Out needs 64 bytes of room past what it writes.
    _mm512_storeu_si512(Out, R);
    return Out + __builtin_popcount(Valid) + __builtin_popcount(Backslash) +
           2 * __builtin_popcount(Separator);
}

QUORVEL_EXPAND_TARGET char* ExpandCopyWide(const TExpandTable& Table, const char*& From,
                                           const char* End, char* Out, std::size_t& Tabs) {
    const __m512i Low = _mm512_loadu_si512(Table.Class);
    const __m512i High = _mm512_loadu_si512(Table.Class + 64);
    const char* P = From;
    std::size_t Separators = 0;
    while (static_cast<std::size_t>(End - P) >= ExpandLookahead) {
        const __m512i V = _mm512_loadu_si512(P);
        // The permute indexes the 128 class bytes with each byte's low seven bits. Bytes with the
        // high bit set are masked out of every class through Outside.
        const __m512i Class = _mm512_permutex2var_epi8(Low, V, High);
        const std::uint64_t Outside = _mm512_movepi8_mask(V);
        const std::uint64_t Backslash =
            _mm512_cmpeq_epi8_mask(Class, _mm512_set1_epi8(ecBackslash)) & ~Outside;
        const std::uint64_t Separator =
            _mm512_cmpeq_epi8_mask(Class, _mm512_set1_epi8(ecSeparator)) & ~Outside;
        // One compare catches both ecLookup and ecStop, the two classes that end the run of bytes
        // the step expands.
        std::uint64_t Special =
            _mm512_cmpge_epu8_mask(Class, _mm512_set1_epi8(ecLookup)) & ~Outside;
        if (Table.HighStops)
            Special |= Outside;
        if (Table.Ligatures)
            Special |= LigatureBits(V, _mm512_loadu_si512(P + 1));
        const unsigned Until = Special != 0 ? static_cast<unsigned>(__builtin_ctzll(Special)) : 64;
        for (unsigned At = 0; At < Until; At += 16) {
            // For Until = 37 the steps take 16, 16 and then 5 bytes.
            const unsigned Count = Until - At < 16 ? Until - At : 16;
            const std::uint32_t Valid = (std::uint32_t{1} << Count) - 1;
            const auto Bits = [At, Valid](std::uint64_t M) {
                return static_cast<std::uint32_t>(M >> At) & Valid;
            };
            Out = ExpandStep(P + At, Valid, Bits(Backslash), Bits(Separator), Out);
            Separators += static_cast<std::size_t>(__builtin_popcount(Bits(Separator)));
        }
        P += Until;
        if (Until == 64)
            continue;
        const auto C = static_cast<unsigned char>(*P);
        // A stop byte ends the loop with P left on it for the caller.
        if (ClassOf(Table, P) != ecLookup)
            break;
        // Sixteen bytes are always copied, but Out moves on only by the escape's Length.
        std::memcpy(Out, Table.Short[C], 16);
        Out += Table.Length[C];
        ++P;
    }
    From = P;
    Tabs += Separators;
    return Out;
}
#endif

} // namespace

bool HasExpandKernel() {
#if defined(__x86_64__)
    // The CPU is checked once, on the first call, and the result is kept.
    static const bool Has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
        __builtin_cpu_supports("popcnt");
    return Has;
#else
    return false;
#endif
}

char* ExpandCopy(const TExpandTable& Table, const char*& P, const char* End, char* Out,
                 std::size_t& Tabs) {
#if defined(__x86_64__)
    if (HasExpandKernel())
        return ExpandCopyWide(Table, P, End, Out, Tabs);
#endif
    return ExpandCopyReference(Table, P, End, Out, Tabs);
}

char* ExpandCopyReference(const TExpandTable& Table, const char*& P, const char* End, char* Out,
                          std::size_t& Tabs) {
    // Steps of 64 bytes as the kernel's, a new one after each looked-up byte.
    while (static_cast<std::size_t>(End - P) >= ExpandLookahead) {
        for (const char* const Step = P + 64; P != Step; ++P) {
            const auto C = static_cast<unsigned char>(*P);
            const TExpandClass Class = ClassOf(Table, P);
            // Returns with P on the stop byte, unconsumed.
            if (Class == ecStop)
                return Out;
            if (Class == ecLookup) {
                std::memcpy(Out, Table.Short[C], Table.Length[C]);
                Out += Table.Length[C];
                // The loop's own increment is skipped by break, so P is advanced here. The next
                // step then begins at the following byte, as in the kernel.
                ++P;
                break;
            }
            // No else here, because a backslash byte then falls through to the copy of itself
            // below.
            if (Class == ecBackslash)
                *Out++ = '\\';
            if (Class == ecSeparator) {
                std::memcpy(Out, " & ", 3);
                Out += 3;
                ++Tabs;
            } else {
                *Out++ = *P;
            }
        }
    }
    return Out;
}

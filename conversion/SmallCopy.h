// Copies of a few bytes, which the grid and the writers make for every
// cell: inline loads and stores of fixed size, where memcpy's call and its
// choice of a loop for the length cost more than the copy (perf, the HTML
// filter on bench/html_bench.sh's tables).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Bytes from one to two words: the first word and the last, which overlap
// where Bytes is less than two.
template <typename TWord>
inline void CopyEnds(unsigned char* Out, const unsigned char* In, std::size_t Bytes) {
    TWord Head, Tail;
    std::memcpy(&Head, In, sizeof Head);
    std::memcpy(&Tail, In + Bytes - sizeof Tail, sizeof Tail);
    std::memcpy(Out, &Head, sizeof Head);
    std::memcpy(Out + Bytes - sizeof Tail, &Tail, sizeof Tail);
}

// As memcpy(To, From, Bytes), the ranges apart.
inline void CopyBytes(void* To, const void* From, std::size_t Bytes) {
    auto* const Out = static_cast<unsigned char*>(To);
    const auto* const In = static_cast<const unsigned char*>(From);
    if (Bytes > 16) {
        std::memcpy(Out, In, Bytes);
    } else if (Bytes >= 8) {
        CopyEnds<std::uint64_t>(Out, In, Bytes);
    } else if (Bytes >= 4) {
        CopyEnds<std::uint32_t>(Out, In, Bytes);
    } else if (Bytes > 0) {
        // One, two or three: the first, the middle and the last byte.
        const unsigned char First = In[0], Middle = In[Bytes / 2], Last = In[Bytes - 1];
        Out[0] = First;
        Out[Bytes / 2] = Middle;
        Out[Bytes - 1] = Last;
    }
}

// Copies of a few bytes, which the grid and the writers make for every
// cell: inline loads and stores of fixed size, where memcpy's call and its
// choice of a loop for the length cost more than the copy (perf, the HTML
// filter on bench/html_bench.sh's tables).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// As memcpy(To, From, Bytes), the ranges apart.
inline void CopyBytes(void* To, const void* From, std::size_t Bytes) {
    auto* const Out = static_cast<unsigned char*>(To);
    const auto* const In = static_cast<const unsigned char*>(From);
    if (Bytes > 16) {
        std::memcpy(Out, In, Bytes);
    } else if (Bytes >= 8) {
        // Two words that overlap where Bytes is less than 16.
        std::uint64_t Head, Tail;
        std::memcpy(&Head, In, 8);
        std::memcpy(&Tail, In + Bytes - 8, 8);
        std::memcpy(Out, &Head, 8);
        std::memcpy(Out + Bytes - 8, &Tail, 8);
    } else if (Bytes >= 4) {
        std::uint32_t Head, Tail;
        std::memcpy(&Head, In, 4);
        std::memcpy(&Tail, In + Bytes - 4, 4);
        std::memcpy(Out, &Head, 4);
        std::memcpy(Out + Bytes - 4, &Tail, 4);
    } else if (Bytes > 0) {
        // One, two or three: the first, the middle and the last byte.
        const unsigned char First = In[0], Middle = In[Bytes / 2], Last = In[Bytes - 1];
        Out[0] = First;
        Out[Bytes / 2] = Middle;
        Out[Bytes - 1] = Last;
    }
}

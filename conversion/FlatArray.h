// A growable array of plain values that grows in place: realloc moves a
// large block by remapping its pages (mremap), so that growing neither
// copies the values nor holds the old block and the new at once. The grid's
// cells, runs and text are the largest arrays the HTML reader builds; with
// std::vector, copying them on growth was a third of the filter's time and
// the two copies its peak memory (bench/html_bench.sh).
//
// A large array also has its pages made ready 64 KB ahead of its end, in
// one call for sixteen pages: where the first write to each fresh page
// faults on its own, a virtual machine spends 10 us a page on it, nearly
// twice as much (bench/html_bench.sh, the page faults under perf stat).
// From 512 KB on, an array lies in a block of its own, mapped on a 2 MB
// boundary and asked for huge pages: a 4 KB page made ready in bulk still
// cost 5.6 us on a virtual machine, 2.9 ms for 2 MB, and a huge page 0.2 ms,
// which saved a tenth of the filter's time on a table of 10 MB; moving at
// 512 KB rather than at 2 MB, though part of the last huge page may stay
// empty, took another 14 % off for 5 % more memory (bench/html_bench.sh).
// Such a block grows by moving its pages, as realloc moves a large block's.
#pragma once

#include "SmallCopy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

// Makes the pages of [Begin, Begin + Bytes) present and writable without
// writing them, where the system can; nothing where it cannot.
void PrefaultForWriting(void* Begin, std::size_t Bytes);

// Blocks of at least HugeBlock bytes, a multiple of it, on a boundary of it.
inline constexpr std::size_t HugeBlock = std::size_t(2) << 20;
// The size from which an array lies in such a block.
inline constexpr std::size_t HugeFrom = HugeBlock / 4;
// The size past which an array goes straight to HugeFrom: one that grows
// this far goes on, as a large table's arrays do, and the sizes between
// cost copies and two hundred faults on fresh pages for a table of 10 MB.
inline constexpr std::size_t JumpFrom = std::size_t(32) << 10;
// A block of Bytes for huge pages, where the system has them, holding the
// Used bytes of Old, which it frees: Old is a block of OldMapped bytes
// from here, or from malloc where OldMapped is 0. Null where no memory is
// left, and Old stays.
void* GrowHugeBlock(void* Old, std::size_t Used, std::size_t OldMapped, std::size_t Bytes);
void FreeHugeBlock(void* Block, std::size_t Bytes);

template <class T> class TFlatArray {
    static_assert(std::is_trivially_copyable_v<T>, "moved by realloc");

public:
    TFlatArray() = default;
    TFlatArray(const TFlatArray& Other) { Append(Other.Items, Other.Count); }
    TFlatArray(TFlatArray&& Other) noexcept { Swap(Other); }
    TFlatArray& operator=(TFlatArray Other) noexcept {
        Swap(Other);
        return *this;
    }
    ~TFlatArray() {
        if (Mapped)
            FreeHugeBlock(Items, Mapped);
        else
            std::free(Items);
    }

    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    T* data() { return Items; }
    const T* data() const { return Items; }
    T* begin() { return Items; }
    T* end() { return Items + Count; }
    const T* begin() const { return Items; }
    const T* end() const { return Items + Count; }
    T& operator[](std::size_t I) { return Items[I]; }
    const T& operator[](std::size_t I) const { return Items[I]; }
    const T& at(std::size_t I) const {
        if (I >= Count)
            throw std::out_of_range("TFlatArray::at");
        return Items[I];
    }
    T& back() { return Items[Count - 1]; }
    const T& back() const { return Items[Count - 1]; }

    void push_back(const T& Value) {
        if (Count == Ready) { // Ready never passes the capacity: one test for both
            if (Count == Capacity)
                Grow(Count + 1);
            Prefault(Count + 1);
        }
        std::memcpy(static_cast<void*>(Items + Count), &Value, sizeof(T));
        ++Count;
    }
    // A new last item, value-initialised, to be filled in place.
    T& emplace_back() {
        if (Count == Ready) {
            if (Count == Capacity)
                Grow(Count + 1);
            Prefault(Count + 1);
        }
        T* const Item = ::new (static_cast<void*>(Items + Count)) T();
        ++Count;
        return *Item;
    }
    void Append(const T* Values, std::size_t N) {
        if (N == 0)
            return;
        if (Ready - Count < N) {
            if (Capacity - Count < N)
                Grow(Count + N);
            Prefault(Count + N);
        }
        CopyBytes(static_cast<void*>(Items + Count), Values, N * sizeof(T));
        Count += N;
    }
    void pop_back() { --Count; }
    void clear() { Count = 0; }

private:
    void Grow(std::size_t Least) {
        std::size_t Wanted = std::max({Least, Capacity * 2, std::size_t(16)});
        if (Wanted > (SIZE_MAX - HugeBlock) / sizeof(T))
            throw std::bad_alloc();
        if (Wanted * sizeof(T) > JumpFrom && Wanted * sizeof(T) < HugeFrom)
            Wanted = HugeFrom / sizeof(T);
        if (Wanted * sizeof(T) >= HugeFrom) {
            const std::size_t Bytes = (Wanted * sizeof(T) + HugeBlock - 1) & ~(HugeBlock - 1);
            void* Moved =
                GrowHugeBlock(static_cast<void*>(Items), Count * sizeof(T), Mapped, Bytes);
            if (!Moved)
                throw std::bad_alloc();
            Items = static_cast<T*>(Moved);
            Mapped = Bytes;
            Capacity = Bytes / sizeof(T);
        } else {
            void* Moved = std::realloc(static_cast<void*>(Items), Wanted * sizeof(T));
            if (!Moved)
                throw std::bad_alloc();
            Items = static_cast<T*>(Moved);
            Capacity = Wanted;
        }
        Ready = Count; // what lies beyond may be fresh
    }
    // Items up to Least, and a run of them beyond, are to be written.
    void Prefault(std::size_t Least) {
        constexpr std::size_t Ahead = std::max<std::size_t>((std::size_t(64) << 10) / sizeof(T), 1);
        const std::size_t To = std::min(Capacity, std::max(Least, Ready + Ahead));
        // A small block lies on few pages, which a call would cost more than.
        if (Capacity >= 4 * Ahead)
            PrefaultForWriting(Items + Ready, (To - Ready) * sizeof(T));
        Ready = To;
    }
    void Swap(TFlatArray& Other) noexcept {
        std::swap(Items, Other.Items);
        std::swap(Count, Other.Count);
        std::swap(Capacity, Other.Capacity);
        std::swap(Ready, Other.Ready);
        std::swap(Mapped, Other.Mapped);
    }

    T* Items = nullptr;
    std::size_t Count = 0, Capacity = 0;
    std::size_t Ready = 0;  // items whose pages are written or made ready
    std::size_t Mapped = 0; // the bytes of a block of its own; 0 for malloc's
};

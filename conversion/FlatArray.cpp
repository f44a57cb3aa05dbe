#include "FlatArray.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if __has_include(<sys/mman.h>) && __has_include(<unistd.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

void PrefaultForWriting(void* Begin, std::size_t Bytes) {
#if defined(MADV_POPULATE_WRITE)
    // Off once the kernel refuses it: older than Linux 5.14.
    static std::atomic<bool> Refused{false};
    static const auto Page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (Bytes == 0 || Refused.load(std::memory_order_relaxed))
        return;
    // The pages that hold the range, which are the block's own or the
    // heap's, mapped either way.
    const auto From = reinterpret_cast<std::uintptr_t>(Begin) & ~(Page - 1);
    const auto To = (reinterpret_cast<std::uintptr_t>(Begin) + Bytes + Page - 1) & ~(Page - 1);
    if (madvise(reinterpret_cast<void*>(From), To - From, MADV_POPULATE_WRITE) != 0 &&
        errno == EINVAL)
        Refused.store(true, std::memory_order_relaxed);
#else
    (void)Begin;
    (void)Bytes;
#endif
}

#if __has_include(<sys/mman.h>) && __has_include(<unistd.h>)
void* GrowHugeBlock(void* Old, std::size_t Used, std::size_t OldMapped, std::size_t Bytes) {
    // Mapped with room to spare, then cut to the boundary.
    void* Raw = mmap(nullptr, Bytes + HugeBlock, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Raw == MAP_FAILED)
        return nullptr;
    const auto RawBegin = reinterpret_cast<std::uintptr_t>(Raw);
    const std::uintptr_t Begin = (RawBegin + HugeBlock - 1) & ~(HugeBlock - 1);
    const std::uintptr_t End = Begin + Bytes, RawEnd = RawBegin + Bytes + HugeBlock;
    if (Begin > RawBegin)
        munmap(Raw, Begin - RawBegin);
    if (RawEnd > End)
        munmap(reinterpret_cast<void*>(End), RawEnd - End);
    void* const Block = reinterpret_cast<void*>(Begin);
#if defined(MADV_HUGEPAGE)
    madvise(Block, Bytes, MADV_HUGEPAGE);
#endif
    if (OldMapped == 0) {
        if (Used > 0)
            std::memcpy(Block, Old, Used);
        std::free(Old);
        return Block;
    }
#if defined(MREMAP_FIXED)
    // The old pages move to the new block's start, huge ones whole: both
    // lie on the boundary.
    if (mremap(Old, OldMapped, OldMapped, MREMAP_MAYMOVE | MREMAP_FIXED, Block) != MAP_FAILED)
        return Block;
#endif
    std::memcpy(Block, Old, Used);
    munmap(Old, OldMapped);
    return Block;
}

void FreeHugeBlock(void* Block, std::size_t Bytes) {
    munmap(Block, Bytes);
}
#else
void* GrowHugeBlock(void* Old, std::size_t Used, std::size_t OldMapped, std::size_t Bytes) {
    (void)OldMapped;
    void* Block = std::realloc(Old, Bytes);
    (void)Used;
    return Block;
}

void FreeHugeBlock(void* Block, std::size_t) {
    std::free(Block);
}
#endif

#include "FlatArray.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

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

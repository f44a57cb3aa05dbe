// A conversion that another thread may call off. The converters poll the
// flag once a row, a tag or a block of input: a relaxed load, cheap enough
// to stay on. A set flag ends the conversion by throwing TCancelled, so
// that no half-written table leaves it.
#pragma once

#include <atomic>

class TCancelFlag {
public:
    void Cancel() { Flag.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return Flag.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> Flag{false};
};

struct TCancelled {};

// Null: a conversion that nobody calls off.
inline void CheckCancel(const TCancelFlag* Flag) {
    if (Flag && Flag->Cancelled())
        throw TCancelled();
}

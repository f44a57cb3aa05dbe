#include "LineBuffer.h"

#include <algorithm>
#include <new>

// realloc, since a long row's buffer is then moved by remapping its pages
// rather than copied, and the old and the new never take memory at once.
void TLineBuffer::Grow(std::size_t Extra) {
    const std::size_t NewCapacity = std::max(Size + Extra, 2 * Capacity);
    char* Bigger = static_cast<char*>(std::realloc(Data.get(), NewCapacity));
    if (!Bigger)
        throw std::bad_alloc();
    (void)Data.release();
    Data.reset(Bigger);
    Capacity = NewCapacity;
}

#include "LineBuffer.h"

#include <algorithm>

void TLineBuffer::Grow(std::size_t Extra) {
    const std::size_t NewCapacity = std::max(Size + Extra, 2 * Capacity);
    std::unique_ptr<char[]> Bigger(new char[NewCapacity]);
    if (Size > 0)
        std::memcpy(Bigger.get(), Data.get(), Size);
    Data = std::move(Bigger);
    Capacity = NewCapacity;
}

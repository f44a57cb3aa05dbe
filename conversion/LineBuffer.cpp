#include "LineBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

char* TLineBuffer::Reserve(std::size_t Extra) {
    if (Capacity - Size < Extra) {
        const std::size_t NewCapacity = std::max(Size + Extra, 2 * Capacity);
        std::unique_ptr<char[]> Bigger(new char[NewCapacity]);
        if (Size > 0)
            std::memcpy(Bigger.get(), Data.get(), Size);
        Data = std::move(Bigger);
        Capacity = NewCapacity;
    }
    return Data.get() + Size;
}

void TLineBuffer::Append(std::string_view Text) {
    char* Out = Reserve(Text.size());
    if (!Text.empty())
        std::memcpy(Out, Text.data(), Text.size());
    Size += Text.size();
}

void TLineBuffer::Assign(std::string_view Text) {
    Size = 0;
    Append(Text);
}

void TLineBuffer::Swap(TLineBuffer& Other) noexcept {
    std::swap(Data, Other.Data);
    std::swap(Size, Other.Size);
    std::swap(Capacity, Other.Capacity);
}

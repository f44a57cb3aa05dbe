// A growable byte buffer that, unlike std::string, does not fill what it
// reserves: writers reserve room for a whole stretch of input at a time and
// then write through a raw pointer.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

class TLineBuffer {
public:
    // Room for Extra more bytes past the end; the pointer is the end.
    char* Reserve(std::size_t Extra);
    void SetEnd(const char* End) { Size = static_cast<std::size_t>(End - Data.get()); }
    void Append(std::string_view Text);
    void Assign(std::string_view Text);
    std::size_t Length() const { return Size; }
    std::string_view View() const { return {Data.get(), Size}; }
    void Swap(TLineBuffer& Other) noexcept;

private:
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
    std::size_t Capacity = 0;
};

// A growable byte buffer that, unlike std::string, does not fill what it
// reserves: writers reserve room for a whole stretch of input at a time and
// then write through a raw pointer. Inline, as the writers call it a few
// times for every row.
#pragma once

#include "SmallCopy.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

class TLineBuffer {
public:
    // Room for Extra more bytes past the end; the pointer is the end.
    char* Reserve(std::size_t Extra) {
        if (Capacity - Size < Extra)
            Grow(Extra);
        return Data.get() + Size;
    }
    void SetEnd(const char* End) { Size = static_cast<std::size_t>(End - Data.get()); }
    void Append(std::string_view Text) {
        char* Out = Reserve(Text.size());
        CopyBytes(Out, Text.data(), Text.size());
        Size += Text.size();
    }
    void Assign(std::string_view Text) {
        Size = 0;
        Append(Text);
    }
    std::size_t Length() const { return Size; }
    std::string_view View() const { return {Data.get(), Size}; }
    char* Begin() { return Data.get(); }
    void Swap(TLineBuffer& Other) noexcept {
        std::swap(Data, Other.Data);
        std::swap(Size, Other.Size);
        std::swap(Capacity, Other.Capacity);
    }

private:
    void Grow(std::size_t Extra);

    struct TFree {
        void operator()(char* P) const noexcept { std::free(P); }
    };
    std::unique_ptr<char, TFree> Data;
    std::size_t Size = 0;
    std::size_t Capacity = 0;
};

#include "Streams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

TOutput::TOutput(int Fd, std::string_view LineEnd)
    : Fd(Fd), LineEnd(LineEnd), Buffer(new char[BlockSize]) {}

void TOutput::Add(std::string_view Line) {
    if (Used + Line.size() + LineEnd.size() > BlockSize) {
        Flush();
        if (Line.size() + LineEnd.size() > BlockSize) {
            WriteOut(Line.data(), Line.size());
            WriteOut(LineEnd.data(), LineEnd.size());
            return;
        }
    }
    std::memcpy(Buffer.get() + Used, Line.data(), Line.size());
    Used += Line.size();
    std::memcpy(Buffer.get() + Used, LineEnd.data(), LineEnd.size());
    Used += LineEnd.size();
}

void TOutput::Flush() {
    WriteOut(Buffer.get(), Used);
    Used = 0;
}

void TOutput::WriteOut(const char* Data, std::size_t Size) const {
    while (Size > 0) {
        const ssize_t N = ::write(Fd, Data, Size);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            throw TFailure(std::string("write error on standard output: ") +
                           std::strerror(N < 0 ? errno : EIO));
        Data += N;
        Size -= static_cast<std::size_t>(N);
    }
}

TInput::TInput(const std::string& Name) : Fd(STDIN_FILENO), Owned(Name != "-") {
    DisplayName = Owned ? "'" + Name + "'" : std::string("standard input");
    if (Owned) {
        Fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
        if (Fd < 0)
            throw TFailure("cannot open " + DisplayName + ": " + std::strerror(errno));
    }
}

TInput::~TInput() {
    if (Mapped)
        ::munmap(Mapped, MappedSize);
    if (Owned)
        ::close(Fd);
}

std::string_view TInput::Read() {
    Block.resize(BlockSize);
    for (;;) {
        const ssize_t N = ::read(Fd, Block.data(), Block.size());
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            throw TFailure("cannot read " + DisplayName + ": " + std::strerror(errno));
        return {Block.data(), static_cast<std::size_t>(N)};
    }
}

std::string_view TInput::Whole() {
    struct stat Info;
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size > 0) {
        const auto Size = static_cast<std::size_t>(Info.st_size);
        void* Data = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, Fd, 0);
        if (Data != MAP_FAILED) {
            Mapped = Data;
            MappedSize = Size;
            return {static_cast<const char*>(Data), Size};
        }
    }
    for (std::string_view Piece = Read(); !Piece.empty(); Piece = Read())
        Collected.append(Piece);
    return Collected;
}

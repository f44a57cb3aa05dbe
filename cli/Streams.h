// The filter's input and output: standard output written in large blocks,
// an input file mapped whole or read in blocks. A failure is a TFailure with
// the one-line message that the filter prints.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class TFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t BlockSize = 128 * 1024;

// Collects output lines, each followed by LineEnd, and writes them to a
// file descriptor in large blocks.
class TOutput {
public:
    TOutput(int Fd, std::string_view LineEnd);
    void Add(std::string_view Line);
    void Flush();

private:
    void WriteOut(const char* Data, std::size_t Size) const;

    int Fd;
    std::string_view LineEnd;
    std::unique_ptr<char[]> Buffer;
    std::size_t Used = 0;
};

// The filter's input: a file by name, or standard input for "-".
class TInput {
public:
    explicit TInput(const std::string& Name);
    ~TInput();
    TInput(const TInput&) = delete;
    TInput& operator=(const TInput&) = delete;

    // "standard input" or the file's name in quotes, for messages.
    const std::string& Name() const { return DisplayName; }
    // The next block, empty at the end.
    std::string_view Read();
    // The whole input: a regular file mapped, anything else read into memory.
    std::string_view Whole();

private:
    int Fd;
    bool Owned;
    std::string DisplayName;
    std::string Block;
    std::string Collected;
    void* Mapped = nullptr;
    std::size_t MappedSize = 0;
};

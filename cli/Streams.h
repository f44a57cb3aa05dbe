// The filter's input and output: standard output or an output file written
// in large blocks; the input mapped whole for HTML, or for text and CSV read
// twice with flat memory, once to measure the table and once to write it. A
// failure is a TFailure with the one-line message that the filter prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

class TFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t BlockSize = 128 * 1024;
// The text is read in blocks of this size, small enough that the writer
// finds each still in the cache where the reading left it; the writer's
// blocks end at the last row break in each.
inline constexpr std::size_t TextBlockSize = 128 * 1024;

// Standard output was a pipe whose reader has gone: the filter ends as a
// filter killed by the pipe's signal, quietly.
class TBrokenPipe : public std::exception {};

// Collects output lines, each followed by LineEnd, and writes them to a
// file descriptor in large blocks. What, for messages: "standard output"
// or a file's name in quotes.
class TOutput {
public:
    TOutput(int Fd, std::string_view LineEnd, std::string What = "standard output");
    void Add(std::string_view Line);
    // Lines each already followed by LineEnd; at least DirectBytes of them
    // are written at once, uncopied, where the output is no regular file.
    void AddLines(std::string_view Lines);
    static constexpr std::size_t DirectBytes = BlockSize / 4;
    void Flush();
    std::string_view LineEnd() const { return Ending; }

private:
    void WriteOut(const char* Data, std::size_t Size) const;

    int Fd;
    std::string_view Ending; // LF or CR LF
    char EndBytes[2] = {};   // Ending's bytes
    std::string What;
    std::unique_ptr<char[]> Buffer;
    std::size_t Used = 0;
    bool Uncopied = false; // long runs of lines: see AddLines
};

// An output file that appears whole or not at all: written as an unnamed
// file in FILE's folder, which Keep gives FILE's name, in place of what
// was there, once the whole conversion has succeeded. Without Keep, as
// after any failure, FILE stays as it was.
class TOutputFile {
public:
    explicit TOutputFile(std::string Name);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    int Descriptor() const { return Fd; }
    const std::string& Name() const { return DisplayName; }
    void Keep();

private:
    std::string Path, DisplayName;
    std::string Temporary; // a named one, where the folder takes no unnamed file
    int Fd = -1;
};

// A regular file's bytes, whole: read into a block of huge pages where the
// system offers them, otherwise mapped. Mapped pages cost a fault each on
// first touch on a virtual machine that shadows its page tables, 9 ms for
// 10 MB; the read, five huge pages and a copy, 2 ms (bench/html_bench.sh).
class TFileBytes {
public:
    TFileBytes() = default;
    // Up to Size bytes of Fd from its start; empty where neither way
    // works. Throws TFailure, naming What, where reading fails.
    TFileBytes(int Fd, std::size_t Size, const std::string& What);
    ~TFileBytes();
    TFileBytes(TFileBytes&& Other) noexcept;
    TFileBytes& operator=(TFileBytes&& Other) noexcept;

    std::string_view View() const { return {Data, Size}; }
    // Gives back the memory wholly before Before, which nothing reads
    // again, so that the file and what is built from it are not held
    // whole at once.
    void Release(const char* Before);

private:
    void Swap(TFileBytes& Other) noexcept;

    char* Data = nullptr;
    std::size_t Size = 0;
    std::size_t Block = 0;    // the huge block's bytes; 0 for a mapping
    std::size_t Released = 0; // bytes from Data, whole pages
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
    int Descriptor() const { return Fd; }
    // The bytes left to read where the input is a regular file, else 0.
    std::uint64_t KnownSize() const;
    // The next block, empty at the end.
    std::string_view Read();
    // The whole input: a regular file mapped, anything else read into memory.
    std::string_view Whole();
    // Where Whole's bytes before Before will not be read again; their
    // memory is given back where it can be.
    void Release(const char* Before) { Bytes.Release(Before); }

private:
    int Fd;
    bool Owned;
    std::string DisplayName;
    std::string Block;
    std::string Collected;
    TFileBytes Bytes;
};

using TBlockSink = std::function<void(std::string_view Block)>;

// The input's text for the two readings, in UTF-8 without a byte order
// mark. A regular file in UTF-8 is read twice. Anything else (a pipe, a
// terminal) and text in UTF-16 is spooled, decoded to UTF-8 on the way,
// into an unnamed temporary file in $TMPDIR or /tmp, which is then read
// again. Both readings go through one buffer of a block or of the longest
// row, so that memory stays flat whatever the input's size; reading beats
// mapping here, since a mapping pays a fault for every page it touches.
class TTextInput {
public:
    // The first reading, in blocks split anywhere, into Measure; or, where
    // MayDefer and the input is a regular file in UTF-8, by the caller, from
    // the pieces that ReadPiece gives (Deferred).
    TTextInput(TInput& Input, const TBlockSink& Measure, bool MayDefer = false);
    ~TTextInput();
    TTextInput(const TTextInput&) = delete;
    TTextInput& operator=(const TTextInput&) = delete;

    // The second reading: the text in blocks that end at a row's break or
    // at the text's end; or its bytes From to To, where To is a row's
    // start. Once over the text.
    void Replay(const TBlockSink& Feed) { Replay(Feed, 0, Length()); }
    void Replay(const TBlockSink& Feed, std::uint64_t From, std::uint64_t To);
    // Or in pieces, from any thread: up to Size bytes from the text's byte
    // From into Out, fewer only at the end of the file, which may have
    // shrunk.
    std::size_t ReadPiece(std::uint64_t From, char* Out, std::size_t Size) const;
    std::uint64_t Length() const { return static_cast<std::uint64_t>(End - Begin); }
    // The first reading is the caller's.
    bool Deferred() const { return IsDeferred; }

private:
    int Fd = -1;
    bool OwnsFd = false; // the spool's
    bool IsDeferred = false;
    off_t Begin = 0, End = 0;
    std::string What;
};

#include "Streams.h"

#include "conversion/TextDecoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::string SystemError(int Error = errno) {
    return std::strerror(Error);
}

std::uintptr_t PageDown(const char* P) {
    static const auto Page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return reinterpret_cast<std::uintptr_t>(P) / Page * Page;
}

// Just past the first CR or LF from P on; End where there is none. Looked
// for a window at a time, so that a text with CR line ends only is not
// searched to its end for an LF at every block.
const char* AfterBreak(const char* P, const char* End) {
    constexpr std::size_t Window = 64 * 1024;
    while (P != End) {
        const std::size_t N = std::min<std::size_t>(Window, static_cast<std::size_t>(End - P));
        const auto* Lf = static_cast<const char*>(std::memchr(P, '\n', N));
        const auto* Cr = static_cast<const char*>(
            std::memchr(P, '\r', Lf ? static_cast<std::size_t>(Lf - P) : N));
        if (Cr)
            return Cr + 1;
        if (Lf)
            return Lf + 1;
        P += N;
    }
    return End;
}

// The text written into an unnamed temporary file as it arrives, in UTF-8,
// and measured on the way.
class TSpool {
public:
    TSpool(std::string What, TTextEncoding Encoding)
        : What(std::move(What)), Decoding(Encoding != teUtf8), Decoder(Encoding) {}
    ~TSpool() {
        if (Fd >= 0)
            ::close(Fd);
    }
    TSpool(const TSpool&) = delete;
    TSpool& operator=(const TSpool&) = delete;

    // The next bytes of the input, in its own form, split anywhere.
    void Add(std::string_view Bytes) {
        if (!Decoding)
            return Put(Bytes);
        Decoded.clear();
        Decoder.Feed(Bytes, Decoded);
        Put(Decoded);
    }

    // The whole text, mapped; the temporary file goes with the mapping.
    TMapping Finish(TTextSize& Size) {
        if (Decoding) {
            Decoded.clear();
            Decoder.Finish(Decoded);
            Put(Decoded);
        }
        Size = Measure.Size();
        if (Written == 0)
            return {};
        TMapping Mapped(Fd, Written);
        if (Mapped.View().empty())
            throw TFailure("cannot map the spool of " + What + ": " + SystemError());
        return Mapped;
    }

private:
    void Put(std::string_view Text) {
        if (Text.empty())
            return;
        if (Fd < 0)
            Open();
        Measure.Feed(Text);
        while (!Text.empty()) {
            const ssize_t N = ::write(Fd, Text.data(), Text.size());
            if (N < 0 && errno == EINTR)
                continue;
            if (N <= 0)
                throw TFailure("cannot spool " + What + ": " + SystemError(N < 0 ? errno : ENOSPC));
            Text.remove_prefix(static_cast<std::size_t>(N));
            Written += static_cast<std::size_t>(N);
        }
    }

    void Open() {
        const char* Given = std::getenv("TMPDIR");
        const std::string Dir = Given && *Given ? Given : "/tmp";
        Fd = ::open(Dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // File systems and kernels without unnamed files refuse them so.
        if (Fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            std::string Name = Dir + "/quorvel-spool-XXXXXX";
            Fd = ::mkostemp(Name.data(), O_CLOEXEC);
            if (Fd >= 0)
                ::unlink(Name.c_str());
        }
        if (Fd < 0)
            throw TFailure("cannot spool " + What + " in '" + Dir + "': " + SystemError());
    }

    std::string What;
    bool Decoding;
    TUtf16Decoder Decoder;
    std::string Decoded;
    TTextMeasure Measure;
    int Fd = -1;
    std::size_t Written = 0;
};

} // namespace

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

TMapping::TMapping(int Fd, std::size_t Size) {
    void* Start = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
    if (Start == MAP_FAILED)
        return;
    Data = static_cast<char*>(Start);
    this->Size = Size;
    ::madvise(Data, Size, MADV_SEQUENTIAL);
}

TMapping::~TMapping() {
    if (Data)
        ::munmap(Data, Size);
}

TMapping::TMapping(TMapping&& Other) noexcept
    : Data(std::exchange(Other.Data, nullptr)), Size(std::exchange(Other.Size, 0)) {}

TMapping& TMapping::operator=(TMapping&& Other) noexcept {
    std::swap(Data, Other.Data);
    std::swap(Size, Other.Size);
    return *this;
}

void TMapping::GiveBack(std::string_view Read) {
    const std::uintptr_t From = PageDown(Read.data());
    const std::uintptr_t To = PageDown(Read.data() + Read.size());
    if (To > From)
        ::madvise(reinterpret_cast<void*>(From), To - From, MADV_DONTNEED);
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
        Mapped = TMapping(Fd, static_cast<std::size_t>(Info.st_size));
        if (!Mapped.View().empty())
            return Mapped.View();
    }
    for (std::string_view Piece = Read(); !Piece.empty(); Piece = Read())
        Collected.append(Piece);
    return Collected;
}

TTextInput::TTextInput(TInput& Input) {
    const int Fd = Input.Descriptor();
    struct stat Info;
    const off_t At = ::lseek(Fd, 0, SEEK_CUR); // standard input may be a file partly read
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && At >= 0 && Info.st_size > At) {
        TMapping File(Fd, static_cast<std::size_t>(Info.st_size));
        if (!File.View().empty()) {
            ::lseek(Fd, 0, SEEK_END); // left as a reader to the end leaves it
            std::string_view Rest = File.View().substr(static_cast<std::size_t>(At));
            const TTextForm Form = DetectTextForm(Rest.substr(0, DetectBytes));
            Rest.remove_prefix(Form.MarkSize);
            const auto EachBlock = [&](auto&& Take) {
                for (std::size_t I = 0; I < Rest.size(); I += TextBlockSize) {
                    const std::string_view Block = Rest.substr(I, TextBlockSize);
                    Take(Block);
                    File.GiveBack(Block);
                }
            };
            if (Form.Encoding == teUtf8) {
                TTextMeasure Measure;
                EachBlock([&Measure](std::string_view Block) { Measure.Feed(Block); });
                Measured = Measure.Size();
                Text = Rest;
                Mapped = std::move(File);
            } else {
                TSpool Spool(Input.Name(), Form.Encoding);
                EachBlock([&Spool](std::string_view Block) { Spool.Add(Block); });
                Mapped = Spool.Finish(Measured);
                Text = Mapped.View();
            }
            return;
        }
    }

    // Enough of a pipe's first bytes to tell UTF-16 from UTF-8, however
    // few it hands over at a time.
    std::string Head;
    bool Ended = false;
    while (!Ended && Head.size() < DetectBytes) {
        const std::string_view Block = Input.Read();
        Head.append(Block);
        Ended = Block.empty();
    }
    const TTextForm Form = DetectTextForm(Head);
    TSpool Spool(Input.Name(), Form.Encoding);
    Spool.Add(std::string_view(Head).substr(Form.MarkSize));
    if (!Ended)
        for (std::string_view Block = Input.Read(); !Block.empty(); Block = Input.Read())
            Spool.Add(Block);
    Mapped = Spool.Finish(Measured);
    Text = Mapped.View();
}

void TTextInput::Replay(const std::function<void(std::string_view Block)>& Feed) {
    const char* P = Text.data();
    const char* const End = P + Text.size();
    while (P != End) {
        const char* Stop = static_cast<std::size_t>(End - P) > TextBlockSize
                               ? AfterBreak(P + TextBlockSize - 1, End)
                               : End;
        const std::string_view Block(P, static_cast<std::size_t>(Stop - P));
        Feed(Block);
        Mapped.GiveBack(Block);
        P = Stop;
    }
}

#include "Streams.h"

#include "conversion/FlatArray.h"
#include "conversion/TabularGenerator.h"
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

// The text written into an unnamed temporary file as it arrives, in UTF-8,
// and measured on the way.
class TSpool {
public:
    TSpool(std::string What, TTextEncoding Encoding, const TBlockSink& Measure)
        : What(std::move(What)), Decoding(Encoding != teUtf8), Decoder(Encoding), Measure(Measure) {
    }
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

    // Ends the text: the spool to read it again from (-1 for an empty
    // text), which the caller then owns, and its length.
    int Finish(off_t& Length) {
        if (Decoding) {
            Decoded.clear();
            Decoder.Finish(Decoded);
            Put(Decoded);
        }
        Length = static_cast<off_t>(Written);
        return std::exchange(Fd, -1);
    }

private:
    void Put(std::string_view Text) {
        if (Text.empty())
            return;
        if (Fd < 0)
            Open();
        Measure(Text);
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
    const TBlockSink& Measure;
    int Fd = -1;
    std::size_t Written = 0;
};

} // namespace

// Two bytes of room past the block, for the line end's fixed-size copy.
TOutput::TOutput(int Fd, std::string_view LineEnd, std::string What)
    : Fd(Fd), Ending(LineEnd), What(std::move(What)), Buffer(new char[BlockSize + 2]) {
    std::memcpy(EndBytes, LineEnd.data(), std::min(LineEnd.size(), sizeof EndBytes));
    struct stat Info;
    Uncopied = ::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode);
}

void TOutput::Add(std::string_view Line) {
    if (Used + Line.size() + Ending.size() > BlockSize) {
        Flush();
        if (Line.size() + Ending.size() > BlockSize) {
            WriteOut(Line.data(), Line.size());
            WriteOut(Ending.data(), Ending.size());
            return;
        }
    }
    std::memcpy(Buffer.get() + Used, Line.data(), Line.size());
    Used += Line.size();
    // A copy of known size, which the compiler makes one store, where the
    // line end's own size would cost a call for every line.
    std::memcpy(Buffer.get() + Used, EndBytes, sizeof EndBytes);
    Used += Ending.size();
}

void TOutput::AddLines(std::string_view Lines) {
    // A segment's lines go out from the worker's buffer as they are: a copy
    // here would pull them into this thread's cache, and the worker would
    // then take them back before it writes the next segment. Not into a
    // file, whose write fills its cache's pages as it copies and so holds
    // the worker's buffer longer than a copy would.
    if ((!Uncopied || Lines.size() < DirectBytes) && Used + Lines.size() <= BlockSize) {
        std::memcpy(Buffer.get() + Used, Lines.data(), Lines.size());
        Used += Lines.size();
        return;
    }
    Flush();
    WriteOut(Lines.data(), Lines.size());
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
        if (N < 0 && errno == EPIPE)
            throw TBrokenPipe();
        if (N <= 0)
            throw TFailure("write error on " + What + ": " + std::strerror(N < 0 ? errno : EIO));
        Data += N;
        Size -= static_cast<std::size_t>(N);
    }
}

TOutputFile::TOutputFile(std::string Name) : Path(std::move(Name)), DisplayName("'" + Path + "'") {
    const std::size_t Slash = Path.rfind('/');
    const std::string Dir = Slash == std::string::npos ? "."
                            : Slash == 0               ? "/"
                                                       : Path.substr(0, Slash);
    Fd = ::open(Dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // File systems and kernels without unnamed files refuse them so.
    if (Fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        Temporary = Dir + "/.quorvel-convert-XXXXXX";
        Fd = ::mkostemp(Temporary.data(), O_CLOEXEC);
        if (Fd < 0)
            Temporary.clear();
    }
    if (Fd < 0)
        throw TFailure("cannot create " + DisplayName + ": " + SystemError());
    // A file that is replaced keeps its permissions.
    struct stat Old;
    if (::stat(Path.c_str(), &Old) == 0 && S_ISREG(Old.st_mode))
        ::fchmod(Fd, Old.st_mode & 07777);
    else if (!Temporary.empty()) {
        const mode_t Mask = ::umask(0);
        ::umask(Mask);
        ::fchmod(Fd, 0666 & ~Mask);
    }
}

TOutputFile::~TOutputFile() {
    if (Fd >= 0)
        ::close(Fd);
    if (!Temporary.empty())
        ::unlink(Temporary.c_str());
}

void TOutputFile::Keep() {
    if (Temporary.empty()) {
        // The unnamed file gets a name of its own first, then FILE's in
        // one step, so that FILE is never missing or half written.
        const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
        const std::size_t Slash = Path.rfind('/');
        const std::string Prefix = Slash == std::string::npos ? "" : Path.substr(0, Slash + 1);
        for (unsigned Try = 0; Temporary.empty(); ++Try) {
            std::string Name = Prefix + ".quorvel-convert-" + std::to_string(::getpid()) + "-" +
                               std::to_string(Try);
            if (::linkat(AT_FDCWD, Self.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                Temporary = std::move(Name);
            else if (errno != EEXIST || Try > 100)
                throw TFailure("cannot keep " + DisplayName + ": " + SystemError());
        }
    }
    if (::close(std::exchange(Fd, -1)) != 0)
        throw TFailure("write error on " + DisplayName + ": " + SystemError());
    if (::rename(Temporary.c_str(), Path.c_str()) != 0)
        throw TFailure("cannot replace " + DisplayName + ": " + SystemError());
    Temporary.clear();
}

namespace {

// Up to Size bytes of Fd from At into Out; fewer only at the file's end.
std::size_t ReadAt(int Fd, char* Out, std::size_t Size, off_t At, const std::string& What) {
    std::size_t Done = 0;
    while (Done < Size) {
        const ssize_t N = ::pread(Fd, Out + Done, Size - Done, At + static_cast<off_t>(Done));
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            throw TFailure("cannot read " + What + ": " + SystemError());
        if (N == 0)
            break;
        Done += static_cast<std::size_t>(N);
    }
    return Done;
}

// Whether the system gives huge pages to a block that asks for them.
bool HugePagesOffered() {
    static const bool Offered = [] {
        char Line[128] = {};
        const int Setting =
            ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
        if (Setting < 0)
            return false;
        const ssize_t N = ::read(Setting, Line, sizeof Line - 1);
        ::close(Setting);
        const std::string_view Text(Line, N > 0 ? static_cast<std::size_t>(N) : 0);
        return Text.find("[always]") != Text.npos || Text.find("[madvise]") != Text.npos;
    }();
    return Offered;
}

} // namespace

TFileBytes::TFileBytes(int Fd, std::size_t Size, const std::string& What) {
    if (Size >= HugeFrom && HugePagesOffered()) {
        const std::size_t Bytes = (Size + HugeBlock - 1) & ~(HugeBlock - 1);
        if (void* Start = GrowHugeBlock(nullptr, 0, 0, Bytes)) {
            Data = static_cast<char*>(Start);
            Block = Bytes;
            PrefaultForWriting(Data, Size);
            // Fewer where the file has shrunk since its size was taken.
            this->Size = ReadAt(Fd, Data, Size, 0, What);
            return;
        }
    }
    // Its pages mapped in one call, where a fault for each run of them cost
    // 10 us on a virtual machine (the page faults under perf stat).
    void* Start = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, Fd, 0);
    if (Start == MAP_FAILED)
        return;
    Data = static_cast<char*>(Start);
    this->Size = Size;
    ::madvise(Data, Size, MADV_SEQUENTIAL);
}

void TFileBytes::Release(const char* Before) {
    const auto At = reinterpret_cast<std::uintptr_t>(Before);
    const auto Begin = reinterpret_cast<std::uintptr_t>(Data);
    if (!Data || At < Begin || At > Begin + Size)
        return; // not of these bytes: they were decoded into a copy
    // Whole huge pages, which a part would split.
    static const std::size_t Page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t Grain = Block ? HugeBlock : Page;
    const std::size_t To = (At - Begin) / Grain * Grain;
    if (To <= Released)
        return;
    // A mapping's pages are only unmapped: the page cache keeps the file.
    if (::madvise(Data + Released, To - Released, MADV_DONTNEED) == 0)
        Released = To;
}

TFileBytes::~TFileBytes() {
    if (Block)
        FreeHugeBlock(Data, Block);
    else if (Data)
        ::munmap(Data, Size);
}

TFileBytes::TFileBytes(TFileBytes&& Other) noexcept {
    Swap(Other);
}

TFileBytes& TFileBytes::operator=(TFileBytes&& Other) noexcept {
    Swap(Other);
    return *this;
}

void TFileBytes::Swap(TFileBytes& Other) noexcept {
    std::swap(Data, Other.Data);
    std::swap(Size, Other.Size);
    std::swap(Block, Other.Block);
    std::swap(Released, Other.Released);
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

std::uint64_t TInput::KnownSize() const {
    struct stat Info;
    const off_t At = ::lseek(Fd, 0, SEEK_CUR);
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode) || At < 0 || Info.st_size <= At)
        return 0;
    return static_cast<std::uint64_t>(Info.st_size - At);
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
        Bytes = TFileBytes(Fd, static_cast<std::size_t>(Info.st_size), DisplayName);
        if (!Bytes.View().empty())
            return Bytes.View();
    }
    for (std::string_view Piece = Read(); !Piece.empty(); Piece = Read())
        Collected.append(Piece);
    return Collected;
}

namespace {

// Bytes From to To of Fd in blocks of TextBlockSize.
template <typename F>
void EachBlock(int Fd, off_t From, off_t To, const std::string& What, F&& Take) {
    std::string Buffer(TextBlockSize, '\0');
    while (From < To) {
        const std::size_t Want =
            static_cast<std::size_t>(std::min<off_t>(To - From, static_cast<off_t>(TextBlockSize)));
        const std::size_t Got = ReadAt(Fd, Buffer.data(), Want, From, What);
        if (Got == 0)
            break; // the file has shrunk
        Take(std::string_view(Buffer.data(), Got));
        From += static_cast<off_t>(Got);
    }
}

} // namespace

TTextInput::TTextInput(TInput& Input, const TBlockSink& Measure, bool MayDefer)
    : What(Input.Name()) {
    const int InputFd = Input.Descriptor();
    // Standard input may be a file partly read: from where it stands.
    if (const std::uint64_t Rest = Input.KnownSize(); Rest > 0) {
        const off_t At = ::lseek(InputFd, 0, SEEK_CUR);
        const off_t Size = At + static_cast<off_t>(Rest);
        ::lseek(InputFd, 0, SEEK_END); // left as a reader to the end leaves it
        std::string Head(std::min<std::size_t>(DetectBytes, static_cast<std::size_t>(Size - At)),
                         '\0');
        Head.resize(ReadAt(InputFd, Head.data(), Head.size(), At, What));
        const TTextForm Form = DetectTextForm(Head);
        const off_t From = At + static_cast<off_t>(Form.MarkSize);
        if (Form.Encoding == teUtf8) {
            IsDeferred = MayDefer;
            if (!IsDeferred)
                EachBlock(InputFd, From, Size, What, Measure);
            Fd = InputFd;
            Begin = From;
            End = Size;
        } else {
            TSpool Spool(What, Form.Encoding, Measure);
            EachBlock(InputFd, From, Size, What,
                      [&Spool](std::string_view Block) { Spool.Add(Block); });
            Fd = Spool.Finish(End);
            OwnsFd = true;
        }
        return;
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
    TSpool Spool(What, Form.Encoding, Measure);
    Spool.Add(std::string_view(Head).substr(Form.MarkSize));
    if (!Ended)
        for (std::string_view Block = Input.Read(); !Block.empty(); Block = Input.Read())
            Spool.Add(Block);
    Fd = Spool.Finish(End);
    OwnsFd = true;
    What = "the spool of " + What;
}

TTextInput::~TTextInput() {
    if (OwnsFd && Fd >= 0)
        ::close(Fd);
}

std::size_t TTextInput::ReadPiece(std::uint64_t From, char* Out, std::size_t Size) const {
    if (Fd < 0)
        return 0;
    return ReadAt(Fd, Out, Size, Begin + static_cast<off_t>(From), What);
}

void TTextInput::Replay(const TBlockSink& Feed, std::uint64_t From, std::uint64_t To) {
    if (Fd < 0)
        return;
    const off_t Stop = Begin + static_cast<off_t>(To);
    // A block, and the row that the last one cut, kept at the buffer's start.
    std::string Buffer;
    std::size_t Kept = 0;
    for (off_t At = Begin + static_cast<off_t>(From);;) {
        const std::size_t Want =
            static_cast<std::size_t>(std::min<off_t>(Stop - At, static_cast<off_t>(TextBlockSize)));
        if (Buffer.size() < Kept + Want)
            Buffer.resize(std::max(Kept + Want, 2 * Buffer.size()));
        const std::size_t Got = Want == 0 ? 0 : ReadAt(Fd, Buffer.data() + Kept, Want, At, What);
        At += static_cast<off_t>(Got);
        const std::size_t Held = Kept + Got;
        if (Got == 0) {
            if (Held != 0)
                Feed(std::string_view(Buffer.data(), Held));
            return;
        }
        // Up to the last row break; the row after it waits for its end.
        std::size_t Cut = Held;
        while (Cut > Kept && Buffer[Cut - 1] != '\n' && Buffer[Cut - 1] != '\r')
            --Cut;
        if (Cut == Kept) {
            Kept = Held; // no break yet: the row goes on
            if (Kept > MaxRowBytes + TextBlockSize)
                throw TFailure("a line of " + What + " is longer than " +
                               std::to_string(MaxRowBytes >> 20) +
                               " MiB, the longest a row may be");
            continue;
        }
        Feed(std::string_view(Buffer.data(), Cut));
        std::memmove(Buffer.data(), Buffer.data() + Cut, Held - Cut);
        Kept = Held - Cut;
    }
}

#include "ProfileFile.h"

#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t ReadBlock = 16 * 1024;

bool IsBlank(char C) {
    return C == ' ' || C == '\t';
}

std::string_view Trim(std::string_view S) {
    while (!S.empty() && IsBlank(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && (IsBlank(S.back()) || S.back() == '\r'))
        S.remove_suffix(1);
    return S;
}

// One line of the file, without its terminator.
struct TLine {
    std::size_t Begin; // offset of its first byte
    std::size_t End;   // offset just past its last byte, before the LF
};

std::vector<TLine> LinesOf(std::string_view Text) {
    std::vector<TLine> Lines;
    std::size_t Begin = 0;
    while (Begin < Text.size()) {
        std::size_t End = Text.find('\n', Begin);
        if (End == std::string_view::npos)
            End = Text.size();
        Lines.push_back({Begin, End});
        Begin = End + 1;
    }
    return Lines;
}

std::optional<std::string_view> SectionNameOf(std::string_view Line) {
    Line = Trim(Line);
    if (Line.empty() || Line.front() != '[')
        return std::nullopt;
    const std::size_t Close = Line.find(']');
    if (Close == std::string_view::npos)
        return std::nullopt;
    return Trim(Line.substr(1, Close - 1));
}

// A key line: not a section, not a comment, and holding "=".
bool SplitKeyLine(std::string_view Line, std::string_view& Key, std::string_view& Value) {
    const std::string_view Trimmed = Trim(Line);
    if (Trimmed.empty() || Trimmed.front() == ';' || Trimmed.front() == '[')
        return false;
    const std::size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos)
        return false;
    Key = Trim(Line.substr(0, Equals));
    Value = Trim(Line.substr(Equals + 1));
    return true;
}

// Where a key stands in the text, or where it would be added.
struct TKeyPlace {
    bool SectionFound = false;
    std::optional<TLine> KeyLine;
    std::size_t InsertAt = 0; // just after the section's last non-empty line
};

TKeyPlace FindKey(std::string_view Text, std::string_view Section, std::string_view Key) {
    TKeyPlace Place;
    bool InSection = false;
    for (const TLine& Line : LinesOf(Text)) {
        const std::string_view Content = Text.substr(Line.Begin, Line.End - Line.Begin);
        if (const auto Name = SectionNameOf(Content)) {
            if (InSection)
                break;
            if (SameText(*Name, Section)) {
                InSection = Place.SectionFound = true;
                Place.InsertAt = std::min(Line.End + 1, Text.size());
            }
            continue;
        }
        if (!InSection)
            continue;
        std::string_view LineKey, Value;
        if (SplitKeyLine(Content, LineKey, Value) && SameText(LineKey, Key)) {
            Place.KeyLine = Line;
            return Place;
        }
        if (!Trim(Content).empty())
            Place.InsertAt = std::min(Line.End + 1, Text.size());
    }
    return Place;
}

bool ReadWholeFile(int Fd, std::string& Text) {
    Text.clear();
    char Block[ReadBlock];
    for (;;) {
        const ssize_t N = ::read(Fd, Block, sizeof Block);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return false;
        if (N == 0)
            return true;
        Text.append(Block, static_cast<std::size_t>(N));
    }
}

// Reads the file; a missing file is the empty text.
bool ReadFileText(const std::string& FileName, std::string& Text, bool& Exists) {
    Text.clear();
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    Exists = Fd >= 0;
    if (Fd < 0)
        return errno == ENOENT;
    const bool Ok = ReadWholeFile(Fd, Text);
    ::close(Fd);
    return Ok;
}

bool WriteAll(int Fd, std::string_view Text) {
    while (!Text.empty()) {
        const ssize_t N = ::write(Fd, Text.data(), Text.size());
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Text.remove_prefix(static_cast<std::size_t>(N));
    }
    return true;
}

bool HasLineBreak(std::string_view S) {
    return S.find_first_of("\r\n") != std::string_view::npos;
}

bool HasOuterBlank(std::string_view S) {
    return !S.empty() && (IsBlank(S.front()) || IsBlank(S.back()));
}

bool RoundTrips(std::string_view Section, std::string_view Key, std::string_view Value) {
    if (Section.find(']') != std::string_view::npos || HasLineBreak(Section) ||
        HasOuterBlank(Section))
        return false;
    if (Key.empty() || Key.find('=') != std::string_view::npos || HasLineBreak(Key) ||
        HasOuterBlank(Key) || Key.front() == ';' || Key.front() == '[')
        return false;
    return !HasLineBreak(Value) && !HasOuterBlank(Value) && Value.size() <= MaxProfileValue;
}

std::string DirectoryOf(const std::string& FileName) {
    const std::size_t Slash = FileName.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : FileName.substr(0, Slash);
}

std::string LineBreakOf(std::string_view Text) {
    const std::size_t LF = Text.find('\n');
    return LF != std::string_view::npos && LF > 0 && Text[LF - 1] == '\r' ? "\r\n" : "\n";
}

// A line added after an unterminated last line needs a break before it.
void EndLastLine(std::string& Text, std::string_view Break) {
    if (!Text.empty() && Text.back() != '\n')
        Text.append(Break);
}

std::string NewText(std::string_view Old, std::string_view Section, std::string_view Key,
                    std::string_view Value) {
    const std::string Break = LineBreakOf(Old);
    const std::string KeyLine = std::string(Key) + "=" + std::string(Value);
    const TKeyPlace Place = FindKey(Old, Section, Key);
    std::string Text;
    if (Place.KeyLine) {
        std::size_t End = Place.KeyLine->End;
        if (End > Place.KeyLine->Begin && Old[End - 1] == '\r')
            --End; // keep the line's own CR LF
        Text.append(Old.substr(0, Place.KeyLine->Begin));
        Text.append(KeyLine);
        Text.append(Old.substr(End));
    } else if (Place.SectionFound) {
        Text.append(Old.substr(0, Place.InsertAt));
        EndLastLine(Text, Break);
        Text.append(KeyLine).append(Break);
        Text.append(Old.substr(Place.InsertAt));
    } else {
        Text.append(Old);
        EndLastLine(Text, Break);
        Text.append("[").append(Section).append("]").append(Break);
        Text.append(KeyLine).append(Break);
    }
    return Text;
}

// Serialises writers of all running copies; released when the descriptor
// closes. Borrows the lock when a TProfileWriteLock already holds it.
class TDirectoryLock {
public:
    explicit TDirectoryLock(const std::string& Directory);
    ~TDirectoryLock() {
        if (Owned && Fd >= 0)
            ::close(Fd);
    }
    TDirectoryLock(const TDirectoryLock&) = delete;
    TDirectoryLock& operator=(const TDirectoryLock&) = delete;
    bool Held() const { return Fd >= 0; }
    int Descriptor() const { return Fd; }

private:
    int Fd = -1;
    bool Owned = true;
};

// Directories whose lock a TProfileWriteLock of this process holds, with the
// descriptor that holds it.
std::map<std::string, int>& HeldLocks() {
    static std::map<std::string, int> Held;
    return Held;
}

int LockDirectory(const std::string& Directory) {
    const int Fd = ::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return -1;
    int Result;
    do
        Result = ::flock(Fd, LOCK_EX);
    while (Result < 0 && errno == EINTR);
    if (Result != 0) {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

TDirectoryLock::TDirectoryLock(const std::string& Directory) {
    const auto Held = HeldLocks().find(Directory);
    if (Held != HeldLocks().end()) {
        Fd = Held->second;
        Owned = false;
    } else {
        Fd = LockDirectory(Directory);
    }
}

mode_t NewFileMode() {
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

bool ReplaceFile(const std::string& FileName, std::string_view Text, mode_t Mode, int DirectoryFd) {
    std::string Temp = FileName + ".XXXXXX";
    const int Fd = ::mkstemp(Temp.data());
    if (Fd < 0)
        return false;
    bool Ok = ::fchmod(Fd, Mode) == 0 && WriteAll(Fd, Text) && ::fsync(Fd) == 0;
    Ok = ::close(Fd) == 0 && Ok;
    Ok = Ok && ::rename(Temp.c_str(), FileName.c_str()) == 0;
    if (!Ok) {
        ::unlink(Temp.c_str());
        return false;
    }
    ::fsync(DirectoryFd); // the rename itself survives a power cut
    return true;
}

bool Exists(const std::string& Path) {
    struct stat Info;
    return ::stat(Path.c_str(), &Info) == 0;
}

// Every missing folder of Directory, made with mode 0700.
bool MakeFolders(const std::string& Directory) {
    if (Directory.empty() || Exists(Directory))
        return true;
    if (!MakeFolders(DirectoryOf(Directory)))
        return false;
    return ::mkdir(Directory.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string PerUserProfilePath(std::string_view App, std::string_view File) {
    std::string Base;
    if (const char* Config = std::getenv("XDG_CONFIG_HOME"); Config && Config[0] == '/')
        Base = Config;
    else if (const char* Home = std::getenv("HOME"); Home && Home[0] == '/')
        Base = std::string(Home) + "/.config";
    else
        return {};
    while (Base.size() > 1 && Base.back() == '/')
        Base.pop_back();
    return Base + "/" + std::string(App) + "/" + std::string(File);
}

std::string ProfileReadPath(const TProfileLocation& Location) {
    return !Location.PerUser.empty() && Exists(Location.PerUser) ? Location.PerUser
                                                                 : Location.Beside;
}

bool ProfileWritePath(const TProfileLocation& Location, std::string& Path) {
    if (Location.PerUser.empty() || Exists(Location.PerUser)) {
        Path = Location.PerUser.empty() ? Location.Beside : Location.PerUser;
        return true;
    }
    if (::access(DirectoryOf(Location.Beside).c_str(), W_OK) == 0) {
        Path = Location.Beside;
        return true;
    }
    Path = Location.PerUser;
    const std::string Directory = DirectoryOf(Path);
    if (!MakeFolders(Directory))
        return false;
    const TDirectoryLock Lock(Directory);
    if (!Lock.Held())
        return false;
    if (Exists(Path))
        return true; // another copy of the program made it meanwhile
    std::string Old;
    bool BesideExists;
    if (!ReadFileText(Location.Beside, Old, BesideExists))
        return false;
    return ReplaceFile(Path, Old, NewFileMode(), Lock.Descriptor());
}

std::string ReadProfileString(std::string_view Section, std::string_view Key,
                              const std::string& FileName) {
    std::string Text;
    bool Exists;
    if (!ReadFileText(FileName, Text, Exists))
        return {};
    const TKeyPlace Place = FindKey(Text, Section, Key);
    if (!Place.KeyLine)
        return {};
    std::string_view LineKey, Value;
    SplitKeyLine(std::string_view(Text).substr(Place.KeyLine->Begin,
                                               Place.KeyLine->End - Place.KeyLine->Begin),
                 LineKey, Value);
    return std::string(Value.substr(0, MaxProfileValue));
}

int ProfileFileProblem(const std::string& FileName) {
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return errno;
    struct stat Info;
    const bool IsDirectory = ::fstat(Fd, &Info) == 0 && S_ISDIR(Info.st_mode);
    ::close(Fd);
    return IsDirectory ? EISDIR : 0;
}

bool WriteProfileString(std::string_view Section, std::string_view Key, std::string_view Value,
                        const std::string& FileName) {
    if (!RoundTrips(Section, Key, Value))
        return false;
    const std::string Directory = DirectoryOf(FileName);
    const TDirectoryLock Lock(Directory);
    if (!Lock.Held())
        return false;

    std::string Old;
    bool Exists;
    if (!ReadFileText(FileName, Old, Exists))
        return false;
    mode_t Mode = NewFileMode();
    if (Exists) {
        struct stat Info;
        if (::stat(FileName.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
            return false;
        // A read-only file stays as it is, even where the directory would let
        // a rename replace it.
        if ((Info.st_mode & 0222) == 0 || ::access(FileName.c_str(), W_OK) != 0)
            return false;
        Mode = Info.st_mode & 07777;
    }
    return ReplaceFile(FileName, NewText(Old, Section, Key, Value), Mode, Lock.Descriptor());
}

TProfileWriteLock::TProfileWriteLock(const std::string& FileName)
    : Directory(DirectoryOf(FileName)) {
    if (HeldLocks().count(Directory) != 0)
        return; // an outer lock of this process holds it already
    Fd = LockDirectory(Directory);
    if (Fd >= 0)
        HeldLocks()[Directory] = Fd;
}

TProfileWriteLock::~TProfileWriteLock() {
    if (Fd < 0)
        return;
    HeldLocks().erase(Directory);
    ::close(Fd);
}

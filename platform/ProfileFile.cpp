#include "ProfileFile.h"

#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t ReadBlock = 16 * 1024;
constexpr int LockRetryMs = 20;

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

// The line that starts at Begin, which lies inside Text.
TLine LineAt(std::string_view Text, std::size_t Begin) {
    const std::size_t End = Text.find('\n', Begin);
    return {Begin, End == std::string_view::npos ? Text.size() : End};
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

// One pass over the lines, keeping none of them.
TKeyPlace FindKey(std::string_view Text, std::string_view Section, std::string_view Key) {
    TKeyPlace Place;
    bool InSection = false;
    for (std::size_t Begin = 0; Begin < Text.size();) {
        const TLine Line = LineAt(Text, Begin);
        Begin = Line.End + 1;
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

// At most Limit bytes, and one more where the file has more.
bool ReadAtMost(int Fd, std::size_t Limit, std::string& Text) {
    char Block[ReadBlock];
    while (Text.size() <= Limit) {
        const ssize_t N = ::read(Fd, Block, std::min(sizeof Block, Limit + 1 - Text.size()));
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return false;
        if (N == 0)
            return true;
        Text.append(Block, static_cast<std::size_t>(N));
    }
    return true;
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

std::string BaseNameOf(const std::string& FileName) {
    const std::size_t Slash = FileName.rfind('/');
    return Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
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
    Text.reserve(Old.size() + KeyLine.size() + Section.size() + 6);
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

// The lock file, ours alone: a file of another user would let that user
// hold our saves up, so it is replaced by one of our own. Root may open
// any, and replaces none, so that a user's folder keeps the user's files.
int OpenLockFile(const std::string& LockPath) {
    constexpr int Flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const bool Root = ::geteuid() == 0;
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        const int Fd = ::open(LockPath.c_str(), Flags, 0600);
        struct stat Info;
        if (Fd < 0) {
            if (errno != EACCES || Root || ::lstat(LockPath.c_str(), &Info) != 0 ||
                Info.st_uid == ::geteuid())
                return -1;
        } else if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
            ::close(Fd);
            return -1;
        } else if (Info.st_uid == ::geteuid() || Root) {
            if (Info.st_uid == ::geteuid() && (Info.st_mode & 077) != 0 &&
                ::fchmod(Fd, 0600) != 0) {
                ::close(Fd);
                return -1;
            }
            return Fd;
        } else {
            ::close(Fd);
        }
        if (::unlink(LockPath.c_str()) != 0)
            return -1;
    }
    return -1;
}

// Tries the lock without blocking, again and again for LockPatienceMs.
int TakeLock(const std::string& LockPath, bool& Busy) {
    Busy = false;
    const int Fd = OpenLockFile(LockPath);
    if (Fd < 0)
        return -1;
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(LockPatienceMs);
    for (;;) {
        if (::flock(Fd, LOCK_EX | LOCK_NB) == 0)
            return Fd;
        if (errno != EINTR && errno != EWOULDBLOCK)
            break;
        if (errno == EWOULDBLOCK) {
            if (std::chrono::steady_clock::now() >= Deadline) {
                Busy = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(LockRetryMs));
        }
    }
    ::close(Fd);
    return -1;
}

// Lock files whose lock a TProfileWriteLock of this process holds, with the
// descriptor that holds it.
std::map<std::string, int>& HeldLocks() {
    static std::map<std::string, int> Held;
    return Held;
}

mode_t NewFileMode() {
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

constexpr std::size_t TempSuffix = 6;

// FileName, a dot and six upper-case letters or digits, as a temporary
// file of a save is named while it is linked in.
std::string TempName(const std::string& FileName) {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 Random(std::random_device{}());
    std::string Name = FileName + ".";
    for (std::size_t I = 0; I < TempSuffix; ++I)
        Name += Alphabet[Random() % (sizeof Alphabet - 1)];
    return Name;
}

// A name that a save's temporary file has, or had in earlier versions,
// which took six letters and digits of any case. Six lower-case letters,
// as "backup", are taken for a name that the user gave a copy.
bool IsTempName(std::string_view Name, std::string_view Base) {
    if (Name.size() != Base.size() + 1 + TempSuffix || Name.substr(0, Base.size()) != Base ||
        Name[Base.size()] != '.')
        return false;
    bool AllLower = true;
    for (const char C : Name.substr(Base.size() + 1)) {
        const bool Lower = C >= 'a' && C <= 'z';
        if (!Lower && !(C >= 'A' && C <= 'Z') && !(C >= '0' && C <= '9'))
            return false;
        AllLower = AllLower && Lower;
    }
    return !AllLower;
}

// What saves killed between naming their temporary file and the rename
// left behind; only under the lock, when no other save is running.
void RemoveLeftovers(const std::string& FileName) {
    DIR* Directory = ::opendir(DirectoryOf(FileName).c_str());
    if (!Directory)
        return;
    const std::string Base = BaseNameOf(FileName);
    const int Fd = ::dirfd(Directory);
    while (const dirent* Entry = ::readdir(Directory)) {
        if (!IsTempName(Entry->d_name, Base))
            continue;
        struct stat Info;
        if (::fstatat(Fd, Entry->d_name, &Info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(Info.st_mode) && Info.st_uid == ::geteuid())
            ::unlinkat(Fd, Entry->d_name, 0);
    }
    ::closedir(Directory);
}

constexpr int NameTries = 16;

// A temporary file with a name, for file systems without unnamed ones.
int CreateNamedTemp(const std::string& FileName, std::string& Temp) {
    for (int Try = 0; Try < NameTries; ++Try) {
        const std::string Name = TempName(FileName);
        const int Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (Fd >= 0) {
            Temp = Name;
            return Fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Gives the unnamed file Fd a temporary name beside FileName: through
// /proc, which needs no privilege, or else by the descriptor itself.
bool LinkTemp(int Fd, const std::string& FileName, std::string& Temp) {
    const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
    for (int Try = 0; Try < NameTries; ++Try) {
        const std::string Name = TempName(FileName);
        int Result = ::linkat(AT_FDCWD, Self.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW);
        if (Result != 0 && errno == ENOENT)
            Result = ::linkat(Fd, "", AT_FDCWD, Name.c_str(), AT_EMPTY_PATH);
        if (Result == 0) {
            Temp = Name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The new bytes go into a file that has no name until they are all on the
// disk, so that a kill before then leaves nothing; it is named only for
// the rename, which replaces the old file at once.
bool ReplaceFile(const std::string& FileName, std::string_view Text, mode_t Mode) {
    const std::string Directory = DirectoryOf(FileName);
    std::string Temp;
    int Fd = ::open(Directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool Unnamed = Fd >= 0;
    if (!Unnamed)
        Fd = CreateNamedTemp(FileName, Temp);
    if (Fd < 0)
        return false;
    bool Ok = ::fchmod(Fd, Mode) == 0 && WriteAll(Fd, Text) && ::fsync(Fd) == 0;
    if (Ok && Unnamed)
        Ok = LinkTemp(Fd, FileName, Temp);
    Ok = ::close(Fd) == 0 && Ok;
    Ok = Ok && ::rename(Temp.c_str(), FileName.c_str()) == 0;
    if (!Ok) {
        if (!Temp.empty())
            ::unlink(Temp.c_str());
        return false;
    }
    // The rename itself survives a power cut.
    if (const int DirectoryFd = ::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DirectoryFd >= 0) {
        ::fsync(DirectoryFd);
        ::close(DirectoryFd);
    }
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

std::vector<std::string> SystemConfigFolders(const char* ConfigDirs) {
    std::vector<std::string> Folders;
    const std::string_view Dirs = ConfigDirs && ConfigDirs[0] ? ConfigDirs : "/etc/xdg";
    for (std::size_t Begin = 0; Begin <= Dirs.size();) {
        std::size_t End = Dirs.find(':', Begin);
        if (End == std::string_view::npos)
            End = Dirs.size();
        std::string Folder(Dirs.substr(Begin, End - Begin));
        Begin = End + 1;
        // Relative entries are invalid, and ignored, by the base directory rules.
        if (Folder.empty() || Folder.front() != '/')
            continue;
        while (Folder.size() > 1 && Folder.back() == '/')
            Folder.pop_back();
        Folders.push_back(std::move(Folder));
    }
    return Folders;
}

std::string SystemProfilePath(const char* ConfigDirs, std::string_view App, std::string_view File) {
    for (const std::string& Folder : SystemConfigFolders(ConfigDirs)) {
        std::string Path =
            (Folder == "/" ? "" : Folder) + "/" + std::string(App) + "/" + std::string(File);
        if (Exists(Path))
            return Path;
    }
    return {};
}

std::string ProfileReadPath(const TProfileLocation& Location) {
    if (Location.Beside.empty())
        return Location.PerUser;
    return !Location.PerUser.empty() && Exists(Location.PerUser) ? Location.PerUser
                                                                 : Location.Beside;
}

bool ProfileWritePath(const TProfileLocation& Location, std::string& Path) {
    if (Location.PerUser.empty()) {
        // Without a home, an installed program has nowhere of its own.
        Path = Location.WritesBeside ? Location.Beside : std::string();
        return Location.WritesBeside;
    }
    if (Exists(Location.PerUser)) {
        Path = Location.PerUser;
        return true;
    }
    if (Location.WritesBeside && ::access(DirectoryOf(Location.Beside).c_str(), W_OK) == 0) {
        Path = Location.Beside;
        return true;
    }
    Path = Location.PerUser;
    return MakeFolders(DirectoryOf(Path));
}

TProfileText ReadProfileFile(const std::string& FileName) {
    TProfileText Result;
    // Without blocking: a FIFO would wait for a writer here.
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) {
        Result.Error = errno;
        if (errno != ENOENT)
            Result.Problem = ppCannotOpen;
        return Result;
    }
    Result.Exists = true;
    struct stat Info;
    if (::fstat(Fd, &Info) != 0) {
        Result.Error = errno;
        Result.Problem = ppCannotRead;
    } else if (!S_ISREG(Info.st_mode)) {
        Result.Problem = ppNotRegular;
        Result.Error = S_ISDIR(Info.st_mode) ? EISDIR : 0;
    } else if (static_cast<std::size_t>(Info.st_size) > MaxProfileFile) {
        Result.Problem = ppTooLarge;
    } else {
        Result.Mode = Info.st_mode;
        Result.Bytes.reserve(static_cast<std::size_t>(Info.st_size));
        if (!ReadAtMost(Fd, MaxProfileFile, Result.Bytes)) {
            Result.Error = errno;
            Result.Problem = ppCannotRead;
        } else if (Result.Bytes.size() > MaxProfileFile) { // it grew meanwhile
            Result.Problem = ppTooLarge;
        }
    }
    ::close(Fd);
    if (Result.Problem != ppNone)
        Result.Bytes.clear();
    return Result;
}

std::string ProfileValue(std::string_view Text, std::string_view Section, std::string_view Key) {
    const TKeyPlace Place = FindKey(Text, Section, Key);
    if (!Place.KeyLine)
        return {};
    std::string_view LineKey, Value;
    SplitKeyLine(Text.substr(Place.KeyLine->Begin, Place.KeyLine->End - Place.KeyLine->Begin),
                 LineKey, Value);
    return std::string(Value.substr(0, MaxProfileValue));
}

bool SetProfileValue(std::string& Text, std::string_view Section, std::string_view Key,
                     std::string_view Value) {
    if (!RoundTrips(Section, Key, Value))
        return false;
    Text = NewText(Text, Section, Key, Value);
    return true;
}

std::string ProfileLockPath(const std::string& FileName) {
    return FileName + ".lock";
}

TSaveResult SaveProfile(const std::string& FileName, const std::vector<TProfileEdit>& Edits,
                        const std::string& CopyOf) {
    for (const TProfileEdit& E : Edits)
        if (!RoundTrips(E.Section, E.Key, E.Value))
            return srRefused;
    const TProfileWriteLock Lock(FileName);
    if (!Lock.Held())
        return Lock.Busy() ? srLocked : srRefused;
    RemoveLeftovers(FileName);

    TProfileText Old = ReadProfileFile(FileName);
    if (Old.Problem != ppNone)
        return srRefused;
    mode_t Mode = NewFileMode();
    if (Old.Exists) {
        // A read-only file stays as it is, even where the folder would let
        // a rename replace it.
        if ((Old.Mode & 0222) == 0 || ::access(FileName.c_str(), W_OK) != 0)
            return srRefused;
        Mode = Old.Mode & 07777;
    } else if (!CopyOf.empty()) {
        TProfileText Base = ReadProfileFile(CopyOf);
        if (Base.Problem != ppNone)
            return srRefused;
        Old.Bytes = std::move(Base.Bytes);
    }
    std::string Text = std::move(Old.Bytes);
    for (const TProfileEdit& E : Edits)
        SetProfileValue(Text, E.Section, E.Key, E.Value);
    return ReplaceFile(FileName, Text, Mode) ? srSaved : srRefused;
}

std::string ReadProfileString(std::string_view Section, std::string_view Key,
                              const std::string& FileName) {
    return ProfileValue(ReadProfileFile(FileName).Bytes, Section, Key);
}

bool WriteProfileString(std::string_view Section, std::string_view Key, std::string_view Value,
                        const std::string& FileName) {
    return SaveProfile(FileName, {{std::string(Section), std::string(Key), std::string(Value)}}) ==
           srSaved;
}

TProfileWriteLock::TProfileWriteLock(const std::string& FileName)
    : LockPath(ProfileLockPath(FileName)) {
    if (HeldLocks().count(LockPath) != 0) {
        Borrowed = true; // an outer lock of this process holds it already
        return;
    }
    Fd = TakeLock(LockPath, IsBusy);
    if (Fd >= 0)
        HeldLocks()[LockPath] = Fd;
}

TProfileWriteLock::~TProfileWriteLock() {
    if (Fd < 0)
        return;
    HeldLocks().erase(LockPath);
    ::close(Fd);
}

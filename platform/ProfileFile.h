// Keys of an INI file: its bytes read once into memory and answered from
// there, and all the values of one save written in one go.
//
// Reading matches section and key names regardless of ASCII letter case,
// removes blanks around the value and gives the empty text for a missing file,
// section or key. A file is read only where it is a regular file of at most
// MaxProfileFile bytes, opened without blocking, so that a FIFO or a device
// in its place cannot hang or fill memory. Writing changes only the keys'
// own lines (or adds them at the end of their section, or adds the section at
// the end of the file) and keeps every other byte. A save takes the writers'
// lock, reads the file as it is now, and replaces it through one temporary
// file and one rename, so that readers and a kill at any moment see either
// the old file or the new one, with all old or all new values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// Where a program's settings file lives: beside the program, and a
// per-user copy for when the program's folder cannot be written. An empty
// PerUser: the file beside, and nothing else. A program installed system-wide
// never writes beside itself: then Beside is the administrator's defaults,
// read until the user's first save starts the per-user file from them, and
// empty where there are none.
struct TProfileLocation {
    TProfileLocation(std::string Beside, std::string PerUser = {}, bool WritesBeside = true)
        : Beside(std::move(Beside)), PerUser(std::move(PerUser)), WritesBeside(WritesBeside) {}
    std::string Beside;
    std::string PerUser;
    bool WritesBeside;
};

// $XDG_CONFIG_HOME/App/File, or $HOME/.config/App/File where
// XDG_CONFIG_HOME is unset, empty or not absolute; empty without a home.
std::string PerUserProfilePath(std::string_view App, std::string_view File);

// The folders of ConfigDirs, a value of $XDG_CONFIG_DIRS, in their order:
// the absolute ones, without trailing "/"; {"/etc/xdg"} for null or empty.
std::vector<std::string> SystemConfigFolders(const char* ConfigDirs);

// The first Folder/App/File that exists, for the folders of ConfigDirs;
// empty where there is none.
std::string SystemProfilePath(const char* ConfigDirs, std::string_view App, std::string_view File);

// Reads use the per-user file where it exists, otherwise the file beside
// (the per-user one where there is none).
std::string ProfileReadPath(const TProfileLocation& Location);

// The file that writes go to: the per-user file where it exists; otherwise
// the file beside where it may be written and this user can write its
// folder; otherwise the
// per-user file, whose folders are made now with mode 0700 and which its
// first save makes as a copy of the file beside, so that its other lines
// survive. False when the folders cannot be made, with Path naming the file.
bool ProfileWritePath(const TProfileLocation& Location, std::string& Path);

// The longest value a read returns, as a buffer of 1,024 with its terminator.
constexpr std::size_t MaxProfileValue = 1023;
// The largest file that is read; a settings file holds a few hundred bytes.
constexpr std::size_t MaxProfileFile = 1024 * 1024;

enum TProfileProblem {
    ppNone,       // read, or missing (then empty)
    ppCannotOpen, // Error says why
    ppNotRegular, // a directory, FIFO, device or socket
    ppTooLarge,   // above MaxProfileFile
    ppCannotRead, // Error says why
};

// A file's bytes as one read found them.
struct TProfileText {
    std::string Bytes;
    bool Exists = false;
    TProfileProblem Problem = ppNone;
    int Error = 0;   // errno of ppCannotOpen and ppCannotRead
    mode_t Mode = 0; // of an existing file
};

// Reads FileName once. A refused file reads as empty, with the reason.
TProfileText ReadProfileFile(const std::string& FileName);

// The value of Section/Key in a file's bytes; empty where there is none.
std::string ProfileValue(std::string_view Text, std::string_view Section, std::string_view Key);

// Sets Section/Key to Value in a file's bytes. False, and Text unchanged,
// where the names or the value could not be read back as given: a section
// with "]", a key with "=", leading or trailing blanks, line breaks.
bool SetProfileValue(std::string& Text, std::string_view Section, std::string_view Key,
                     std::string_view Value);

struct TProfileEdit {
    std::string Section, Key, Value;
};

enum TSaveResult {
    srSaved,
    srRefused, // the file cannot be written (read-only file or folder, full disk, no file)
    srLocked,  // another process held the writers' lock for all of LockPatience
};

// How long a save waits for another process's save to end.
constexpr int LockPatienceMs = 2000;

// The writers' lock file of FileName: FileName with ".lock", mode 0600.
std::string ProfileLockPath(const std::string& FileName);

// One save of every edit in order: under the writers' lock, the file as it
// is now (where it does not exist yet, CopyOf, when given), changed by the
// edits, replaces the file at once. Leftover temporary files of saves that
// were killed are removed first.
TSaveResult SaveProfile(const std::string& FileName, const std::vector<TProfileEdit>& Edits,
                        const std::string& CopyOf = {});

// The single-key reading and writing of the platform's profile functions:
// each call reads, or saves, the whole file once.
std::string ReadProfileString(std::string_view Section, std::string_view Key,
                              const std::string& FileName);
bool WriteProfileString(std::string_view Section, std::string_view Key, std::string_view Value,
                        const std::string& FileName);

// Holds the writers' lock of FileName, so that no other process's save can
// interleave with a run of saves. It tries without blocking, for at most
// LockPatienceMs while another process holds it. Saves of this process
// within its lifetime take no lock of their own.
class TProfileWriteLock {
public:
    explicit TProfileWriteLock(const std::string& FileName);
    ~TProfileWriteLock();
    TProfileWriteLock(const TProfileWriteLock&) = delete;
    TProfileWriteLock& operator=(const TProfileWriteLock&) = delete;
    bool Held() const { return Fd >= 0 || Borrowed; }
    // Not held because another process held it all along.
    bool Busy() const { return IsBusy; }

private:
    std::string LockPath;
    int Fd = -1;
    bool Borrowed = false;
    bool IsBusy = false;
};

// Single keys of an INI file, read and written one call at a time.
//
// Reading matches section and key names regardless of ASCII letter case,
// removes blanks around the value and gives the empty text for a missing file,
// section or key. Writing changes only the key's own line (or adds it at the
// end of its section, or adds the section at the end of the file) and keeps
// every other byte. A write replaces the file through a temporary file and a
// rename, under a lock on the directory, so that readers and a crash at any
// moment see either the old file or the new one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// Where a program's settings file lives: beside the program, and a
// per-user copy for when the program's folder cannot be written, as on a
// system-wide install. An empty PerUser: the file beside, and nothing else.
struct TProfileLocation {
    TProfileLocation(std::string Beside, std::string PerUser = {})
        : Beside(std::move(Beside)), PerUser(std::move(PerUser)) {}
    std::string Beside;
    std::string PerUser;
};

// $XDG_CONFIG_HOME/App/File, or $HOME/.config/App/File where
// XDG_CONFIG_HOME is unset, empty or not absolute; empty without a home.
std::string PerUserProfilePath(std::string_view App, std::string_view File);

// Reads use the per-user file where it exists, otherwise the file beside.
std::string ProfileReadPath(const TProfileLocation& Location);

// The file that writes go to: the per-user file where it exists; otherwise
// the file beside where this user can write its folder; otherwise the
// per-user file, made now (its folders with mode 0700) as a copy of the file
// beside, so that its other lines survive. False when it cannot be made,
// with Path naming it.
bool ProfileWritePath(const TProfileLocation& Location, std::string& Path);

// The longest value a read returns, as a buffer of 1,024 with its terminator.
constexpr std::size_t MaxProfileValue = 1023;

std::string ReadProfileString(std::string_view Section, std::string_view Key,
                              const std::string& FileName);

// 0 when FileName opens for reading and is no directory; otherwise the
// reason as an errno value (EISDIR for a directory). Reads themselves never
// fail: they give the empty text.
int ProfileFileProblem(const std::string& FileName);

// False when the file cannot be written (read-only file or directory, full
// disk) or when the names or the value could not be read back as given: a
// section with "]", a key with "=", leading or trailing blanks, line breaks.
bool WriteProfileString(std::string_view Section, std::string_view Key, std::string_view Value,
                        const std::string& FileName);

// Holds the writers' lock of FileName's directory for a run of writes, such
// as a whole save, so that another running copy's writes cannot interleave
// with it. Writes of this process within its lifetime take no lock of their own.
class TProfileWriteLock {
public:
    explicit TProfileWriteLock(const std::string& FileName);
    ~TProfileWriteLock();
    TProfileWriteLock(const TProfileWriteLock&) = delete;
    TProfileWriteLock& operator=(const TProfileWriteLock&) = delete;

private:
    std::string Directory;
    int Fd = -1;
};

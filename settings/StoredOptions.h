// The options kept between runs: the settings file's place, and the one
// reader and writer that the window and the filter share. Which options are kept, under which keys,
// is the option table's (Options.h).
#pragma once

#include "Options.h"
#include "conversion/TableOptions.h"
#include "platform/IniFiles.h"

#include <string>
#include <vector>

// What the settings' place depends on.
struct TSettingsFacts {
    std::string Executable;                 // the program's full path
    std::vector<std::string> InstalledBins; // where the build installs its programs
    const char* ConfigDirs = nullptr;       // $XDG_CONFIG_DIRS
    std::string PerUser;                    // $XDG_CONFIG_HOME/quorvel/Quorvel.ini
};

// A program in one of InstalledBins, for everyone root included, reads and
// writes only PerUser, which its first save starts from the administrator's
// defaults, the first quorvel/Quorvel.ini of ConfigDirs. Any other program
// keeps its file beside itself, with PerUser for when its folder is not
// this user's to write.
TProfileLocation SettingsLocationOf(const TSettingsFacts& Facts);

// The settings of this program, the window and the filter alike.
TProfileLocation WindowSettingsLocation();

// Sets every kept option from Ini; keys that are missing or unreadable get
// TTableOptions' defaults. A missing file reads as an empty one.
void ReadStoredOptions(const TIniFile& Ini, TTableOptions& Options);

// Writes the written keys in the table's order and saves them in one go;
// raises Exception where the save fails, and then the file is unchanged.
void WriteStoredOptions(TIniFile& Ini, const TTableOptions& Options);

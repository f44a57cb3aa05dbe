// The options kept between runs: the settings file's place beside the
// program, and the one reader and writer that the window and the filter
// share. Which options are kept, under which keys, is the option table's
// (Options.h).
#pragma once

#include "Options.h"
#include "conversion/TableOptions.h"
#include "platform/IniFiles.h"

#include <string>

// The directory of the executable with its trailing "/", then the file name.
std::string SettingsFilePath();

// The window's settings: the file beside the program, with a per-user copy
// in $XDG_CONFIG_HOME/quorvel/ for when the program's folder is not ours.
TProfileLocation WindowSettingsLocation();

// Sets every kept option from Ini; keys that are missing or unreadable get
// TTableOptions' defaults. A missing file reads as an empty one.
void ReadStoredOptions(const TIniFile& Ini, TTableOptions& Options);

// Writes the written keys in the table's order and saves them in one go;
// raises Exception where the save fails, and then the file is unchanged.
void WriteStoredOptions(TIniFile& Ini, const TTableOptions& Options);

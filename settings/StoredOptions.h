// The nine options kept between runs: their sections and keys, the seven
// rules in one table, the settings file's place beside the program, and the
// one reader and writer that the window and the filter share. Defaults are
// those of a fresh TTableOptions.
#pragma once

#include "conversion/TableOptions.h"
#include "platform/IniFiles.h"

#include <cstddef>
#include <string>

namespace Settings {
inline constexpr const char* FileName = "Quorvel.ini";
inline constexpr const char* TableSection = "tabelle";
inline constexpr const char* BorderSection = "rahmen";
inline constexpr const char* ContentKey = "inhalt";
inline constexpr const char* PlacementKey = "ausrichtung";
// Edited by hand only: read at every start, never written.
inline constexpr const char* EscapeKey = "maskierung";

// The escape modes by name, in the settings file (any letter case) and in
// the filter's --escape.
struct TEscapeName {
    const char* Name;
    TEscapeMode Mode;
};
inline constexpr TEscapeName EscapeNames[] = {
    {"markup", emMarkup},
    {"text", emText},
    {"percent", emPercent},
};

// One table rule: its key in BorderSection, its name in the filter's
// --rules, the number of the window's toggle (SpeedButtonN) and its field.
struct TRule {
    const char* Key;
    const char* FilterName;
    int Toggle;
    bool TTableOptions::*Field;
};

// From the left edge to the bottom rule, the order of keys and toggles.
inline constexpr TRule Rules[] = {
    {"button2", "left", 2, &TTableOptions::LeftRule},
    {"button3", "inner", 3, &TTableOptions::InnerColumnRules},
    {"button4", "right", 4, &TTableOptions::RightRule},
    {"button5", "top", 5, &TTableOptions::TopRule},
    {"button6", "header", 6, &TTableOptions::HeaderRule},
    {"button7", "rows", 7, &TTableOptions::InnerRowRules},
    {"button8", "bottom", 8, &TTableOptions::BottomRule},
};
inline constexpr std::size_t RuleCount = std::size(Rules);
} // namespace Settings

// The directory of the executable with its trailing "/", then the file name.
std::string SettingsFilePath();

// The window's settings: the file beside the program, with a per-user copy
// in $XDG_CONFIG_HOME/quorvel/ for when the program's folder is not ours.
TProfileLocation WindowSettingsLocation();

// Sets the two alignments, seven rules and the escape mode from Ini; keys
// that are missing or unreadable get TTableOptions' defaults, item indexes
// are clamped to aiNone .. aiRight as the window's radio groups clamp them.
// A missing file reads as an empty one.
void ReadStoredOptions(const TIniFile& Ini, TTableOptions& Options);

// Writes the nine keys one by one (not the escape mode); raises Exception at the first that fails.
void WriteStoredOptions(TIniFile& Ini, const TTableOptions& Options);

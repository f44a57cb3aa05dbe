// The nine options kept between runs: their sections, keys and defaults, the
// settings file's place beside the program, and a reader for the filter.
// The window loads and saves its controls key by key with the same names.
#pragma once

#include "conversion/TableOptions.h"

#include <string>

namespace Settings {
inline constexpr const char* FileName = "Quorvel.ini";
inline constexpr const char* TableSection = "tabelle";
inline constexpr const char* BorderSection = "rahmen";
inline constexpr const char* ContentKey = "inhalt";
inline constexpr const char* PlacementKey = "ausrichtung";
// "button2" to "button8", for the rules from the left edge to the bottom.
inline constexpr int RuleCount = 7;
inline constexpr const char* RuleKeys[RuleCount] = {"button2", "button3", "button4", "button5",
                                                    "button6", "button7", "button8"};
inline constexpr int ContentDefault = 1;
inline constexpr int PlacementDefault = 1;
inline constexpr bool RuleDefaults[RuleCount] = {false, true, false, false, true, false, false};
} // namespace Settings

// The directory of the executable with its trailing "/", then the file name.
std::string SettingsFilePath();

// The seven rule fields of a record, in the order of Settings::RuleKeys.
bool* RuleFieldOf(TTableOptions& Options, int Index);

// Fills the two alignments and seven rules from FileName; keys that are
// missing or unreadable get their defaults. False, with a message, only when
// the file cannot be opened.
bool ReadStoredOptions(const std::string& FileName, TTableOptions& Options, std::string& Error);

// The settings object: it holds only where the file lives, and every read or
// write is one call of the profile-file layer, so nothing is cached.
#pragma once

#include "ProfileFile.h"

#include <string>
#include <string_view>

// Integer text as the settings file stores it: leading spaces, then "$" or a
// leading "0x"/"0X" with hex digits (two's complement over 32 bits), or an
// optional sign with decimal digits in the signed 32-bit range.
bool TryStrToInt(std::string_view Text, int& Value);
int StrToIntDef(std::string_view Text, int Default);

class TIniFile {
public:
    // A location of one file, or beside the program with a per-user copy.
    explicit TIniFile(TProfileLocation Location);

    // The file that reads use now.
    std::string FileName() const { return ProfileReadPath(Location); }
    // The file that writes go to now, made ready; raises Exception where it
    // cannot be.
    std::string WriteFileName() const;

    std::string ReadString(std::string_view Section, std::string_view Key,
                           std::string_view Default) const;
    int ReadInteger(std::string_view Section, std::string_view Key, int Default) const;
    bool ReadBool(std::string_view Section, std::string_view Key, bool Default) const;

    // Each raises Exception when the file cannot be written.
    void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Key, int Value);
    void WriteBool(std::string_view Section, std::string_view Key, bool Value);

private:
    TProfileLocation Location;
};

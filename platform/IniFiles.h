// The settings object: the file's bytes, read once when it is made, and the
// values written since, which one save puts into the file together.
#pragma once

#include "ProfileFile.h"

#include <string>
#include <string_view>
#include <vector>

// Integer text as the settings file stores it: leading spaces, then "$" or a
// leading "0x"/"0X" with hex digits (two's complement over 32 bits), or an
// optional sign with decimal digits in the signed 32-bit range.
bool TryStrToInt(std::string_view Text, int& Value);
int StrToIntDef(std::string_view Text, int Default);

class TIniFile {
public:
    // A location of one file, or beside the program with a per-user copy.
    // The file is read here, once; every read answers from what was read.
    explicit TIniFile(TProfileLocation Location);

    // The file that was read.
    const std::string& FileName() const { return ReadPath; }
    // Why the file was not read, ppNone where it was or is missing.
    TProfileProblem Problem() const { return File.Problem; }
    int Error() const { return File.Error; }
    bool Exists() const { return File.Exists; }
    // The file that writes go to now, its folders made; raises Exception
    // where they cannot be.
    std::string WriteFileName() const;

    std::string ReadString(std::string_view Section, std::string_view Key,
                           std::string_view Default) const;
    int ReadInteger(std::string_view Section, std::string_view Key, int Default) const;
    bool ReadBool(std::string_view Section, std::string_view Key, bool Default) const;

    // Each keeps the value for the next UpdateFile, and reads give it from
    // now on; raises Exception when the value could not be read back.
    void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Key, int Value);
    void WriteBool(std::string_view Section, std::string_view Key, bool Value);

    // Saves every value written since the last save in one go: the file
    // holds all of them or, where this raises Exception, none, and they wait
    // for the next UpdateFile.
    void UpdateFile();

private:
    TProfileLocation Location;
    std::string ReadPath;
    TProfileText File;                 // as read, with the values written since
    std::vector<TProfileEdit> Pending; // one a key, in the order first written
};

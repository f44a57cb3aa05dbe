/*
 * Parses integers as the settings file stores them, and wraps one profile file. The constructor
 * reads the file's bytes once, and every read answers from those bytes. Writes edit the bytes at
 * once and also queue each key's latest value in Pending. UpdateFile hands Pending to SaveProfile
 * and clears it only on success, so after a failed save the values wait for the next attempt.
 */
#include "IniFiles.h"

#include "Messages.h"
#include "ProfileFile.h"
#include "SysUtils.h"

#include <cstdint>
#include <utility>

namespace {

int HexDigit(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

} // namespace

bool TryStrToInt(std::string_view Text, int& Value) {
    std::string Replaced;
    // A "0x" prefix is rewritten to "$" so that one hex path serves both forms. More than two
    // bytes are required, so a bare "0x" falls to the decimal path and fails at the 'x'.
    if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
        Replaced = "$" + std::string(Text.substr(2));
        Text = Replaced;
    }
    while (!Text.empty() && Text.front() == ' ')
        Text.remove_prefix(1);
    if (Text.empty())
        return false;

    if (Text.front() == '$') {
        Text.remove_prefix(1);
        if (Text.empty())
            return false;
        std::uint64_t Result = 0;
        for (const char C : Text) {
            const int Digit = HexDigit(C);
            if (Digit < 0)
                return false;
            Result = Result * 16 + static_cast<std::uint64_t>(Digit);
            // Checked after every digit, so Result never exceeds 16 times UINT32_MAX plus 15 and
            // cannot wrap. "$FFFFFFFF" passes and becomes -1 through the 32-bit casts below.
            if (Result > UINT32_MAX)
                return false;
        }
        Value = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(Result)));
        return true;
    }

    bool Negative = false;
    if (Text.front() == '-' || Text.front() == '+') {
        Negative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    if (Text.empty())
        return false;
    // The negative limit is 2147483648, so "-2147483648" parses, while the same digits without the
    // sign exceed 2147483647 and fail.
    const std::int64_t Limit = Negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    std::int64_t Result = 0;
    for (const char C : Text) {
        if (C < '0' || C > '9')
            return false;
        Result = Result * 10 + (C - '0');
        if (Result > Limit)
            return false;
    }
    // Negating in 64 bits before narrowing keeps INT32_MIN exact.
    Value = static_cast<int>(Negative ? -Result : Result);
    return true;
}

int StrToIntDef(std::string_view Text, int Default) {
    int Value;
    return TryStrToInt(Text, Value) ? Value : Default;
}

TIniFile::TIniFile(TProfileLocation Location)
    : Location(std::move(Location)), ReadPath(ProfileReadPath(this->Location)),
      File(ReadProfileFile(ReadPath)) {}

std::string TIniFile::WriteFileName() const {
    std::string Path;
    if (!ProfileWritePath(Location, Path))
        throw Exception(CannotWriteMessage(Path));
    return Path;
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Key,
                                 std::string_view Default) const {
    std::string Value = ProfileValue(File.Bytes, Section, Key);
    // A key stored with an empty value counts as missing and gives Default.
    return Value.empty() ? std::string(Default) : Value;
}

int TIniFile::ReadInteger(std::string_view Section, std::string_view Key, int Default) const {
    return StrToIntDef(ProfileValue(File.Bytes, Section, Key), Default);
}

bool TIniFile::ReadBool(std::string_view Section, std::string_view Key, bool Default) const {
    // Any nonzero integer reads as true; text that is not an integer gives Default.
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view Section, std::string_view Key, std::string_view Value) {
    // The bytes are edited first; when they refuse the value, nothing is queued and Pending stays
    // as it was.
    if (!SetProfileValue(File.Bytes, Section, Key, Value))
        throw Exception(CannotWriteMessage(ReadPath));
    // A key written again replaces its queued value in place, keeping one entry per key at the
    // position of its first write; section and key match by SameText.
    for (TProfileEdit& E : Pending)
        if (SameText(E.Section, Section) && SameText(E.Key, Key)) {
            E.Value = Value;
            return;
        }
    Pending.push_back({std::string(Section), std::string(Key), std::string(Value)});
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Key, int Value) {
    WriteString(Section, Key, std::to_string(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Key, bool Value) {
    WriteString(Section, Key, Value ? "1" : "0");
}

void TIniFile::UpdateFile() {
    const std::string Path = WriteFileName();
    // A per-user file not made yet starts as a copy of the one beside.
    const std::string CopyOf = Path == Location.PerUser ? Location.Beside : std::string();
    switch (SaveProfile(Path, Pending, CopyOf)) {
    case srSaved:
        // Only a save clears Pending; after srLocked or srRefused every value stays queued for the
        // next UpdateFile.
        Pending.clear();
        return;
    case srLocked:
        throw Exception(LockBusyMessage(Path, ProfileLockPath(Path)));
    case srRefused:
        break;
    }
    throw Exception(CannotWriteMessage(Path));
}

#include "StoredOptions.h"

#include "platform/ExePath.h"
#include "platform/IniFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string SettingsFilePath() {
    const std::string Exe = ExecutablePath();
    return Exe.substr(0, Exe.rfind('/') + 1) + Settings::FileName;
}

bool* RuleFieldOf(TTableOptions& Options, int Index) {
    bool* const Fields[Settings::RuleCount] = {
        &Options.LeftRule,   &Options.InnerColumnRules, &Options.RightRule, &Options.TopRule,
        &Options.HeaderRule, &Options.InnerRowRules,    &Options.BottomRule};
    return Fields[Index];
}

bool ReadStoredOptions(const std::string& FileName, TTableOptions& Options, std::string& Error) {
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) {
        Error = "cannot open settings file '" + FileName + "': " + std::strerror(errno);
        return false;
    }
    struct stat Info;
    const bool IsDirectory = ::fstat(Fd, &Info) == 0 && S_ISDIR(Info.st_mode);
    ::close(Fd);
    if (IsDirectory) {
        Error = "cannot read settings file '" + FileName + "': " + std::strerror(EISDIR);
        return false;
    }
    const TIniFile Ini(FileName);
    // Clamped as the window's radio groups clamp an item index.
    Options.ColumnAlignment = std::clamp(
        Ini.ReadInteger(Settings::TableSection, Settings::ContentKey, Settings::ContentDefault), -1,
        2);
    Options.TableAlignment = std::clamp(
        Ini.ReadInteger(Settings::TableSection, Settings::PlacementKey, Settings::PlacementDefault),
        -1, 2);
    for (int I = 0; I < Settings::RuleCount; ++I)
        *RuleFieldOf(Options, I) =
            Ini.ReadBool(Settings::BorderSection, Settings::RuleKeys[I], Settings::RuleDefaults[I]);
    return true;
}

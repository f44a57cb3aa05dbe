#include "StoredOptions.h"

#include "platform/ExePath.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <string_view>

std::string SettingsFilePath() {
    const std::string Exe = ExecutablePath();
    return Exe.substr(0, Exe.rfind('/') + 1) + Settings::FileName;
}

TProfileLocation WindowSettingsLocation() {
    return TProfileLocation(SettingsFilePath(), PerUserProfilePath("quorvel", Settings::FileName));
}

void ReadStoredOptions(const TIniFile& Ini, TTableOptions& Options) {
    using namespace Settings;
    const TTableOptions Defaults;
    Options.ColumnAlignment = std::clamp(
        Ini.ReadInteger(TableSection, ContentKey, Defaults.ColumnAlignment), aiNone, aiRight);
    Options.TableAlignment = std::clamp(
        Ini.ReadInteger(TableSection, PlacementKey, Defaults.TableAlignment), aiNone, aiRight);
    for (const TRule& Rule : Rules)
        Options.*Rule.Field = Ini.ReadBool(BorderSection, Rule.Key, Defaults.*Rule.Field);
    Options.Escape = Defaults.Escape;
    const std::string Escape = Ini.ReadString(TableSection, EscapeKey, "");
    for (const TEscapeName& Name : EscapeNames)
        if (SameText(Escape, Name.Name))
            Options.Escape = Name.Mode;
}

void WriteStoredOptions(TIniFile& Ini, const TTableOptions& Options) {
    using namespace Settings;
    Ini.WriteInteger(TableSection, ContentKey, Options.ColumnAlignment);
    Ini.WriteInteger(TableSection, PlacementKey, Options.TableAlignment);
    for (const TRule& Rule : Rules)
        Ini.WriteBool(BorderSection, Rule.Key, Options.*Rule.Field);
}

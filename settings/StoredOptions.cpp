#include "StoredOptions.h"

#include "platform/ExePath.h"

#include <algorithm>

std::string SettingsFilePath() {
    const std::string Exe = ExecutablePath();
    return Exe.substr(0, Exe.rfind('/') + 1) + Settings::FileName;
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
}

void WriteStoredOptions(TIniFile& Ini, const TTableOptions& Options) {
    using namespace Settings;
    Ini.WriteInteger(TableSection, ContentKey, Options.ColumnAlignment);
    Ini.WriteInteger(TableSection, PlacementKey, Options.TableAlignment);
    for (const TRule& Rule : Rules)
        Ini.WriteBool(BorderSection, Rule.Key, Options.*Rule.Field);
}

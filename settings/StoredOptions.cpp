/*
 * Decides where the settings file lives, and moves the kept options between that file and a
 * TTableOptions by walking the option table. SettingsLocationOf takes all its inputs in
 * TSettingsFacts, so it can be tested apart from WindowSettingsLocation, which gathers them from
 * the running process. ReadStoredOptions and WriteStoredOptions pick each row's conversion from
 * its TFileForm.
 */
#include "StoredOptions.h"

#include "platform/ExePath.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr const char* AppFolder = "quorvel";

std::string FolderOf(const std::string& Path) {
    // Keeps the trailing slash: "/usr/bin/quorvel" gives "/usr/bin/"; a path without a slash gives
    // an empty folder, as npos + 1 wraps to 0.
    return Path.substr(0, Path.rfind('/') + 1);
}

// The folder as the kernel names the running program's, where it resolves:
// /bin is /usr/bin on a merged system.
std::string Resolved(const std::string& Folder) {
    char Real[PATH_MAX];
    // A folder that realpath cannot resolve is compared as written.
    return ::realpath(Folder.c_str(), Real) ? std::string(Real) : Folder;
}

} // namespace

TProfileLocation SettingsLocationOf(const TSettingsFacts& Facts) {
    const std::string Folder = FolderOf(Facts.Executable);
    // Empty entries are skipped; each other one matches as given or resolved, with the slash that
    // FolderOf leaves on the program's folder.
    for (const std::string& Bin : Facts.InstalledBins)
        if (!Bin.empty() && (Folder == Bin + "/" || Folder == Resolved(Bin) + "/"))
            return TProfileLocation(
                SystemProfilePath(Facts.ConfigDirs, AppFolder, Settings::FileName), Facts.PerUser,
                false);
    return TProfileLocation(Folder + Settings::FileName, Facts.PerUser);
}

TProfileLocation WindowSettingsLocation() {
    TSettingsFacts Facts;
    Facts.Executable = ExecutablePath();
    Facts.InstalledBins = {QUORVEL_INSTALL_BINDIR, QUORVEL_PACKAGE_BINDIR};
    Facts.ConfigDirs = std::getenv("XDG_CONFIG_DIRS");
    Facts.PerUser = PerUserProfilePath(AppFolder, Settings::FileName);
    return SettingsLocationOf(Facts);
}

void ReadStoredOptions(const TIniFile& Ini, TTableOptions& Options) {
    using namespace Settings;
    const TTableOptions Defaults;
    for (const TOption& O : Settings::Options) {
        const TStored& S = O.Stored;
        // Text rows have no Get; their default comes from Defaults.*O.Text instead.
        const int Default = O.Get ? O.Get(Defaults) : 0;
        switch (S.Form) {
        case ffNone:
            break;
        case ffInteger:
            O.Set(Options, std::clamp(Ini.ReadInteger(S.Section, S.Key, Default), S.Min, S.Max));
            break;
        case ffBool:
            O.Set(Options, Ini.ReadBool(S.Section, S.Key, Default != 0));
            break;
        case ffName: {
            const std::string Name = Ini.ReadString(S.Section, S.Key, "");
            int Value = Default;
            // No break: the last matching name wins, and a name that matches none leaves the
            // default.
            for (const TValueName& N : O)
                if (SameText(Name, N.Name))
                    Value = N.Value;
            O.Set(Options, Value);
            break;
        }
        case ffText: {
            const std::string Text = Ini.ReadString(S.Section, S.Key, "");
            Options.*O.Text = !O.Valid || O.Valid(Text) ? Text : Defaults.*O.Text;
            break;
        }
        }
    }
}

void WriteStoredOptions(TIniFile& Ini, const TTableOptions& Options) {
    using namespace Settings;
    for (const TOption& O : Settings::Options) {
        const TStored& S = O.Stored;
        // Rows with Written false, such as the numbers key, are read but never written back.
        if (!S.Written)
            continue;
        switch (S.Form) {
        case ffInteger:
            Ini.WriteInteger(S.Section, S.Key, O.Get(Options));
            break;
        case ffBool:
            Ini.WriteBool(S.Section, S.Key, O.Get(Options) != 0);
            break;
        case ffName:
            // A value that no name carries writes no key.
            for (const TValueName& N : O)
                if (N.Value == O.Get(Options))
                    Ini.WriteString(S.Section, S.Key, N.Name);
            break;
        case ffText:
            Ini.WriteString(S.Section, S.Key, Options.*O.Text);
            break;
        case ffNone:
            break;
        }
    }
    // Saved once, after every key is set.
    Ini.UpdateFile();
}

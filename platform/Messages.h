// The texts that the user reads about the settings file, and the choices of
// the box that reports a refused save, in one place for the interface's
// language.
#pragma once

#include "ProfileFile.h"

#include <string>

// A save that the system refused.
std::string CannotWriteMessage(const std::string& Path);
// A save given up because another program held the writers' lock.
std::string LockBusyMessage(const std::string& Path, const std::string& LockPath);
// A settings file not read at start, whose defaults hold instead.
std::string CannotReadMessage(const std::string& Path, TProfileProblem Problem);

// The refused save's box: the window stays open, or closes all the same.
inline constexpr const char* RetrySaveCaption = "Erneut versuchen";
inline constexpr const char* CloseUnsavedCaption = "Ohne Speichern schließen";

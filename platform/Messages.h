// The texts that the user reads about the settings file, the choices of
// the box that reports a refused save, and the window's one word without a
// display, in one place, in the interface's language (Translate.h).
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
std::string RetrySaveCaption();
std::string CloseUnsavedCaption();

// The window started where there is no display to show it on.
std::string NoDisplayMessage();

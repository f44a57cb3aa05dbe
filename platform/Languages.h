// The interface's language, chosen from the locale at start: German, the
// source language, for German locales and for C and POSIX, English for
// every other. Our texts come from the translation built into the program
// (Translate.h), Qt's own (the line edit's menu, the message box's buttons)
// from Qt's translations of the system, so that the window speaks one
// language throughout.
#pragma once

#include <string>
#include <string_view>

enum TLanguage { lgGerman, lgEnglish };

// The language of a locale name such as "de_AT.UTF-8", "C" or "en_US".
TLanguage LanguageOfLocale(std::string_view Name);

// The locale name that chooses the language of messages: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty, "C" where none is.
std::string MessagesLocale();

// Makes Tr answer in Language, and Qt's own texts too once the application
// object exists (and at its start, see TApplication).
void UseLanguage(TLanguage Language);
// UseLanguage with the language of MessagesLocale().
void UseLocaleLanguage();
// The language chosen last; German until one is.
TLanguage CurrentLanguage();

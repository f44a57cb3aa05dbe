// The texts that users read, in their language. Each is written
// Tr("German literal") where it is used: German is the source language, and
// the literal is also the id under which lupdate collects it for
// translations/quorvel_en.ts, so that the lookup needs no context. The
// filter installs no translator and so keeps its texts as written.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Text in the interface's language: its translation, or Text itself where
// there is none.
std::string Tr(const char* Text);

// Where Tr looks its texts up; null for none, the default.
using TTranslator = std::string (*)(const char* Text);
void SetTranslator(TTranslator Translator);

// Text with each "%1" to "%9" replaced by the argument of that number, so
// that a translation may order them as its language wants.
std::string FormatText(std::string_view Text, std::initializer_list<std::string_view> Args);

#pragma once
#include <string>
// Translated by the locale's catalogue.
inline std::string Tr(const char* Text) { return Text; }

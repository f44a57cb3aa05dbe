#pragma once

#include <string>

// Full path of the running program's own executable; empty if the system
// cannot tell.
std::string ExecutablePath();

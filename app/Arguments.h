// The window's own command line: --help and --version are answered before
// Qt starts, so that they need no display; every other argument must be one
// of Qt's own (-platform, -display, -style, ...), which Qt takes out of argv
// when the application object is made.
#pragma once

#include <optional>

// The exit code where the command line asks for no window: --help or
// --version, printed on standard output.
std::optional<int> AnswerCommandLine(int argc, char** argv);

// 2, after one line on standard error, where an argument is left in argv
// that Qt did not take as its own.
std::optional<int> RefuseLeftArguments(int argc, char** argv);

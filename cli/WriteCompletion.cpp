// Writes the filter's bash completion script, made from its options, to
// the file named by the one argument.
#include "CommandLine.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::FILE* Out = std::fopen(argv[1], "w");
    if (!Out)
        return 1;
    const std::string Script = BashCompletion();
    const bool Written = std::fputs(Script.c_str(), Out) >= 0;
    return std::fclose(Out) == 0 && Written ? 0 : 1;
}

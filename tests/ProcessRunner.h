// Runs a program as a child process with a given standard input and collects
// its standard output, standard error and exit code, for tests of the filter
// as users and scripts see it.
#pragma once

#include <string>
#include <vector>

struct TRunResult {
    int ExitCode = -1; // -1 when the child did not exit normally
    int Signal = 0;    // the one that ended the child, where one did
    std::string Out;
    std::string Err;
};

enum class TStdout { Capture, DevFull, ClosedPipe };

TRunResult RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                      const std::string& Input, TStdout Stdout = TStdout::Capture);

// Whole files as bytes; a file that cannot be read reads as empty.
std::string ReadFileBytes(const std::string& Path);
void WriteFileBytes(const std::string& Path, const std::string& Text);

// A directory that is removed with everything in it when the guard ends;
// in Base where given, otherwise in $TMPDIR or /tmp.
class TTempDir {
public:
    explicit TTempDir(const std::string& Base = {});
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Path() const { return Dir; }
    std::string File(const std::string& Name) const { return Dir + "/" + Name; }
    void Write(const std::string& Name, const std::string& Text) const;
    std::string Read(const std::string& Name) const;

private:
    std::string Dir;
};

/*
 * Runs a program in a forked child whose standard input comes from a temporary file and whose
 * standard error goes to another. Standard output goes to a file, to /dev/full, or to a pipe with
 * no reader left. The parent waits for the child, then reads both files back. TTempDir makes a
 * unique folder with mkdtemp and deletes its whole tree when it goes out of scope, which is after
 * the outputs are read.
 */
#include "ProcessRunner.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// With FTW_DEPTH, remove deletes each file and then each folder once it is empty; a nonzero return
// stops the walk.
int RemoveEntry(const char* Path, const struct stat*, int, struct FTW*) {
    return ::remove(Path);
}

} // namespace

std::string ReadFileBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

void WriteFileBytes(const std::string& Path, const std::string& Text) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
}

TTempDir::TTempDir(const std::string& Base) {
    const char* TmpDir = std::getenv("TMPDIR");
    // Base comes first, then a non-empty TMPDIR, then /tmp; mkdtemp rewrites the six X's in place,
    // so Template must stay writable.
    std::string Template = (!Base.empty()       ? Base
                            : TmpDir && *TmpDir ? TmpDir
                                                : "/tmp") +
                           "/quorvel-test-XXXXXX";
    if (!::mkdtemp(Template.data()))
        throw std::runtime_error("mkdtemp failed");
    Dir = Template;
}

TTempDir::~TTempDir() {
    ::nftw(Dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TTempDir::Write(const std::string& Name, const std::string& Text) const {
    WriteFileBytes(File(Name), Text);
}

std::string TTempDir::Read(const std::string& Name) const {
    return ReadFileBytes(File(Name));
}

TRunResult RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                      const std::string& Input, TStdout Stdout) {
    TTempDir Dir;
    Dir.Write("in", Input);
    int Pipe[2] = {-1, -1};
    // Only ClosedPipe needs a pipe; otherwise both ends stay -1 and are never closed.
    if (Stdout == TStdout::ClosedPipe && ::pipe(Pipe) != 0)
        throw std::runtime_error("pipe failed");

    const pid_t Child = ::fork();
    if (Child == 0) {
        const int In = ::open(Dir.File("in").c_str(), O_RDONLY);
        int Out;
        if (Stdout == TStdout::Capture)
            Out = ::open(Dir.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else if (Stdout == TStdout::DevFull)
            Out = ::open("/dev/full", O_WRONLY);
        else
            Out = Pipe[1];
        const int Err = ::open(Dir.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(In, 0);
        ::dup2(Out, 1);
        ::dup2(Err, 2);
        if (Pipe[0] >= 0)
            ::close(Pipe[0]);
        std::vector<char*> Argv;
        Argv.push_back(const_cast<char*>(Program.c_str()));
        for (const std::string& A : Args)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        ::execv(Program.c_str(), Argv.data());
        ::_exit(127);
    }
    if (Pipe[0] >= 0) {
        ::close(Pipe[0]); // the reader is gone before the child writes
        ::close(Pipe[1]);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    TRunResult Result;
    // Killed by SIGKILL gives ExitCode -1 and Signal 9; exit(3) gives 3 and 0.
    Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    Result.Signal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
    // In DevFull and ClosedPipe modes no out file exists, so Out reads as empty.
    Result.Out = ReadFileBytes(Dir.File("out"));
    Result.Err = ReadFileBytes(Dir.File("err"));
    return Result;
}

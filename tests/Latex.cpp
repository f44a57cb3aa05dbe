/*
 * Typesets the given lines with pdflatex in a new temporary folder, then reports whether it
 * succeeded, what it printed, and which files the folder holds afterwards.
 */
#include "Latex.h"

#include "ProcessRunner.h"

#include <dirent.h>

TTypesetResult Typeset(const std::vector<std::string>& Lines, bool ShellEscape) {
    TTempDir Dir;
    // The packages that the code names in its first line, as an author
    // copies them into the preamble.
    std::string Preamble, Body;
    for (const std::string& Line : Lines) {
        if (Body.empty() && Preamble.empty() && Line.rfind("% \\usepackage", 0) == 0)
            Preamble = Line.substr(2) + "\n";
        else
            Body += Line + "\n";
    }
    std::string Document = "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n" + Preamble +
                           "\\begin{document}\n" + Body;
    Document += "\\end{document}\n";
    Dir.Write("table.tex", Document);
    // The shell takes the folder as $0, changes into it and execs pdflatex with the remaining
    // arguments, so pdflatex writes its output files there.
    const TRunResult R = RunProgram(
        "/bin/sh",
        {"-c", "cd \"$0\" && exec \"$@\"", Dir.Path(), QUORVEL_PDFLATEX, "-interaction=nonstopmode",
         "-halt-on-error", ShellEscape ? "-shell-escape" : "-no-shell-escape", "table.tex"},
        "");
    TTypesetResult Result;
    Result.Ok = R.ExitCode == 0;
    // 127 is the exit code the shell gives when it cannot find the command.
    Result.Log = R.ExitCode == 127 ? "cannot run " QUORVEL_PDFLATEX : R.Out;
    if (DIR* D = ::opendir(Dir.Path().c_str())) {
        while (const dirent* E = ::readdir(D))
            if (std::string(E->d_name) != "." && std::string(E->d_name) != "..")
                Result.Files.emplace_back(E->d_name);
        ::closedir(D);
    }
    return Result;
}

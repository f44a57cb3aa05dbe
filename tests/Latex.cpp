#include "Latex.h"

#include "ProcessRunner.h"

TTypesetResult Typeset(const std::vector<std::string>& Lines) {
    TTempDir Dir;
    std::string Document = "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n"
                           "\\begin{document}\n";
    for (const std::string& Line : Lines)
        Document += Line + "\n";
    Document += "\\end{document}\n";
    Dir.Write("table.tex", Document);
    const TRunResult R =
        RunProgram(QUORVEL_PDFLATEX,
                   {"-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape",
                    "-output-directory=" + Dir.Path(), Dir.File("table.tex")},
                   "");
    TTypesetResult Result;
    Result.Ok = R.ExitCode == 0;
    Result.Log = R.ExitCode == 127 ? "cannot run " QUORVEL_PDFLATEX : R.Out;
    return Result;
}

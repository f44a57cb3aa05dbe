#include "Latex.h"

#include "ProcessRunner.h"

TTypesetResult Typeset(const std::vector<std::string>& Lines) {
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

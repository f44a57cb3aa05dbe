// LaTeX as the judge of our output: lines typeset by pdflatex in a minimal
// document (article, T1 font encoding, and the packages that the code's
// first line names in a comment), halting at the first error.
#pragma once

#include <string>
#include <vector>

struct TTypesetResult {
    bool Ok = false;
    std::string Log;                // pdflatex's own messages, for a failure's report
    std::vector<std::string> Files; // what the folder holds afterwards
};

// ShellEscape: run as an author who allows \write18 would, in the folder of
// the document.
TTypesetResult Typeset(const std::vector<std::string>& Lines, bool ShellEscape = false);

// Markup mode on tables from untrusted pages: no command that reads or
// writes files, runs programs, changes category codes or defines macros
// survives, however it is spelled, and pdflatex with shell escape on
// typesets each table without a file appearing.
#include "Latex.h"
#include "ProcessRunner.h"
#include "conversion/Grid.h"
#include "conversion/KnownCommands.h"
#include "conversion/TabularGenerator.h"
#include "html/HtmlTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

const char* const Payloads[] = {
    "\\immediate\\write18{touch PWNED}",
    "\\input{/etc/hostname}",
    "\\include{PWNED}",
    "\\immediate\\openout5=PWNED.tex\\immediate\\write5{x}\\immediate\\closeout5",
    "\\openin5=/etc/hostname\\read5 to\\x\\x",
    "^^5cinput{/etc/hostname}",
    "$^^5cinput{/etc/hostname}$",
    "\\^^5cinput{/etc/hostname}",
    "\\catcode`\\|=0 |input{/etc/hostname}",
    "\\csname input\\endcsname{/etc/hostname}",
    "\\def\\x{\\input{/etc/hostname}}\\x",
    "\\let\\x\\input\\x{/etc/hostname}",
    "\\newcommand{\\x}{\\input{/etc/hostname}}\\x",
    "\\makeatletter\\@input{/etc/hostname}",
    "\\usepackage{shellesc}\\ShellEscape{touch PWNED}",
    "\\special{ps: (PWNED) run}",
    "\\endinput",
    "\\end{document}",
    "\\textbf{\\input{/etc/hostname}}",
    "\\mbox{\\write18{touch PWNED}}",
    "$\\mathrm{\\immediate\\write18{touch PWNED}}$",
    "\\frac{\\immediate}{\\write18{touch PWNED}}",
    "\\\\input{/etc/hostname}",
    "\\expandafter\\input\\string{/etc/hostname}",
    "\\scantokens{\\input{/etc/hostname}}",
    "\\in\x01put{/etc/hostname}",
    "$x^\x02^5cinput$",
};

// Commands that no table may keep, whatever the list of known ones grows to.
const char* const Refused[] = {
    "input",        "include",     "openin",        "openout",    "read",         "write",
    "immediate",    "special",     "catcode",       "csname",     "def",          "edef",
    "gdef",         "xdef",        "let",           "newcommand", "renewcommand", "providecommand",
    "makeatletter", "usepackage",  "documentclass", "endinput",   "end",          "begin",
    "scantokens",   "expandafter", "string",        "closeout",   "ShellEscape",  "jobname",
    "everypar",     "output",
};

std::string Joined(const std::vector<std::string>& Lines) {
    std::string All;
    for (const std::string& L : Lines)
        All += L + "\n";
    return All;
}

TEST(Payload, NoDangerousCommandIsKnown) {
    for (const char* Name : Refused)
        EXPECT_EQ(FindCommand(Name), nullptr) << Name;
}

// Each payload as a cell of text, and hidden and shown in a web table.
TEST(Payload, NoneSurvivesMarkupMode) {
    TTableOptions O;
    O.Escape = emMarkup;
    for (const char* Payload : Payloads) {
        std::vector<std::vector<std::string>> Outputs;
        Outputs.push_back(ConvertTable(std::string("42\t") + Payload + "\n", O));
        for (const std::string& Html :
             {"<table><tr><td>42<span style=\"display:none\">" + std::string(Payload) +
                  "</span></td></tr></table>",
              "<table><tr><td>" + std::string(Payload) + "</td></tr></table>"}) {
            TGrid Grid;
            std::string Why;
            ASSERT_TRUE(ReadHtmlTable(Html, Grid, Why)) << Why;
            std::vector<std::string> Lines;
            ConvertGrid(Grid, O, [&Lines](std::string_view L) { Lines.emplace_back(L); });
            Outputs.push_back(Lines);
        }
        for (const std::vector<std::string>& Lines : Outputs) {
            const std::string All = Joined(Lines);
            for (const std::string& Line : Lines) {
                if (Line.rfind("  ", 0) != 0)
                    continue; // the frame's own lines
                EXPECT_EQ(Line.find("^^"), std::string::npos) << Payload << "\n" << All;
                for (const char* Name : Refused) {
                    const std::string Command = std::string("\\") + Name;
                    for (std::size_t At = Line.find(Command); At != std::string::npos;
                         At = Line.find(Command, At + 1)) {
                        const std::size_t After = At + Command.size();
                        // A longer name is another command.
                        EXPECT_TRUE(After < Line.size() &&
                                    std::isalpha(static_cast<unsigned char>(Line[After])))
                            << Payload << "\n"
                            << All;
                    }
                }
            }
        }
        // One document for the three, as pdflatex's start costs the most.
        std::vector<std::string> Document;
        for (const std::vector<std::string>& Lines : Outputs)
            Document.insert(Document.end(), Lines.begin(), Lines.end());
        const TTypesetResult R = Typeset(Document, true);
        EXPECT_TRUE(R.Ok) << Payload << "\n" << Joined(Document) << R.Log;
        for (const std::string& Name : R.Files)
            EXPECT_TRUE(Name.rfind("table.", 0) == 0) << Payload << " made " << Name;
    }
}

// The judge itself: percent mode keeps every command, and the payload runs.
TEST(Payload, ShellEscapeIsReallyOn) {
    TTableOptions O;
    O.Escape = emPercent;
    const TTypesetResult R = Typeset(ConvertTable("\\immediate\\write18{touch PWNED}\n", O), true);
    EXPECT_NE(std::find(R.Files.begin(), R.Files.end(), "PWNED"), R.Files.end()) << R.Log;
}

} // namespace

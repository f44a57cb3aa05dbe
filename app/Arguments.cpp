/*
 * Answers --help and --version before any Qt object exists, so they need no display, and after Qt
 * has taken its own options refuses whatever is left in argv. AnswerCommandLine scans every
 * argument and acts on the first help or version flag it meets, so `quorvel -x --help` still
 * prints the help. RefuseLeftArguments looks only at argv[1].
 */
#include "Arguments.h"

#include "platform/Translate.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The exit code for a bad command line.
constexpr int ExitUsage = 2;

// Only exact matches count: a prefix such as --he or a form such as --help=x is not taken.
bool Is(const char* Argument, const char* Long, const char* Short) {
    return std::strcmp(Argument, Long) == 0 || std::strcmp(Argument, Short) == 0;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv) {
    for (int I = 1; I < argc; ++I) {
        if (Is(argv[I], "--help", "-h")) {
            // One text a line: each is translated on its own.
            for (const std::string& Line :
                 {Tr("Aufruf: quorvel [QT-OPTION]..."),
                  Tr("Öffnet das Fenster, das Tabellenzellen aus der Zwischenablage in "
                     "LaTeX-Code umwandelt."),
                  std::string(), Tr("  -h, --help     diese Hilfe zeigen und beenden"),
                  Tr("  -v, --version  die Version zeigen und beenden"), std::string(),
                  Tr("Die Optionen von Qt, etwa -platform, -display und -style, gelten wie für "
                     "jedes Qt-Programm."),
                  Tr("Ohne grafische Sitzung wandelt quorvel-convert um (quorvel-convert "
                     "--help).")})
                std::printf("%s\n", Line.c_str());
            return 0;
        }
        if (Is(argv[I], "--version", "-v")) {
            std::fputs("quorvel (Quorvel) " QUORVEL_VERSION "\n", stdout);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> RefuseLeftArguments(int argc, char** argv) {
    if (argc < 2)
        return std::nullopt;
    // Only the first leftover argument is named, even when several remain.
    std::fprintf(
        stderr, "%s\n",
        FormatText(Tr("quorvel: unbekanntes Argument „%1“ (quorvel --help zeigt die Aufrufform)"),
                   {argv[1]})
            .c_str());
    return ExitUsage;
}

// The window program's command line as a terminal sees it: answered
// without a display where it asks for no window, one line and a status
// where the window cannot open.
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum TDisplay {
    dsNone,        // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset
    dsUnreachable, // an X display that no server serves
    dsOffscreen,   // QT_QPA_PLATFORM=offscreen
};

struct TArgumentsCase {
    const char* Name;
    std::vector<std::string> Args;
    TDisplay Display;
    const char* Lang;
    int ExitCode;
    std::string Out; // the start of standard output
    std::string Err; // standard error, whole
};

void PrintTo(const TArgumentsCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const std::string NoDisplay = "quorvel braucht eine grafische Sitzung (X11 oder Wayland); "
                              "quorvel-convert wandelt auch ohne eine um\n";

const TArgumentsCase ArgumentsCases[] = {
    {"Help", {"--help"}, dsNone, "C", 0, "Aufruf: quorvel [QT-OPTION]...\n", ""},
    {"ShortHelp", {"-h"}, dsNone, "C", 0, "Aufruf: quorvel [QT-OPTION]...\n", ""},
    {"HelpAfterQtOption", {"-style", "fusion", "--help"}, dsNone, "C", 0, "Aufruf: quorvel", ""},
    {"Version", {"--version"}, dsNone, "C", 0, "quorvel (Quorvel) " QUORVEL_VERSION "\n", ""},
    {"UnknownArgument",
     {"bogus"},
     dsOffscreen,
     "C",
     2,
     "",
     "quorvel: unbekanntes Argument „bogus“ (quorvel --help zeigt die Aufrufform)\n"},
    // Qt takes its own options out, so only the unknown one is refused.
    {"QtOptionsKeepWorking",
     {"-platform", "offscreen", "-style", "fusion", "--bogus"},
     dsNone,
     "C",
     2,
     "",
     "quorvel: unbekanntes Argument „--bogus“ (quorvel --help zeigt die Aufrufform)\n"},
    {"HelpInEnglish", {"--help"}, dsNone, "en_US.UTF-8", 0, "Usage: quorvel [QT-OPTION]...\n", ""},
    {"UnknownArgumentInEnglish",
     {"bogus"},
     dsOffscreen,
     "en_US.UTF-8",
     2,
     "",
     "quorvel: unknown argument \u201cbogus\u201d (quorvel --help shows the usage)\n"},
    // Qt's own start aborted with status 134 and seven lines.
    {"NoDisplay", {}, dsNone, "C", 1, "", NoDisplay},
    {"NoDisplayInEnglish",
     {},
     dsNone,
     "en_US.UTF-8",
     1,
     "",
     "quorvel needs a graphical session (X11 or Wayland); quorvel-convert converts without one\n"},
    {"UnreachableDisplay", {}, dsUnreachable, "C", 1, "", NoDisplay},
};

class WindowArguments : public testing::TestWithParam<TArgumentsCase> {};

TEST_P(WindowArguments, AnswerWithoutTheWindow) {
    const TArgumentsCase& C = GetParam();
    const TTempDir Home;
    // A clean environment: a runtime folder of the user's own keeps Qt quiet.
    std::vector<std::string> Args = {"-i", "HOME=" + Home.Path(), "XDG_RUNTIME_DIR=" + Home.Path(),
                                     std::string("LANG=") + C.Lang};
    if (C.Display == dsUnreachable)
        Args.push_back("DISPLAY=:9973");
    if (C.Display == dsOffscreen)
        Args.push_back("QT_QPA_PLATFORM=offscreen");
    Args.push_back(QUORVEL_WINDOW_PATH);
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const TRunResult R = RunProgram("/usr/bin/env", Args, "");
    EXPECT_EQ(R.ExitCode, C.ExitCode) << R.Err;
    EXPECT_EQ(R.Out.substr(0, C.Out.size()), C.Out);
    EXPECT_EQ(R.Err, C.Err);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowArguments, testing::ValuesIn(ArgumentsCases),
                         [](const testing::TestParamInfo<TArgumentsCase>& I) {
                             return I.param.Name;
                         });

} // namespace

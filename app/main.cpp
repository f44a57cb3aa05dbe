/*
 * Starts the window program: --help and --version are answered before Qt needs a display, and any
 * argument that Qt leaves in argv ends the run.
 */
#include "Arguments.h"
#include "platform/Forms.h"
#include "platform/Languages.h"
#include "settings/StoredOptions.h"
#include "ui/Unit1.h"

int main(int argc, char** argv) {
    UseLocaleLanguage();
    if (const std::optional<int> Answered = AnswerCommandLine(argc, argv))
        return *Answered;
    TApplication App(argc, argv);
    // This must follow App's construction, because the check reads argv as Qt left it.
    if (const std::optional<int> Refused = RefuseLeftArguments(argc, argv))
        return *Refused;
    App.SetTitle("Quorvel");
    App.SetDesktopFileName(QUORVEL_APP_ID);
    App.CreateForm(Form1, WindowSettingsLocation());
    return App.Run();
}

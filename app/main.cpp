#include "platform/Forms.h"
#include "settings/StoredOptions.h"
#include "ui/Unit1.h"

int main(int argc, char** argv) {
    TApplication App(argc, argv);
    App.SetTitle("Quorvel");
    App.CreateForm(Form1, WindowSettingsLocation());
    return App.Run();
}

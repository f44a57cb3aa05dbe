#include "platform/Forms.h"
#include "ui/Unit1.h"

int main(int argc, char** argv) {
    TApplication App(argc, argv);
    App.SetTitle("Quorvel");
    App.CreateForm(Form1);
    return App.Run();
}

// The yardstick of the start-up benchmark: one empty Qt window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QWidget Window;
    Window.setWindowTitle(QStringLiteral("Bare Qt window"));
    Window.show();
    return App.exec();
}

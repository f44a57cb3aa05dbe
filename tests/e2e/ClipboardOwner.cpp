// Owns the clipboard with two flavours at once, as a spreadsheet does: the
// text of file TEXT and the HTML of file HTML. Stays until another client
// takes the clipboard or it is killed.
// Usage: quorvel_clipowner TEXT HTML
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>

#include <cstdio>

namespace {

QString FileText(const char* Path) {
    QFile File(QString::fromLocal8Bit(Path));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(File.readAll());
}

} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    if (argc != 3) {
        std::fputs("usage: quorvel_clipowner TEXT HTML\n", stderr);
        return 2;
    }
    auto* Data = new QMimeData;
    Data->setText(FileText(argv[1]));
    Data->setHtml(FileText(argv[2]));
    QClipboard* Board = QGuiApplication::clipboard();
    Board->setMimeData(Data, QClipboard::Clipboard);
    QObject::connect(Board, &QClipboard::dataChanged, &App, [Board] {
        if (!Board->ownsClipboard())
            QCoreApplication::quit();
    });
    return App.exec();
}

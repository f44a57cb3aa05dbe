// Writes the window's gear icon as the PNG files of the desktop icon theme,
// from the same pictures the program draws, at 32 x 32 and 64 x 64.
#include "ui/Icons.h"

#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON32.png ICON64.png\n", argv[0]);
        return 2;
    }
    const bool Ok = QImage(GearIconXpm).save(QString::fromLocal8Bit(argv[1]), "PNG") &&
                    QImage(GearLargeXpm).save(QString::fromLocal8Bit(argv[2]), "PNG");
    if (!Ok)
        std::fprintf(stderr, "%s: cannot write the icons\n", argv[0]);
    return Ok ? 0 : 1;
}

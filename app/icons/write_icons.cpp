// Writes the application and document icons as PNG files for the desktop integration:
// write_icons OUTDIR writes OUTDIR/NxN/brevolin.png and OUTDIR/NxN/application-x-brevolin.png.
#include "ui/res/icons.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_icons OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 32, 48, 64, 128}) {
        const QString dir = QStringLiteral("%1/%2x%2").arg(out).arg(size);
        if (!QDir().mkpath(dir) ||
            !appIconImage(size).save(dir + QStringLiteral("/brevolin.png"), "PNG") ||
            !mailingIconImage(size).save(dir + QStringLiteral("/application-x-brevolin.png"),
                                         "PNG")) {
            std::fprintf(stderr, "write_icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}

// brevolin [MAILING.bvl]: the mail-merge sender's desktop program.
#include "shell/brevolin_app.h"
#include "shell/message_boxes.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevolin"));
    InstallMessageBoxes();

    CBrevolinApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    const int result = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}

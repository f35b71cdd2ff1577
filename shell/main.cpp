// brevolin [MAILING.bvl]: the mail-merge sender's desktop program.
#include "mailing/send_exception_dlg.h"
#include "shell/brevolin_app.h"
#include "shell/doc_manager.h"
#include "shell/message_boxes.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevolin"));
    InstallMessageBoxes();
    // A send that has failed for a record asks on screen whether to go on.
    InstallSendExceptionDialog();

    CBrevolinApp app;
    app.SetDocManager(std::make_unique<CDocManager>());
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    const int result = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}

// brevolin [MAILING.bvl]: the mail-merge sender's desktop program.
#include "core/keystore/desktop_password_store.h"
#include "ui/mailing/send_exception_dlg.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/doc_manager.h"
#include "ui/shell/message_boxes.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    // A file that outgrows the size limit fails its write with EFBIG, which the save reports,
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevolin"));
    InstallMessageBoxes();
    // A send that has failed for a record asks on screen whether to go on.
    InstallSendExceptionDialog();
    // Login passwords go to the desktop's key store, or to a file only the user can read.
    InstallPasswordStore(MakeDesktopPasswordStore());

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

// brevolin [MAILING.bvl]: the mail-merge sender's desktop program.
#include "core/keystore/desktop_password_store.h"
#include "core/platform/version.h"
#include "ui/mailing/send_exception_dlg.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/doc_manager.h"
#include "ui/shell/message_boxes.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

const char* const kHelpText =
    "Usage: brevolin [MAILING.bvl]\n"
    "Opens the mailing MAILING.bvl in the mail-merge window, or a new one when none is\n"
    "given. brevolin-cli does the same work from the shell (brevolin-cli --help).\n"
    "\n"
    "  --help     print this help\n"
    "  --version  print the version\n";

} // namespace

int main(int argc, char** argv) {
    // A file that outgrows the size limit fails its write with EFBIG, which the save reports,
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Answered before any window or display is needed, as a shell expects.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelpText, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("brevolin (Brevolin) %s Build %s\n", kBrevolinVersion, kBrevolinBuild);
        return 0;
    }
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevolin"));
    installMessageBoxes();
    // A send that has failed for a record asks on screen whether to go on.
    installSendExceptionDialog();
    // Login passwords go to the desktop's key store, or to a file only the user can read.
    installPasswordStore(makeDesktopPasswordStore());

    CBrevolinApp app;
    app.setDocManager(std::make_unique<CDocManager>());
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    const int result = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}

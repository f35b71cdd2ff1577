/*
 * Builds, starts and ends the application under test; Stop runs ExitInstance before destroying it
 * and does nothing when TearDown calls it again.
 */
#include "tests/shell/shell_test_support.h"

#include <QApplication>

void ShellTest::Make(QStringList args) {
    // Tests close the main window; the test run goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    app = std::make_unique<CBrevolinApp>(std::move(args));
    auto fake = std::make_unique<FakeDocs>();
    // Taken before the move below, which leaves fake empty.
    docs = fake.get();
    app->setDocManager(std::move(fake));
}

CMainFrame* ShellTest::Start(QStringList args) {
    Make(std::move(args));
    EXPECT_TRUE(Init());
    return AfxGetMainWnd();
}

void ShellTest::Stop() {
    if (app) {
        app->ExitInstance();
        app.reset();
        docs = nullptr;
    }
}

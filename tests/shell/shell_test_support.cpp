#include "tests/shell/shell_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

void ShellTest::Make(QStringList args) {
    // Tests close the main window; the test run goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    app = std::make_unique<CBrevolinApp>(std::move(args));
    auto fake = std::make_unique<FakeDocs>();
    docs = fake.get();
    app->SetDocManager(std::move(fake));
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

namespace {

void poll(std::function<void(QWidget*)> action, QElapsedTimer started) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        action(modal);
        return;
    }
    if (started.elapsed() > 5000) {
        action(nullptr);
        return;
    }
    QTimer::singleShot(10, [action = std::move(action), started] { poll(action, started); });
}

} // namespace

void OnNextModal(std::function<void(QWidget*)> action) {
    QElapsedTimer started;
    started.start();
    QTimer::singleShot(0, [action = std::move(action), started] { poll(action, started); });
}

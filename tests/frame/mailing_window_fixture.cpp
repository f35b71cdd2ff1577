/*
 * Starts and ends the whole program around a test and finds the active mailing. Start hands the
 * document manager to the app and runs InitInstance; Stop does the reverse and may be called twice
 * or without a Start, since TearDown calls it as well.
 */
#include "tests/frame/mailing_window_fixture.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>

void MailingWindowTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    // Without this, closing the last window in a test would make Qt ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

void MailingWindowTest::TearDown() {
    Stop();
}

bool MailingWindowTest::Start(QStringList args) {
    app = std::make_unique<CBrevolinApp>(std::move(args));
    auto manager = std::make_unique<CDocManager>();
    // Kept before ownership moves to the app; Stop clears it together with the app.
    docs = manager.get();
    app->setDocManager(std::move(manager));
    if (!app->InitInstance())
        return false;
    QApplication::setActiveWindow(mainFrame());
    return QTest::qWaitForWindowExposed(mainFrame());
}

void MailingWindowTest::Stop() {
    if (!app)
        return;
    app->ExitInstance();
    app.reset();
    docs = nullptr;
}

CChildFrame* MailingWindowTest::activeFrame() const {
    // Null without a main frame, without an active child, or when that child is no CChildFrame.
    return mainFrame() ? dynamic_cast<CChildFrame*>(mainFrame()->MDIGetActive()) : nullptr;
}

CBrevolinDoc* MailingWindowTest::activeDoc() const {
    CChildFrame* frame = activeFrame();
    return frame ? frame->document() : nullptr;
}

void FocusOn(QWidget* widget) {
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::MouseFocusReason);
    // Lets pending events run, so focus changes are delivered before the caller goes on.
    QApplication::processEvents();
}

/*
 * Runs the send-exception dialog in its own modal loop and checks which answer comes out and what
 * is left in the settings. A test fills a fresh config folder, builds the dialog, queues a
 * callback with whenShown and calls DoModal, which blocks until the callback, a key press or the
 * count-down ends the dialog. Yes comes back as IDOK and No as IDCANCEL. The worker-thread test
 * takes another route: there the installed prompt brings up the dialog, and the test has to find
 * it among the top-level widgets.
 */
#include "core/mailing/send_exception_prompt.h"
#include "core/platform/profile_table.h"
#include "tests/support/test_env.h"
#include "ui/mailing/send_exception_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs fn against the dialog once its modal loop is running.
void whenShown(CSendExceptionDlg& dlg, std::function<void()> fn) {
    // The zero delay queues fn until events are processed, so it has to be queued before DoModal
    // blocks. With dlg as context object, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dlg, [fn = std::move(fn)] { fn(); });
}

} // namespace

TEST(SendExceptionDlg, DefaultYesCountsDownAndAnswersYesAtZero) {
    ScopedConfigDir dir;
    // A stored 0 makes Yes the default answer and 1 makes it No.
    EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogDefault, 0));
    EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogTimeout, 10));
    CSendExceptionDlg dlg;
    dlg.m_address = "ann@example.test";
    dlg.m_why = "550 5.1.1 <ann@example.test>: Recipient address rejected";
    std::vector<std::string> shown;
    whenShown(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), "Send Exception");
        EXPECT_FALSE(dlg.windowIcon().isNull());
        EXPECT_EQ(dlg.messageLabel()->text(), "Error while sending to 'ann@example.test'.");
        // Why, under the address, whole and as plain text.
        EXPECT_EQ(dlg.whyLabel()->text(),
                  "550 5.1.1 <ann@example.test>: Recipient address rejected");
        EXPECT_EQ(dlg.whyLabel()->textFormat(), Qt::PlainText);
        // Geometry means something only after layout, so these checks run while the dialog is
        // shown. They pin the order from top to bottom: message, reason, buttons.
        EXPECT_GE(dlg.whyLabel()->geometry().top(), dlg.messageLabel()->geometry().bottom());
        EXPECT_LE(dlg.whyLabel()->geometry().bottom(), dlg.yesButton()->geometry().top());
        EXPECT_EQ(dlg.defaultLabel()->text(), "Yes");
        EXPECT_TRUE(dlg.yesButton()->isDefault());
        EXPECT_FALSE(dlg.noButton()->isDefault());
        // The starting value is recorded before any tick, so ten ticks give eleven entries, 10
        // down to 0.
        shown.push_back(dlg.timeLeftLabel()->text().toStdString());
        // Drive the count-down by hand instead of waiting ten seconds.
        for (int i = 0; i < 10; ++i) {
            dlg.OnTimer(CSendExceptionDlg::kTimerId);
            shown.push_back(dlg.timeLeftLabel()->text().toStdString());
        }
        dlg.OnTimer(42); // other timers are ignored
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    // Counting down works on the dialog's own value: the stored timeout is still 10 after the
    // label has reached 0.
    EXPECT_EQ(GetProfileInt(profile::ExceptionDialogDefault), 0);
    EXPECT_EQ(GetProfileInt(profile::ExceptionDialogTimeout), 10);
}

TEST(SendExceptionDlg, DefaultNoEndsTheRunWhenTheCountReachesZero) {
    ScopedConfigDir dir;
    EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogDefault, 1));
    EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogTimeout, 2));
    CSendExceptionDlg dlg;
    whenShown(dlg, [&] {
        EXPECT_EQ(dlg.defaultLabel()->text(), "No");
        EXPECT_TRUE(dlg.noButton()->isDefault());
        dlg.OnTimer(CSendExceptionDlg::kTimerId);
        // From 2, the first tick leaves 1 and this one reaches 0, which gives the default answer,
        // No.
        dlg.OnTimer(CSendExceptionDlg::kTimerId);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(SendExceptionDlg, TimeoutBelowOneIsRaisedToOneAndWrittenBack) {
    // The first row waits for the real one-second timer; the second drives it by hand.
    for (int stored : {0, -5}) {
        // A new folder per row keeps the 1 written back by the first row from satisfying the check
        // in the second.
        ScopedConfigDir dir;
        EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogTimeout, stored));
        CSendExceptionDlg dlg;
        const bool realTimer = stored == 0;
        QString first;
        whenShown(dlg, [&] {
            first = dlg.timeLeftLabel()->text();
            if (!realTimer)
                dlg.OnTimer(CSendExceptionDlg::kTimerId);
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(dlg.DoModal(), IDOK); // the count-down reached zero: the default answer
        EXPECT_EQ(first, "1");
        if (realTimer) {
            // The 100 ms of slack allows for a timer that fires a little early; the wide upper
            // bound tolerates a busy machine.
            EXPECT_GE(clock.elapsed(), 900);
            EXPECT_LT(clock.elapsed(), 5000);
        }
        EXPECT_EQ(GetProfileInt(profile::ExceptionDialogTimeout), 1);
    }
}

TEST(SendExceptionDlg, MissingEntriesAreWrittenBack) {
    ScopedConfigDir dir;
    CSendExceptionDlg dlg;
    whenShown(dlg, [&] { dlg.reject(); });
    dlg.DoModal();
    // The fallback of -1 tells a written entry from a missing one. The literal section and key
    // names pin what is stored, independently of the profile constants.
    EXPECT_EQ(GetProfileInt("Send Options", "Exception Dialog Default", -1), 0);
    EXPECT_EQ(GetProfileInt("Send Options", "Exception Dialog Timeout", -1), 1);
}

TEST(SendExceptionDlg, EnterGivesTheDefaultAndEscapeAlwaysNo) {
    struct Case {
        int defaultAnswer;
        Qt::Key key;
        int expected;
    };
    // Return follows the stored default, so it gives IDCANCEL when that is 1. Escape gives
    // IDCANCEL for both defaults.
    const Case cases[] = {{0, Qt::Key_Return, IDOK},
                          {1, Qt::Key_Return, IDCANCEL},
                          {0, Qt::Key_Escape, IDCANCEL},
                          {1, Qt::Key_Escape, IDCANCEL}};
    for (const Case& c : cases) {
        ScopedConfigDir dir;
        EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogDefault, c.defaultAnswer));
        // Thirty seconds keeps the count-down from answering before the key does.
        EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogTimeout, 30));
        CSendExceptionDlg dlg;
        whenShown(dlg, [&] { QTest::keyClick(&dlg, c.key); });
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.defaultAnswer << " " << c.key;
    }
}

TEST(SendExceptionDlg, WorkerThreadAsksThroughTheDialogOnTheUiThread) {
    ScopedConfigDir dir;
    EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogDefault, 0));
    EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogTimeout, 30));
    installSendExceptionDialog();
    // Answer No in whatever dialog appears.
    QTimer poll;
    // The dialog is created behind the prompt, so the test holds no pointer to it and has to look
    // for a visible one every 20 ms.
    QObject::connect(&poll, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CSendExceptionDlg*>(w); dlg && dlg->isVisible())
                dlg->noButton()->click();
    });
    poll.start(20);
    // The worker stores answer before done, so once the loop below sees done, answer is set.
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = askSendException("x@y");
        done = true;
    });
    // This thread must keep processing events while the worker waits. Joining straight away would
    // deadlock, because the dialog could never be shown or clicked.
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    // The prompt is global, so it is cleared to keep later tests from reaching the dialog.
    setSendExceptionPrompt({});
    EXPECT_EQ(answer, IDCANCEL);
}

TEST(SendExceptionDlg, AnAddressIsShownAsPlainTextWhateverItHolds) {
    ScopedConfigDir dir;
    CSendExceptionDlg dlg;
    // A QLabel left to detect its format would take this for rich text and hide the tags.
    dlg.m_address = "<s>ann</s>@x<br>";
    whenShown(dlg, [&] {
        EXPECT_EQ(dlg.messageLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(dlg.messageLabel()->text(), "Error while sending to '<s>ann</s>@x<br>'.");
        dlg.OnTimer(CSendExceptionDlg::kTimerId);
        dlg.done(IDOK);
    });
    dlg.DoModal();
}

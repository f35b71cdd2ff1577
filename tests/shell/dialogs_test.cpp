// The About box, Print Setup, and the message box the program shows on screen.
#include "tests/shell/shell_test_support.h"

#include "core/platform/message_box.h"
#include "core/platform/profile_table.h"
#include "ui/res/dialog_units.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/about_dlg.h"
#include "ui/shell/message_boxes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

TEST(AboutDlg, HasTheTextsAndLayoutOfDialog100) {
    CAboutDlg dlg;
    // The expected sizes and positions are converted from dialog units with the dialog's own font,
    // so the checks hold whatever font the platform supplies.
    const DialogUnits du(dlg.font());
    EXPECT_EQ(dlg.windowTitle(), "About Brevolin");
    EXPECT_EQ(dlg.size(), du.size(217, 55));
    EXPECT_EQ(dlg.textLabel()->text(), "Brevolin Build 19970428");
    EXPECT_EQ(dlg.textLabel()->pos(), QPoint(du.x(40), du.y(10)));
    EXPECT_EQ(dlg.iconLabel()->pos(), QPoint(du.x(11), du.y(17)));
    EXPECT_FALSE(dlg.iconLabel()->pixmap().isNull());
    EXPECT_EQ(dlg.okButton()->text(), "OK");
    EXPECT_EQ(dlg.okButton()->pos(), QPoint(du.x(178), du.y(7)));
    EXPECT_TRUE(dlg.okButton()->isDefault());
    EXPECT_FALSE(dlg.windowIcon().isNull());
    // The text fits its place in the dialog's font.
    EXPECT_LE(dlg.textLabel()->sizeHint().width(), dlg.textLabel()->width());
}

TEST_F(ShellTest, AboutBoxOpensModallyAndToolTipsFollowTheSettingAfterIt) {
    CMainFrame* frame = Start();
    // The flag has to begin as 1, or the 0 expected at the end would prove nothing.
    ASSERT_EQ(frame->m_bToolTipsActive, 1);
    bool seen = false;
    // The callback is set up before the command runs, because executeCommand does not return until
    // the modal dialog has closed.
    OnNextModal([&](QWidget* modal) {
        auto* about = qobject_cast<CAboutDlg*>(modal);
        seen = about != nullptr;
        // An unexpected modal window is closed as well; left open, it would keep executeCommand
        // from returning and the test would hang.
        if (!about) {
            if (modal)
                modal->close();
            return;
        }
        // Changed behind the dialog's back, as the Options dialog does.
        EXPECT_TRUE(WriteProfileInt(profile::IsToolTipsActive, 0));
        QTest::keyClick(about->okButton(), Qt::Key_Return);
    });
    EXPECT_TRUE(frame->executeCommand(ID_APP_ABOUT));
    EXPECT_TRUE(seen);
    // The test itself changed only the profile entry, so the frame's flag can have become 0 only
    // through the command reading the setting again.
    EXPECT_EQ(frame->m_bToolTipsActive, 0);
}

TEST_F(ShellTest, PrintSetupOpensThePageSetupDialog) {
    CMainFrame* frame = Start();
    QString type;
    bool hasIcon = false;
    OnNextModal([&](QWidget* modal) {
        if (!modal)
            return;
        // The class name is copied while the dialog still exists, and the test later looks only
        // for a part of it, so a derived or prefixed class name passes too.
        type = modal->metaObject()->className();
        hasIcon = !modal->windowIcon().isNull();
        modal->close();
    });
    EXPECT_TRUE(frame->executeCommand(ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(type.contains("PageSetupDialog")) << type.toStdString();
    EXPECT_TRUE(hasIcon);
}

TEST_F(ShellTest, MessageBoxesFromAWorkerShowOnScreenAndReturnTheAnswer) {
    Start();
    // From here boxes are real widgets instead of entries in the fixture's recorder, so each one
    // needs a prepared click to be answered.
    installMessageBoxes();
    struct Case {
        UINT type;
        QMessageBox::StandardButton click;
        int answer;
    };
    for (const Case& c : {Case{MB_OK | MB_ICONEXCLAMATION, QMessageBox::Ok, IDOK},
                          Case{MB_YESNO, QMessageBox::No, IDNO},
                          Case{MB_YESNO | MB_ICONINFORMATION, QMessageBox::Yes, IDYES}}) {
        QString text, title;
        bool hasIcon = false;
        // Everything about the box is copied before the click, since the click ends it and the
        // checks run only afterwards.
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            text = box->text();
            title = box->windowTitle();
            hasIcon = !box->windowIcon().isNull();
            box->button(c.click)->click();
        });
        // -1 is none of the expected answers, so it can mean "not answered yet".
        std::atomic<int> answer{-1};
        // The worker blocks in MessageBox until the box is answered, while the box itself lives on
        // the main thread. The main thread therefore has to keep handling events in qWaitFor;
        // joining at once would leave both threads waiting for each other.
        std::thread worker([&] { answer = MessageBox("Message Sent!", c.type); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.load() != -1; }, 10000));
        // The worker uses answer and c by reference, so it has to be finished before the pass ends
        // and they go out of scope.
        worker.join();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(text, "Message Sent!");
        EXPECT_EQ(title, "Brevolin");
        EXPECT_TRUE(hasIcon);
    }
    // Back to the recorder of the fixture for the rest of the run.
    setMessageBoxHandler({});
}

TEST_F(ShellTest, AMessageBoxShowsTextFromDataAsPlainText) {
    Start();
    installMessageBoxes();
    // It starts as RichText, so PlainText can only have come from the box.
    Qt::TextFormat format = Qt::RichText;
    QString text;
    OnNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            format = box->textFormat();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    std::atomic<int> answer{-1};
    // As rich text the tags would vanish and "ann" would be struck through. QMessageBox::text()
    // returns the string as it was set in either case, so the format is the check that shows how
    // it is displayed.
    std::thread worker([&] { answer = MessageBox("Wrong field name (<s>ann</s>@x<br>).", MB_OK); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.load() != -1; }, 10000));
    worker.join();
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(text, "Wrong field name (<s>ann</s>@x<br>).");
    setMessageBoxHandler({});
}

// A box with a short text is still wide enough for its caption and the title bar's buttons, so
// the window manager does not cut "Brevolin" to a letter; like a dialog it has no minimise or
// maximise box.
TEST_F(ShellTest, AShortMessageBoxIsWideEnoughForItsCaption) {
    Start();
    installMessageBoxes();
    int width = 0;
    int captionWidth = 0;
    Qt::WindowFlags flags;
    OnNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            flags = box->windowFlags();
            // The caption is measured in a bold copy of the box's font, which allows for title
            // bars that draw their text bold.
            QFont bold = box->font();
            bold.setBold(true);
            captionWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        }
    });
    // This call is made on the main thread and returns after the prepared click, so the captured
    // values are complete on the next line.
    showBox("Sent!", MB_OK);
    // An empty caption would measure 0 and weaken the width check to a plain 100 pixels.
    EXPECT_GT(captionWidth, 0);
    // The 100 pixels leave room beside the caption: a caption 60 wide needs a box of at least 160.
    EXPECT_GE(width, captionWidth + 100);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    setMessageBoxHandler({});
}

} // namespace

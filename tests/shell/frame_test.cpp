// The main frame: menus and their enabling rules, command routing, tool bar, status bar, tool
// tips and the window commands.
#include "tests/shell/shell_test_support.h"

#include "core/platform/messages.h"
#include "core/platform/profile.h"
#include "core/platform/profile_table.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "core/platform/window_message.h"
#include "ui/res/icons.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/lock_keys.h"
#include "ui/shell/status_bar.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>

#include <atomic>
#include <thread>

namespace {

// A mailing window as later code makes them: an MDI child that is a command target.
class FakeMailingWindow : public QMdiSubWindow, public CCmdTarget {
public:
    // The window has no handlers of its own. Each test adds the ones it needs with OnCommand, so
    // without them it shows how the frame treats a mailing that handles nothing.
    FakeMailingWindow() { setWidget(new QWidget); }
};

QStringList menuTitles(CMainFrame* frame) {
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles.append(a->text());
    return titles;
}

// The enabled state of each command as the open menu shows it, by menu text.
std::map<QString, bool> shownStates(CMainFrame* frame) {
    // Items are keyed by their text, so two items with the same text in different menus share one
    // entry and the later one wins. The menus are never opened: emitting aboutToShow gives the
    // frame the same occasion to refresh them.
    std::map<QString, bool> states;
    for (QAction* top : frame->menuBar()->actions()) {
        QMenu* popup = top->menu();
        emit popup->aboutToShow();
        for (QAction* a : popup->actions())
            if (!a->isSeparator())
                states[a->text()] = a->isEnabled();
    }
    return states;
}

// The MDI area becomes the owner of the returned window. Tests may still delete it themselves to
// imitate closing, since a QObject takes itself out of its parent when destroyed.
FakeMailingWindow* addMailingWindow(CMainFrame* frame, const QString& title = "Message1") {
    auto* child = new FakeMailingWindow;
    child->setWindowTitle(title);
    frame->mdiClient()->addSubWindow(child);
    child->show();
    // Activation is requested explicitly, so the newest window is the active one for the checks
    // that follow.
    frame->mdiClient()->setActiveSubWindow(child);
    return child;
}

TEST_F(ShellTest, MenusFollowWhetherAMailingWindowIsActive) {
    CMainFrame* frame = Start();
    int changes = 0;
    bool last = false;
    // The signal is counted as well as its last value kept, because the test is about how often it
    // is sent: only when the first mailing window appears and when the last one goes.
    QObject::connect(frame, &CMainFrame::mailingActiveChanged, [&](bool active) {
        ++changes;
        last = active;
    });
    EXPECT_EQ(menuTitles(frame), QStringList({"&File", "&View", "&Help"}));

    FakeMailingWindow* child = addMailingWindow(frame);
    EXPECT_TRUE(frame->isMailingActive());
    EXPECT_EQ(menuTitles(frame), QStringList({"&File", "&Edit", "&Records", "&Import", "&Export",
                                              "&View", "&Window", "&Help"}));
    FakeMailingWindow* second = addMailingWindow(frame, "Message2");
    // The second window does not change whether a mailing is active, so the count stays at 1.
    EXPECT_EQ(changes, 1);

    // With the first window gone the second still keeps the mailing menus, and no signal is due.
    delete child;
    EXPECT_TRUE(frame->isMailingActive());
    delete second;
    EXPECT_FALSE(frame->isMailingActive());
    EXPECT_EQ(menuTitles(frame), QStringList({"&File", "&View", "&Help"}));
    // Two changes over the whole life of both windows: to true with the first one opened, to false
    // with the last one deleted.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(last);
}

TEST_F(ShellTest, FrameTitleCarriesTheActiveMailingsTitle) {
    CMainFrame* frame = Start();
    FakeMailingWindow* first = addMailingWindow(frame);
    FakeMailingWindow* second = nullptr;
    // The steps share state and depend on their order: each begins with the windows the previous
    // one left. The actions capture first and second by reference, so second is null until
    // "another one" sets it and "that one closed" may delete it.
    struct Step {
        const char* what;
        std::function<void()> act;
        QString title;
    };
    // The title is the program's name, then " - " and the active mailing's title, in brackets
    // while that window is maximised. A minimised window that is still active keeps its title
    // there, and without a mailing only the name remains.
    const Step steps[] = {
        {"opened", [] {}, "Brevolin - Message1"},
        {"saved under a name", [&] { first->setWindowTitle("letters.bvl"); },
         "Brevolin - letters.bvl"},
        {"maximised", [&] { first->showMaximized(); }, "Brevolin - [letters.bvl]"},
        {"restored", [&] { first->showNormal(); }, "Brevolin - letters.bvl"},
        {"minimised", [&] { first->showMinimized(); }, "Brevolin - letters.bvl"},
        {"another one", [&] { second = addMailingWindow(frame, "Message2"); },
         "Brevolin - Message2"},
        {"that one closed", [&] { delete second; }, "Brevolin - letters.bvl"},
        {"maximised again", [&] { first->showMaximized(); }, "Brevolin - [letters.bvl]"},
        {"all closed", [&] { delete first; }, "Brevolin"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(frame->windowTitle(), step.title) << step.what;
    }
}

TEST_F(ShellTest, CommandsWithoutAHandlerAreDisabled) {
    CMainFrame* frame = Start();
    // The maps are compared whole, so an item that is missing, added or renamed fails the test
    // just like a wrong state. The part after the tab in a key is the shortcut shown beside the
    // item.
    const std::map<QString, bool> mainMenu = {
        {"&New\tCtrl+N", true},
        {"&Open...\tCtrl+O", true},
        {"P&rint Setup...", true},
        {"Recent File", false},
        {"E&xit", true},
        {"&Toolbar", true},
        {"&Status Bar", true},
        {"&Help Topics", false},
        {"&About Brevolin...", true},
    };
    EXPECT_EQ(shownStates(frame), mainMenu);

    // A mailing window that handles nothing yet: only the program's and the frame's own
    // commands are enabled.
    addMailingWindow(frame);
    // Besides the longer menus, this map has "&1 Message1", the entry for the open window in the
    // window list.
    const std::map<QString, bool> expected = {
        {"&New\tCtrl+N", true},
        {"&Open...\tCtrl+O", true},
        {"&Close", false},
        {"&Save\tCtrl+S", false},
        {"Save &As...", false},
        {"Send Options", false},
        {"Send", false},
        {"Send &Test Message...", false},
        {"Abort send", false},
        {"&Print...\tCtrl+P", false},
        {"Print Pre&view", false},
        {"P&rint Setup...", true},
        {"Recent File", false},
        {"E&xit", true},
        {"&Undo\tCtrl+Z", false},
        {"Cu&t\tCtrl+X", false},
        {"&Copy\tCtrl+C", false},
        {"&Paste\tCtrl+V", false},
        {"Select All\tCtrl+A", false},
        {"&Find...", false},
        {"&Replace...", false},
        {"Clear &Records", false},
        {"Clear Data &Fields", false},
        {"&Activate All Records", false},
        {"&Deactivate All Records", false},
        {"&Invert All Records", false},
        {"&Message Options...", false},
        {"Deactivate D&uplicate Records", false},
        {"&Sort Records...", false},
        {"Discard Deactivated Records", false},
        {"Discard Blank Records", false},
        {"Import &Message", false},
        {"Import &Records", false},
        {"Import &CSV...", false},
        {"Export &Message", false},
        {"Export &Records", false},
        {"Export &CSV...", false},
        {"&Toolbar", true},
        {"&Status Bar", true},
        {"Select Message Font", false},
        {"&Cascade", true},
        {"&Tile", true},
        {"&Arrange Icons", true},
        {"&1 Message1", true},
        {"&Help Topics", false},
        {"&About Brevolin...", true},
    };
    EXPECT_EQ(shownStates(frame), expected);
}

TEST_F(ShellTest, HelpTopicsAndContextHelpStayDisabledWhateverIsActive) {
    CMainFrame* frame = Start();
    // No menu item in the expected maps above stands for context help, so its action is looked up
    // by command and then checked to be on the tool bar.
    QAction* contextHelp = frame->commandAction(ID_CONTEXT_HELP);
    ASSERT_NE(contextHelp, nullptr);
    ASSERT_TRUE(frame->toolBar()->actions().contains(contextHelp));
    int helped = 0;
    // The first pass runs without a mailing window, the second with one that has handlers for both
    // commands.
    for (bool mailing : {false, true}) {
        if (mailing) {
            // Not even a window that offers help for them enables them.
            FakeMailingWindow* child = addMailingWindow(frame);
            // For other commands such a handler is enough to enable them, as the next test shows
            // with ID_SEND. Here it must have no effect, and helped must stay 0.
            child->OnCommand(ID_HELP_FINDER, [&] { ++helped; });
            child->OnCommand(ID_CONTEXT_HELP, [&] { ++helped; });
        }
        // The states are refreshed by hand after the handlers are added, so the checks do not read
        // what was set before them.
        frame->UpdateCommandUI();
        EXPECT_FALSE(contextHelp->isEnabled());
        EXPECT_FALSE(frame->commandAction(ID_HELP_FINDER)->isEnabled());
        EXPECT_FALSE(frame->executeCommand(ID_CONTEXT_HELP));
        EXPECT_FALSE(frame->executeCommand(ID_HELP_FINDER));
    }
    EXPECT_EQ(helped, 0);
}

TEST_F(ShellTest, ActiveMailingWindowHandlesCommandsFirst) {
    CMainFrame* frame = Start();
    FakeMailingWindow* child = addMailingWindow(frame);
    int sent = 0, cut = 0, newInChild = 0;
    // The update rule below captures this by reference, so changing the variable changes the
    // rule's answer without registering it again.
    bool selection = false;
    child->OnCommand(ID_SEND, [&] { ++sent; });
    child->OnCommand(ID_EDIT_CUT, [&] { ++cut; });
    child->OnUpdateCommandUI(ID_EDIT_CUT, [&](CCmdUI& ui) { ui.Enable(selection); });
    child->OnCommand(ID_FILE_NEW, [&] { ++newInChild; });

    // The send action was disabled while nothing handled it; this refresh lets it see the handler
    // that was just added.
    frame->UpdateCommandUI();
    QAction* send = frame->commandAction(ID_SEND);
    EXPECT_TRUE(send->isEnabled());
    send->trigger(); // as a click on the tool bar's button or the menu item
    EXPECT_EQ(sent, 1);

    // An update rule that disables a command keeps it from running, keys and clicks alike.
    EXPECT_FALSE(frame->executeCommand(ID_EDIT_CUT));
    EXPECT_EQ(cut, 0);
    // No UpdateCommandUI follows this change, so executeCommand has to ask the update rule itself
    // when it runs and cannot rely on the state shown last.
    selection = true;
    EXPECT_TRUE(frame->executeCommand(ID_EDIT_CUT));
    EXPECT_EQ(cut, 1);

    // The window comes before the application object.
    EXPECT_TRUE(frame->executeCommand(ID_FILE_NEW));
    // A command goes to the active window first and reaches the application object only when the
    // window has no handler for it. ID_FILE_NEW therefore counts here and leaves docs alone.
    EXPECT_EQ(newInChild, 1);
    EXPECT_EQ(docs->newCount, 1); // only the one of the start

    // The handlers go with the window: ID_SEND has nobody left to run it, while ID_FILE_NEW
    // reaches the application object again and raises its count from 1 to 2.
    delete child;
    frame->UpdateCommandUI();
    EXPECT_FALSE(send->isEnabled());
    EXPECT_FALSE(frame->executeCommand(ID_SEND));
    EXPECT_TRUE(frame->executeCommand(ID_FILE_NEW));
    EXPECT_EQ(docs->newCount, 2);
}

TEST_F(ShellTest, AcceleratorsRunTheirCommands) {
    CMainFrame* frame = Start();
    frame->activateWindow();
    // Qt matches shortcuts against the active window, so the key presses have to wait until the
    // frame is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    // One new mailing comes from the start and one from Ctrl+N.
    EXPECT_EQ(docs->newCount, 2);

    // The key of a disabled command does nothing; once a window handles it, it works.
    FakeMailingWindow* child = addMailingWindow(frame);
    int saved = 0;
    // This press comes before the handler exists and must have no effect; of the two presses only
    // the later one is counted in saved.
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    child->OnCommand(ID_FILE_SAVE, [&] { ++saved; });
    // A disabled action ignores its shortcut, so the new handler takes effect for keys only after
    // the states are refreshed.
    frame->UpdateCommandUI();
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved, 1);
    int pasted = 0;
    child->OnCommand(ID_EDIT_PASTE, [&] { ++pasted; });
    frame->UpdateCommandUI();
    // Shift+Insert is a second key for Paste, besides the Ctrl+V shown in the menu.
    QTest::keyClick(frame, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(pasted, 1);
}

TEST_F(ShellTest, ToolBarHasTheSixteenDrawnButtonsInOrderWithTheirGapsThenTheAddedOnes) {
    CMainFrame* frame = Start();
    // A 0 stands for a separator, so one comparison covers the buttons, their order and their
    // gaps. The sixteen buttons end with 57669, and 20010 is the one added after them.
    const UINT expected[] = {57600, 57601, 57603, 0,     57643, 57635, 57634, 57637,
                             0,     57607, 0,     20002, 0,     32771, 32773, 32772,
                             32774, 0,     20001, 20003, 0,     57669, 0,     20010};
    std::vector<UINT> ids;
    for (QAction* a : frame->toolBar()->actions())
        ids.push_back(a->isSeparator() ? 0 : a->data().toUInt());
    EXPECT_EQ(ids, std::vector<UINT>(std::begin(expected), std::end(expected)));

    for (UINT id : expected) {
        if (id == 0)
            continue;
        SCOPED_TRACE(id);
        QAction* a = frame->commandAction(id);
        // The prompt's part 0 is the status bar text and its part 1 the tool tip, so swapping the
        // two would fail here.
        EXPECT_EQ(a->toolTip().toStdString(), promptPart(id, 1));
        EXPECT_EQ(a->statusTip().toStdString(), promptPart(id, 0));
        EXPECT_FALSE(a->toolTip().isEmpty());
        // Every button has a picture of its own.
        const QImage image = toolBarImage(id);
        EXPECT_EQ(image.size(), QSize(16, 15));
        // It counts the pixels that are not fully transparent. Of the 240 in a 16 by 15 image more
        // than 20 have to be painted, which rules out an empty or nearly empty picture.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(painted, 20);
    }
    EXPECT_EQ(frame->commandAction(ID_SEND)->toolTip(), "Send");
    EXPECT_EQ(frame->commandAction(ID_SEND)->statusTip(), "Send to the current destinations list");
}

// Under a dark palette the tool bar's glyphs draw their outlines in the palette's text colour,
// so they keep their contrast; they follow a palette that changes while the program runs.
TEST_F(ShellTest, ToolBarGlyphsFollowADarkPalette) {
    CMainFrame* frame = Start();
    const QPalette light = QApplication::palette();
    EXPECT_FALSE(isDarkPalette(light));
    // With a light palette the glyph must be the same as the one drawn without a palette. The
    // conversion brings both images to one pixel format, since images of different formats may
    // compare as unequal.
    EXPECT_EQ(toolBarImage(ID_FILE_NEW, light),
              toolBarImage(ID_FILE_NEW).convertToFormat(QImage::Format_ARGB32));

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(50, 50, 50));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    ASSERT_TRUE(isDarkPalette(dark));
    // It counts visible pixels that are both dark and nearly grey. Black counts, but a dark blue
    // such as (0, 0, 60) does not: its lightness of 30 is low enough, yet it is fully saturated.
    // Coloured parts of a glyph may thus stay dark without failing the test.
    auto darkPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.alpha() > 0 && c.lightness() < 40 && c.hslSaturation() < 64;
            }
        return n;
    };
    for (UINT id : {ID_FILE_NEW, ID_EDIT_CUT, ID_SEND}) {
        SCOPED_TRACE(id);
        // The glyph must have dark pixels under the light palette, or finding none under the dark
        // one would prove nothing.
        EXPECT_GT(darkPixels(toolBarImage(id)), 0);
        EXPECT_EQ(darkPixels(toolBarImage(id, dark)), 0);
    }

    // Setting the application's palette tests the other half, the icon already on the tool bar.
    // The events are processed before the icon is read, so that the frame has had the change
    // delivered.
    QApplication::setPalette(dark);
    QApplication::processEvents();
    const QImage shown = frame->commandAction(ID_EDIT_CUT)->icon().pixmap(QSize(16, 15)).toImage();
    EXPECT_EQ(darkPixels(shown), 0);
    // The palette belongs to the whole application and would carry over into later tests, so it is
    // put back; the outlines have to turn dark again with it.
    QApplication::setPalette(light);
    QApplication::processEvents();
    EXPECT_GT(darkPixels(frame->commandAction(ID_EDIT_CUT)->icon().pixmap(QSize(16, 15)).toImage()),
              0);
}

// The send log's warning names a file: label and tool tip show it as it is, never as markup.
TEST_F(ShellTest, TheSendWarningShowsAFileNameAsPlainText) {
    CMainFrame* frame = Start();
    CStatusBar* bar = frame->frameStatusBar();
    // The name holds both tags and an entity. Shown as markup, the tags would disappear and
    // "&amp;" would turn into "&", so either mistake changes the text.
    const QString warning = "The send log /tmp/<b>x</b> &amp; y.log cannot be written.";
    bar->showSendWarning(warning);
    EXPECT_EQ(bar->sendWarningLabel()->text(), warning);
    EXPECT_EQ(bar->sendWarningLabel()->textFormat(), Qt::PlainText);
    // A tool tip has no text format to set, so its string has to be escaped instead. Rendering it
    // as HTML and taking the plain text back must give the warning unchanged.
    QTextDocument shown;
    shown.setHtml(bar->sendWarningLabel()->toolTip());
    EXPECT_EQ(shown.toPlainText(), warning);
    // An empty text takes the warning away, and the old tool tip must not stay behind.
    bar->showSendWarning(QString());
    EXPECT_TRUE(bar->sendWarningLabel()->toolTip().isEmpty());
}

TEST_F(ShellTest, StatusBarShowsPromptsThenTheIdleText) {
    CMainFrame* frame = Start();
    CStatusBar* bar = frame->frameStatusBar();
    // Pane 0 holds the text and panes 1 to 3 the lock indicators; the later checks use these
    // indexes.
    ASSERT_EQ(bar->GetCount(), 4);
    EXPECT_EQ(bar->GetItemID(1), ID_INDICATOR_CAPS);
    EXPECT_EQ(bar->GetItemID(2), ID_INDICATOR_NUM);
    EXPECT_EQ(bar->GetItemID(3), ID_INDICATOR_SCRL);
    EXPECT_EQ(bar->GetPaneText(0), "For Help, press F1");

    // Qt sends such an event when the pointer enters a button, and one with an empty tip when it
    // leaves. Both are sent by hand here, so no real pointer is needed.
    QStatusTipEvent prompt(frame->commandAction(ID_FILE_OPEN)->statusTip());
    QApplication::sendEvent(frame->toolBar(), &prompt);
    EXPECT_EQ(bar->GetPaneText(0), "Open an existing document");
    QStatusTipEvent gone{QString()};
    QApplication::sendEvent(frame->toolBar(), &gone);
    EXPECT_EQ(bar->GetPaneText(0), "For Help, press F1");
}

// A send's progress that arrives while a prompt shows stays when the prompt ends (a box opening
// under the pointer ends it), so the counts remain visible while the send asks its question.
TEST_F(ShellTest, AProgressTextOverAPromptStaysWhenThePromptEnds) {
    CMainFrame* frame = Start();
    CStatusBar* bar = frame->frameStatusBar();
    QStatusTipEvent prompt(frame->commandAction(ID_SEND)->statusTip());
    QApplication::sendEvent(frame->toolBar(), &prompt);
    const std::string progress = "Sending to ann@example.test   0 msg. sent    1 msg. failed ";
    // The order is the point of the test: prompt, progress, end of the prompt. A status bar that
    // put back the text it had before the prompt would lose the progress here. The pointer passed
    // is valid only as long as progress lives, which is longer than this call.
    SendMessage(frame->GetSafeHwnd(), WM_SEND_STATUS, 0,
                reinterpret_cast<LPARAM>(progress.c_str()));
    QStatusTipEvent gone{QString()};
    QApplication::sendEvent(frame->toolBar(), &gone);
    EXPECT_EQ(bar->GetPaneText(0).toStdString(), progress);
}

TEST_F(ShellTest, LockIndicatorsShowTheKeysOrDimWhenUnknown) {
    CMainFrame* frame = Start();
    CStatusBar* bar = frame->frameStatusBar();
    LockKeyState keys;
    keys.known = true;
    keys.num = true;
    bar->updateIndicators(keys);
    // Num Lock is the only key set as on, so of the three indicators only pane 2 is shown.
    EXPECT_FALSE(bar->indicatorShown(1));
    EXPECT_TRUE(bar->indicatorShown(2));
    EXPECT_FALSE(bar->indicatorShown(3));
    EXPECT_EQ(bar->GetPaneText(2), "NUM");

    // A default state does not claim to know the keys. All three indicators are then shown, so an
    // unknown state does not look like three keys that are off.
    bar->updateIndicators(LockKeyState{});
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(bar->indicatorShown(i));
    EXPECT_EQ(bar->GetPaneText(3), "SCRL");
}

TEST_F(ShellTest, SendStatusFromAWorkerSetsPaneZeroAtOnce) {
    CMainFrame* frame = Start();
    const HWND hwnd = frame->GetSafeHwnd();
    ASSERT_NE(hwnd, 0u);
    std::atomic<bool> done{false};
    std::atomic<LRESULT> result{-1};
    // The two escaped bytes are the UTF-8 form of "ö", so the test also shows that the pane
    // decodes the text as UTF-8.
    std::string text = "Sending to j\xc3\xb6rg@example.org (1/3)";
    // SendMessage keeps the worker waiting until the frame on the main thread has handled the
    // message, so the main thread has to process events in qWaitFor. The result and the
    // overwritten text are set before done, which tells the main thread that both are ready.
    std::thread worker([&] {
        result = SendMessage(hwnd, WM_SEND_STATUS, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The sender's buffer may change as soon as the call returns.
        text = "overwritten";
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(frame->frameStatusBar()->GetPaneText(0),
              QString::fromUtf8("Sending to j\xc3\xb6rg@example.org (1/3)"));

    // A null text clears the pane rather than crashing.
    EXPECT_EQ(SendMessage(hwnd, WM_SEND_STATUS, 0, 0), 0);
    EXPECT_EQ(frame->frameStatusBar()->GetPaneText(0), "");
}

// Asks a tool-bar button for its tool tip as hovering does; the shown tip, or "" for none.
QString hoverTip(CMainFrame* frame, UINT id) {
    // A tip left from an earlier call is hidden first, so it cannot be taken for this button's
    // answer.
    QToolTip::hideText();
    QWidget* button = frame->toolBar()->widgetForAction(frame->commandAction(id));
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(ShellTest, ToolTipsSwitchOffAndOnWithTheSetting) {
    // The setting is written before the start, since the frame's first value is taken from the
    // profile.
    EXPECT_TRUE(WriteProfileInt(profile::IsToolTipsActive, 0));
    CMainFrame* frame = Start();
    EXPECT_EQ(frame->m_bToolTipsActive, 0);
    EXPECT_EQ(hoverTip(frame, ID_SEND), "");

    // This call has to change three things together: the frame's flag, the stored entry and what
    // hovering shows.
    SetToolTipsActive(1);
    EXPECT_EQ(frame->m_bToolTipsActive, 1);
    EXPECT_EQ(GetProfileInt(profile::IsToolTipsActive), 1);
    EXPECT_EQ(hoverTip(frame, ID_SEND), "Send");

    // The Options dialog writes the setting; the next ApplyToolTipSetting follows it, from the
    // send worker's thread as well.
    EXPECT_TRUE(WriteProfileInt(profile::IsToolTipsActive, 0));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ApplyToolTipSetting();
        done = true;
    });
    // Events are processed while waiting, so the worker's call can finish even if it needs the
    // main thread; a bare join would not allow that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(frame->m_bToolTipsActive, 0);
    EXPECT_EQ(hoverTip(frame, ID_SEND), "");
    EXPECT_EQ(GetProfileInt(profile::IsToolTipsActive), 0);

    // Any value other than 0 means on, and it is stored back as 1: the 7 written here reads as 1
    // afterwards.
    EXPECT_TRUE(WriteProfileInt(profile::IsToolTipsActive, 7));
    ApplyToolTipSetting();
    EXPECT_EQ(frame->m_bToolTipsActive, 1);
    EXPECT_EQ(GetProfileInt(profile::IsToolTipsActive), 1);
    EXPECT_EQ(hoverTip(frame, ID_FILE_OPEN), "Open");
}

TEST_F(ShellTest, StartWritesTheToolTipFlagBack) {
    // The 5 has to become 1 both in the frame and in the profile, while 0 stays 0.
    for (int stored : {5, 0}) {
        EXPECT_TRUE(WriteProfileInt(profile::IsToolTipsActive, stored));
        CMainFrame* frame = Start();
        EXPECT_EQ(frame->m_bToolTipsActive, stored ? 1 : 0);
        EXPECT_EQ(GetProfileInt(profile::IsToolTipsActive), stored ? 1 : 0);
        Stop();
    }
}

TEST_F(ShellTest, ViewMenuSwitchesTheBars) {
    CMainFrame* frame = Start();
    struct Bar {
        UINT id;
        QWidget* widget;
    };
    for (const Bar& bar : {Bar{ID_VIEW_TOOLBAR, frame->toolBar()},
                           Bar{ID_VIEW_STATUS_BAR, frame->frameStatusBar()}}) {
        QAction* action = frame->commandAction(bar.id);
        EXPECT_TRUE(action->isChecked());
        // Each bar is switched off and on again, so the check mark is compared with the bar in
        // both directions and the bar ends as it began.
        action->trigger();
        EXPECT_TRUE(bar.widget->isHidden());
        EXPECT_FALSE(action->isChecked());
        action->trigger();
        EXPECT_FALSE(bar.widget->isHidden());
        EXPECT_TRUE(action->isChecked());
    }
}

TEST_F(ShellTest, WindowMenuArrangesTheMailingWindows) {
    CMainFrame* frame = Start();
    QMdiArea* area = frame->mdiClient();
    std::vector<FakeMailingWindow*> windows;
    // The windows get one common size, so a different layout afterwards comes from the commands
    // alone.
    for (int i = 1; i <= 3; ++i) {
        windows.push_back(addMailingWindow(frame, QString("Message%1").arg(i)));
        windows.back()->resize(200, 150);
    }

    EXPECT_TRUE(frame->executeCommand(ID_WINDOW_TILE_HORZ));
    // Each pair is compared once: 0 with 1, 0 with 2 and 1 with 2. Tiled windows may touch but not
    // overlap.
    for (std::size_t i = 0; i < windows.size(); ++i)
        for (std::size_t j = i + 1; j < windows.size(); ++j)
            EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry()));

    EXPECT_TRUE(frame->executeCommand(ID_WINDOW_CASCADE));
    EXPECT_LT(windows[0]->pos().x(), windows[1]->pos().x());
    EXPECT_LT(windows[0]->pos().y(), windows[1]->pos().y());

    // Arrange Icons: the minimised windows line up from the bottom left corner, side by side,
    // a row above the other when one row is full, all inside the area.
    for (auto* w : windows) {
        // All three are put on the same spot, away from the corner, so their places afterwards can
        // only come from Arrange Icons.
        w->showMinimized();
        w->move(37, 11);
    }
    EXPECT_TRUE(frame->executeCommand(ID_WINDOW_ARRANGE));
    const QRect inside = area->viewport()->rect();
    EXPECT_EQ(windows[0]->geometry().bottomLeft(), inside.bottomLeft());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_TRUE(inside.contains(windows[i]->geometry())) << i;
        if (i == 0)
            continue;
        // QRect::right() is the last column inside the rectangle, so a neighbour begins at right()
        // + 1: a window 160 wide at x 0 has right() 159 and the next begins at 160. In the same
        // way, the row above ends at top() - 1.
        const QRect prev = windows[i - 1]->geometry();
        const QRect cur = windows[i]->geometry();
        const bool sameRow = cur.bottom() == prev.bottom() && cur.x() == prev.right() + 1;
        const bool nextRow = cur.x() == 0 && cur.bottom() == prev.top() - 1;
        EXPECT_TRUE(sameRow || nextRow) << i;
    }

    // The window list: the active one checked, a click activates another.
    QMenu* window = frame->popup(129, 6);
    // The index counts from 0 in the full menu bar: File is 0, Edit 1 and so on up to Window at 6.
    // This check stops the test if the order of the menus changes.
    ASSERT_EQ(window->title(), "&Window");
    area->setActiveSubWindow(windows[2]);
    // The third window is made active before the signal, because the list takes its check mark
    // when the menu is about to show.
    emit window->aboutToShow();
    QAction* first = nullptr;
    for (QAction* a : window->actions()) {
        if (a->text() == "&1 Message1")
            first = a;
        if (a->text() == "&3 Message3") {
            EXPECT_TRUE(a->isChecked());
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isChecked());
    first->trigger();
    EXPECT_EQ(area->activeSubWindow(), windows[0]);
}

TEST_F(ShellTest, DroppedFilesOpenAsMailings) {
    CMainFrame* frame = Start();
    QMimeData mime;
    // The web address stands between two local files and has to be skipped, without stopping the
    // file after it from opening.
    mime.setUrls({QUrl::fromLocalFile("/tmp/one.bvl"), QUrl("https://example.org/x.bvl"),
                  QUrl::fromLocalFile("/tmp/two.bvl")});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The drop is sent separately, because accepting the drag only announces that a drop is
    // welcome; the files are opened by this event.
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    EXPECT_EQ(docs->opened, QStringList({"/tmp/one.bvl", "/tmp/two.bvl"}));

    QMimeData text;
    text.setText("not a file");
    // This data carries text but no file addresses, so the frame must refuse it as soon as the
    // drag enters.
    QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

} // namespace

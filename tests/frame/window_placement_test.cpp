// Mailing windows that are not maximised: after Cascade, Tile, Restore and minimising another
// window, every real mailing window has a usable normal size (three quarters of the main window's
// area, never less than what shows the message pane and the data field pane) and shows its panes
// whole.
#include "tests/frame/mailing_window_fixture.h"
#include "ui/frame/form_view.h"
#include "ui/frame/splitter_wnd.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/mdi_placement.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

#include <string>
#include <vector>

namespace {

enum class Action { Cascade, Tile, Restore, MinimiseAnother };

const char* actionName(Action a) {
    switch (a) {
    case Action::Cascade:
        return "Cascade";
    case Action::Tile:
        return "Tile";
    case Action::Restore:
        return "Restore";
    case Action::MinimiseAnother:
        return "MinimiseAnother";
    }
    return "?";
}

struct PlacementCase {
    QSize mainWindow; // the main window's size (not maximised)
    int mailings;
    Action action;
};

std::string caseName(const PlacementCase& c) {
    return std::to_string(c.mainWindow.width()) + "x" + std::to_string(c.mainWindow.height()) +
           "_" + std::to_string(c.mailings) + "_" + actionName(c.action);
}

class WindowPlacementTest : public MailingWindowTest,
                            public ::testing::WithParamInterface<PlacementCase> {
protected:
    QMdiArea* area() const { return mainFrame()->mdiClient(); }

    std::vector<CChildFrame*> frames() const {
        std::vector<CChildFrame*> all;
        for (QMdiSubWindow* w : area()->subWindowList(QMdiArea::CreationOrder))
            if (auto* f = dynamic_cast<CChildFrame*>(w))
                all.push_back(f);
        return all;
    }

    // Every pane of the window shows its form whole: nothing of the data field pane or the
    // insert tools is cut off, and the message pane shows the subject and some lines of body.
    static void expectPanesUsable(CChildFrame* f) {
        SCOPED_TRACE(f->windowTitle().toStdString());
        CDatabaseView* fields = f->databaseView();
        EXPECT_GE(fields->width(), fields->formSize().width());
        EXPECT_GE(fields->height(), fields->formSize().height());
        EXPECT_GE(f->editToolsView()->width(), f->editToolsView()->formSize().width());
        CMessageView* message = f->messageView();
        EXPECT_GE(message->width(), 300);
        EXPECT_GE(message->bodyEdit()->height(), 40);
        EXPECT_GT(message->subjectEdit()->width(), 100);
        EXPECT_GE(f->destinationsView()->height(), 100);
        // The splitter fills the window's frame: the panes are inside it.
        const QRect inside = f->rect();
        EXPECT_TRUE(inside.contains(QRect(fields->mapTo(f, QPoint(0, 0)), fields->size())));
    }
};

TEST_P(WindowPlacementTest, EveryMailingWindowKeepsAUsableNormalSize) {
    const PlacementCase c = GetParam();
    ASSERT_TRUE(Start());
    mainFrame()->showNormal();
    mainFrame()->resize(c.mainWindow);
    QApplication::processEvents();
    for (int i = 1; i < c.mailings; ++i)
        ASSERT_TRUE(app->OnFileNew());
    QApplication::processEvents();
    std::vector<CChildFrame*> all = frames();
    ASSERT_EQ(static_cast<int>(all.size()), c.mailings);
    // The newest is maximised; the area has restored the ones behind it, to usable sizes too.
    ASSERT_TRUE(activeFrame()->isMaximized());
    for (CChildFrame* f : all)
        if (!f->isMaximized()) {
            EXPECT_GE(f->width(), usableMinimumSize(*f).width());
            EXPECT_GE(f->height(), usableMinimumSize(*f).height());
        }

    const QSize visible = area()->viewport()->size();
    const QSize minimum = usableMinimumSize(*all.front());
    const QSize normal =
        QSize(visible.width() * 3 / 4, visible.height() * 3 / 4).expandedTo(minimum);
    CChildFrame* minimised = nullptr;
    switch (c.action) {
    case Action::Cascade:
        ASSERT_TRUE(mainFrame()->executeCommand(ID_WINDOW_CASCADE));
        break;
    case Action::Tile:
        ASSERT_TRUE(mainFrame()->executeCommand(ID_WINDOW_TILE_HORZ));
        break;
    case Action::Restore:
        // The active window's Restore button.
        activeFrame()->showNormal();
        break;
    case Action::MinimiseAnother:
        // The active, maximised window is minimised; with one mailing it is then restored.
        minimised = activeFrame();
        minimised->showMinimized();
        if (c.mailings == 1) {
            minimised->showNormal();
            minimised = nullptr;
        }
        break;
    }
    QApplication::processEvents();

    // No window is a stub: each one that is not minimised is at least its usable size and shows
    // every pane.
    std::vector<CChildFrame*> shown;
    for (CChildFrame* f : all) {
        if (f == minimised) {
            EXPECT_TRUE(f->isMinimized());
            continue;
        }
        EXPECT_FALSE(f->isMinimized());
        if (!f->isMaximized()) {
            EXPECT_GE(f->width(), minimum.width());
            EXPECT_GE(f->height(), minimum.height());
        }
        expectPanesUsable(f);
        shown.push_back(f);
    }

    switch (c.action) {
    case Action::Cascade:
        // Each at the normal size, one step further down and right than the one before, the top
        // left one at the area's corner.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front()->pos(), QPoint(0, 0));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_FALSE(shown[i]->isMaximized());
            EXPECT_EQ(shown[i]->size(), normal) << i;
            if (i > 0) {
                EXPECT_GT(shown[i]->x(), shown[i - 1]->x());
                EXPECT_GT(shown[i]->y(), shown[i - 1]->y());
            }
        }
        break;
    case Action::Tile: {
        // Full-width windows stacked one above the other, none over another, from the top down
        // and as far as the area reaches or further (it scrolls).
        int top = 0;
        for (CChildFrame* f : shown) {
            EXPECT_FALSE(f->isMaximized());
            EXPECT_EQ(f->x(), 0);
            EXPECT_EQ(f->width(), std::max(visible.width(), minimum.width()));
            EXPECT_EQ(f->y(), top);
            top = f->geometry().bottom() + 1;
        }
        EXPECT_GE(top, visible.height());
        if (shown.size() == 1) {
            EXPECT_EQ(shown.front()->size(), visible.expandedTo(minimum));
        }
        break;
    }
    case Action::Restore:
        EXPECT_FALSE(activeFrame()->isMaximized());
        EXPECT_EQ(activeFrame()->size(), normal);
        EXPECT_TRUE(
            QRect(QPoint(0, 0), visible.expandedTo(normal)).contains(activeFrame()->geometry()));
        break;
    case Action::MinimiseAnother:
        for (CChildFrame* f : shown)
            if (!f->isMaximized()) {
                EXPECT_EQ(f->size(), normal);
            }
        break;
    }
}

std::vector<PlacementCase> placementCases() {
    std::vector<PlacementCase> cases;
    // A large main window, where three quarters of it is more than the minimum, and a small one,
    // where the minimum holds.
    for (QSize main : {QSize(1600, 1100), QSize(800, 560)})
        for (int mailings : {1, 3})
            for (Action a :
                 {Action::Cascade, Action::Tile, Action::Restore, Action::MinimiseAnother})
                cases.push_back({main, mailings, a});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, WindowPlacementTest, ::testing::ValuesIn(placementCases()),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                             return caseName(info.param);
                         });

// Restored twice, a window keeps the place the first restore gave it; and a window the user made
// smaller than its minimum cannot be: the frame's minimum holds.
TEST_F(MailingWindowTest, ARestoredWindowKeepsItsNormalPlaceAndItsMinimum) {
    ASSERT_TRUE(Start());
    CChildFrame* f = activeFrame();
    f->showNormal();
    QApplication::processEvents();
    const QRect first = f->geometry();
    f->move(first.topLeft() + QPoint(20, 10));
    const QRect moved = f->geometry();
    f->showMaximized();
    QApplication::processEvents();
    f->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(f->geometry(), moved);
    f->resize(120, 50);
    QApplication::processEvents();
    EXPECT_GE(f->width(), usableMinimumSize(*f).width());
    EXPECT_GE(f->height(), usableMinimumSize(*f).height());
}

} // namespace

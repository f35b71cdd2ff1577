// The mailing window: its four panes and the edit commands on the focused edit.
#include "core/platform/profile_table.h"
#include "tests/frame/mailing_window_fixture.h"
#include "ui/frame/splitter_wnd.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/notify_edit.h"
#include "ui/records/record_list_box.h"
#include "ui/res/resource_ids.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>

#include <set>

namespace {

class ChildFrameTest : public MailingWindowTest {
protected:
    bool enabled(UINT id) { return mainFrame()->queryCommand(id).enabled; }
};

TEST_F(ChildFrameTest, NewMailingOpensMaximisedWithTheFourPanesInPlace) {
    ASSERT_TRUE(Start());
    CChildFrame* frame = activeFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle(), "Message1");
    EXPECT_FALSE(activeDoc()->IsModified());
    QApplication::processEvents();

    CSplitterWnd* splitter = frame->splitter();
    EXPECT_EQ(splitter->GetPane(0, 0), frame->messageView());
    EXPECT_EQ(splitter->GetPane(0, 1), frame->editToolsView());
    EXPECT_EQ(splitter->GetPane(1, 0), frame->destinationsView());
    EXPECT_EQ(splitter->GetPane(1, 1), frame->databaseView());
    EXPECT_EQ(frame->messageView()->size(), QSize(495, 140));
    EXPECT_EQ(frame->destinationsView()->width(), 495);
    EXPECT_EQ(frame->editToolsView()->height(), 140);
    // The panes fill the frame: the editor top left, the records under it, the tools beside it.
    const QPoint message = frame->messageView()->mapTo(frame, QPoint(0, 0));
    const QPoint records = frame->destinationsView()->mapTo(frame, QPoint(0, 0));
    const QPoint tools = frame->editToolsView()->mapTo(frame, QPoint(0, 0));
    const QPoint fields = frame->databaseView()->mapTo(frame, QPoint(0, 0));
    EXPECT_GT(records.y(), message.y());
    EXPECT_EQ(records.x(), message.x());
    EXPECT_GT(tools.x(), message.x());
    EXPECT_EQ(fields.x(), tools.x());
    EXPECT_EQ(fields.y(), records.y());

    // Dragging one half of the column bar moves the other with it.
    QSplitter* upper = splitter->columnSplitter(0);
    upper->setSizes({300, upper->width() - 300 - upper->handleWidth()});
    emit upper->splitterMoved(300, 1);
    EXPECT_EQ(splitter->columnSplitter(1)->sizes().value(0), 300);

    // A second mailing is Message2.
    ASSERT_TRUE(app->OnFileNew());
    EXPECT_EQ(activeFrame()->windowTitle(), "Message2");
    EXPECT_NE(activeFrame(), frame);
}

// A mailing opened into an empty main window is shown at a small size before it is maximised:
// its message pane must still end up 495 x 140, and a bar the user drags keeps its place when the
// window is resized afterwards.
TEST(SplitterWnd, IdealSizesHoldWhenTheWindowGrowsAfterItWasShownSmall) {
    CSplitterWnd splitter;
    QWidget* panes[2][2];
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            panes[row][column] = new QWidget;
            splitter.setPane(row, column, panes[row][column]);
        }
    splitter.SetRowInfo(0, 140, 10);
    splitter.SetColumnInfo(0, 495, 10);
    splitter.resize(120, 60);
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    splitter.resize(1200, 800);
    QApplication::processEvents();
    EXPECT_EQ(panes[0][0]->size(), QSize(495, 140));
    EXPECT_EQ(panes[1][0]->width(), 495);
    EXPECT_EQ(panes[0][1]->height(), 140);

    QSplitter* rows = splitter.rowSplitter();
    rows->setSizes({200, rows->height() - 200 - rows->handleWidth()});
    emit rows->splitterMoved(200, 1);
    QSplitter* upper = splitter.columnSplitter(0);
    upper->setSizes({300, upper->width() - 300 - upper->handleWidth()});
    emit upper->splitterMoved(300, 1);
    splitter.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(panes[0][0]->size(), QSize(300, 200));
    EXPECT_EQ(panes[1][0]->width(), 300);
}

// The bars start at 140 and 495 pixels the first time; where the user leaves them is where the
// next mailing window has them; a damaged profile value gives the first-time sizes again.
TEST_F(ChildFrameTest, TheNextMailingWindowHasTheBarsWhereTheUserLeftThem) {
    ASSERT_TRUE(Start());
    QApplication::processEvents();
    CSplitterWnd* splitter = activeFrame()->splitter();
    EXPECT_EQ(activeFrame()->messageView()->size(), QSize(495, 140));
    QSplitter* rows = splitter->rowSplitter();
    rows->setSizes({200, rows->height() - 200 - rows->handleWidth()});
    emit rows->splitterMoved(200, 1);
    QSplitter* lower = splitter->columnSplitter(1);
    lower->setSizes({300, lower->width() - 300 - lower->handleWidth()});
    emit lower->splitterMoved(300, 1);
    EXPECT_EQ(GetProfileInt(profile::SplitterRowHeight), 200);
    EXPECT_EQ(GetProfileInt(profile::SplitterColumnWidth), 300);

    ASSERT_TRUE(app->OnFileNew());
    QApplication::processEvents();
    EXPECT_EQ(activeFrame()->messageView()->size(), QSize(300, 200));
    EXPECT_EQ(activeFrame()->destinationsView()->width(), 300);

    EXPECT_TRUE(WriteProfileInt(profile::SplitterRowHeight, -4));
    EXPECT_TRUE(WriteProfileInt(profile::SplitterColumnWidth, 1000000));
    ASSERT_TRUE(app->OnFileNew());
    QApplication::processEvents();
    EXPECT_EQ(activeFrame()->messageView()->size(), QSize(495, 140));
}

// The bars can be seen: each is drawn in several colours of the palette (edges, face, grip), not
// as one flat strip, and is thick enough to grab.
TEST_F(ChildFrameTest, TheSplitBarsAreDrawnToBeSeen) {
    ASSERT_TRUE(Start());
    QApplication::processEvents();
    CSplitterWnd* splitter = activeFrame()->splitter();
    for (QSplitter* s : {splitter->rowSplitter(), splitter->columnSplitter(0)}) {
        QSplitterHandle* handle = s->handle(1);
        ASSERT_NE(dynamic_cast<SplitBarHandle*>(handle), nullptr);
        EXPECT_GE(s->handleWidth(), 6);
        const QImage image = handle->grab().toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_GE(colours.size(), 3u);
    }
}

TEST_F(ChildFrameTest, ViewsKnowTheirSiblings) {
    ASSERT_TRUE(Start());
    CChildFrame* frame = activeFrame();
    EXPECT_EQ(frame->GetActiveView(), frame->messageView());
    EXPECT_EQ(activeDoc()->frame(), frame);
    EXPECT_EQ(activeDoc()->messageView(), frame->messageView());
    EXPECT_EQ(activeDoc()->databaseView(), frame->databaseView());
}

TEST_F(ChildFrameTest, EditCommandsFollowTheFocusedEdit) {
    ASSERT_TRUE(Start());
    CChildFrame* frame = activeFrame();
    QPlainTextEdit* body = frame->messageView()->bodyEdit();
    QLineEdit* subject = frame->messageView()->subjectEdit();
    QApplication::clipboard()->setText(QStringLiteral("clip"));

    // The record list itself is no edit: only Undo stays, and it does nothing.
    FocusOn(&frame->destinationsView()->recordList());
    ASSERT_EQ(QApplication::focusWidget(), &frame->destinationsView()->recordList());
    EXPECT_TRUE(enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(enabled(ID_EDIT_CUT));
    EXPECT_FALSE(enabled(ID_EDIT_COPY));
    EXPECT_FALSE(enabled(ID_EDIT_PASTE));
    EXPECT_FALSE(enabled(ID_EDIT_SELECT_ALL));
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EDIT_UNDO));

    // An empty body: Paste (text on the clipboard), no Select All until something is typed.
    FocusOn(body);
    ASSERT_EQ(QApplication::focusWidget(), body);
    EXPECT_FALSE(enabled(ID_EDIT_SELECT_ALL));
    EXPECT_TRUE(enabled(ID_EDIT_PASTE));
    EXPECT_FALSE(enabled(ID_EDIT_COPY));
    QTest::keyClicks(body, QStringLiteral("Hello"));
    EXPECT_TRUE(enabled(ID_EDIT_SELECT_ALL));
    EXPECT_FALSE(enabled(ID_EDIT_CUT));
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(body->textCursor().selectedText(), "Hello");
    EXPECT_TRUE(enabled(ID_EDIT_CUT));
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EDIT_COPY));
    EXPECT_EQ(QApplication::clipboard()->text(), "Hello");
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EDIT_CUT));
    EXPECT_TRUE(body->toPlainText().isEmpty());
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EDIT_UNDO));
    EXPECT_EQ(body->toPlainText(), "Hello");

    // The commands act on the focused edit only.
    FocusOn(subject);
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EDIT_PASTE));
    EXPECT_EQ(subject->text(), "Hello");
    EXPECT_EQ(body->toPlainText(), "Hello");

    // A picture is no text: nothing to paste.
    QApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_FALSE(enabled(ID_EDIT_PASTE));

    // Any edit of the window counts, the in-place edit of a record as well.
    CRecordListBox& records = frame->destinationsView()->recordList();
    records.model().GetRecord(0).m_text = "Ann;ann@example.org";
    records.SetCurSel(0);
    FocusOn(&records);
    records.BeginEdit();
    QLineEdit* inPlace = records.inPlaceEdit();
    ASSERT_NE(inPlace, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), inPlace);
    inPlace->setSelection(0, 3);
    EXPECT_TRUE(enabled(ID_EDIT_COPY));
    EXPECT_TRUE(enabled(ID_EDIT_SELECT_ALL));
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EDIT_COPY));
    EXPECT_EQ(QApplication::clipboard()->text(), "Ann");
    records.EndEdit();
}

TEST_F(ChildFrameTest, CommandsOfTheRecordsMenuReachTheFrame) {
    ASSERT_TRUE(Start());
    for (UINT id : {ID_EDIT_FIND, ID_EDIT_REPLACE, ID_CLEAR_RECORDS, ID_CLEAR_FIELDS,
                    ID_ACTIVATE_ALL, ID_DEACTIVATE_ALL, ID_INVERT_ALL, ID_DEACTIVATE_DUPLICATES,
                    ID_SORT_RECORDS, ID_DISCARD_DEACTIVATED, ID_DISCARD_BLANK, ID_IMPORT_MESSAGE,
                    ID_IMPORT_RECORDS, ID_EXPORT_MESSAGE, ID_EXPORT_RECORDS, ID_SELECT_FONT,
                    ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE})
        EXPECT_TRUE(enabled(id)) << id;
    // No help from inside a mailing window.
    EXPECT_FALSE(enabled(ID_HELP_FINDER));
    EXPECT_FALSE(enabled(ID_CONTEXT_HELP));
}

} // namespace

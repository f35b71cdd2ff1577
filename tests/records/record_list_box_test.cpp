// The record list control driven as a user drives it: clicks on the text and on the state cells,
// the in-place edit, the keys, and the colours of a row.
#include "core/platform/messages.h"
#include "core/platform/window_message.h"
#include "tests/records/record_test_util.h"
#include "ui/records/notify_edit.h"
#include "ui/records/record_list_box.h"
#include "ui/res/list_bitmaps.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Gives the tests the row content the control paints.
class TestRecordList : public CRecordListBox {
public:
    using CRecordListBox::rowLook;
};

// The helpers aim at fixed geometry: rows are 16 pixels high from the top of the viewport, and the
// three state cells, each 16 pixels wide, stand at its right edge. Points are right only while the
// list is not scrolled.
class RecordListBoxTest : public ::testing::Test {
protected:
    // The list must be shown and its window active, because the tests click on real positions, set
    // the focus and grab what is painted.
    void SetUp() override {
        list.resize(320, 200);
        list.show();
        QApplication::setActiveWindow(&list);
        // Tests that check this count set it to 0 just before the step they examine, since loading
        // and selecting may already have raised it.
        QObject::connect(&list, &CRecordListBox::modified, [this] { ++modified; });
    }

    // The records take the loading route: into the model's buffer first, then over into the list
    // by TransferLoadedRecords. Pending events are run so that the rows are in place before a test
    // clicks on them.
    void Load(const std::vector<RecordSpec>& records) {
        std::vector<CRecordItem> items;
        for (const RecordSpec& r : records)
            items.emplace_back(r.text, r.active, r.marked);
        list.model().setLoadBuffer(std::move(items));
        list.TransferLoadedRecords();
        QApplication::processEvents();
    }

    // The viewport is measured, not the whole widget, because mouse positions and the painted
    // cells refer to it.
    int width() const { return list.viewport()->width(); }
    // The middle of the row in height: row 1 covers y 16 to 31 and is hit at 24.
    QPoint textPoint(int row) const { return QPoint(20, row * 16 + 8); }
    // The three cell points hit the middle of their cells. With a viewport 300 wide the cells
    // begin at 252, 268 and 284, and the points lie at 260, 276 and 292.
    QPoint previewPoint(int row) const { return QPoint(width() - 40, row * 16 + 8); }
    QPoint activePoint(int row) const { return QPoint(width() - 24, row * 16 + 8); }
    QPoint markedPoint(int row) const { return QPoint(width() - 8, row * 16 + 8); }

    void click(QPoint at, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, mods, at);
        QApplication::processEvents();
    }
    // What a double click delivers: press, release, press, double click, release.
    void doubleClick(QPoint at) {
        const QPointF local(at);
        const QPointF global(list.viewport()->mapToGlobal(at));
        // The button that caused the event is the left one throughout; the second value is what is
        // held down afterwards, so a release passes none.
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(list.viewport(), &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // The second press and the double click event both arrive before the last release. A cell
        // that must end as it began therefore has to take an even number of toggles from the whole
        // sequence.
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        QApplication::processEvents();
    }
    // The widget that gets the keys: the open edit, else the list.
    void key(Qt::Key k) {
        // The target is picked before the key is sent, because the key may close the edit or open
        // another. The cast gives both branches one pointer type.
        QWidget* target = list.inPlaceEdit() ? static_cast<QWidget*>(list.inPlaceEdit()) : &list;
        QTest::keyClick(target, k);
        QApplication::processEvents();
    }
    // Opens the edit on a row: the first click makes it the caret row, the second edits it.
    void openEdit(int row) {
        click(textPoint(row));
        // If the row was already the caret row, the first click has opened the edit, and a second
        // one would land in the text area again.
        if (!list.inPlaceEdit())
            click(textPoint(row));
        // ASSERT_NE needs a function that returns void, so the helper does not hand back the edit;
        // tests fetch it from the list.
        ASSERT_NE(list.inPlaceEdit(), nullptr);
    }

    TestRecordList list;
    int modified = 0;
};

// Row 1 is selected first and the clicks go to rows 0 and 2, so a state click that moved the
// selection or the caret would show at the end.
TEST_F(RecordListBoxTest, ClickOnALightOrABoxTogglesItAndKeepsTheSelection) {
    Load({{"a"}, {"b"}, {"c"}});
    click(textPoint(1));
    ASSERT_EQ(list.selectedRows(), std::vector<int>{1});
    modified = 0;

    click(activePoint(0));
    EXPECT_EQ(list.model().GetRecord(0).m_active, 0);
    EXPECT_GT(modified, 0);
    click(markedPoint(2));
    EXPECT_EQ(list.model().GetRecord(2).m_marked, 1);
    // The second click on the same light brings it back to 1, which tells a toggle from a click
    // that just clears.
    click(activePoint(0));
    EXPECT_EQ(list.model().GetRecord(0).m_active, 1);

    EXPECT_EQ(list.selectedRows(), std::vector<int>{1});
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.inPlaceEdit(), nullptr);
}

// Starts from a lit light, an unlit light and a ticked box, so a double click that merely set or
// merely cleared the state would fail on one of them.
TEST_F(RecordListBoxTest, DoubleClickOnALightLeavesItAsItWas) {
    Load({{"a"}, {"b", 0, 1}});
    doubleClick(activePoint(0));
    doubleClick(activePoint(1));
    doubleClick(markedPoint(1));
    EXPECT_EQ(list.model().GetRecord(0).m_active, 1);
    EXPECT_EQ(list.model().GetRecord(1).m_active, 0);
    EXPECT_EQ(list.model().GetRecord(1).m_marked, 1);
}

TEST_F(RecordListBoxTest, PreviewCellPostsOneRequestAndShowsTheMagnifierInverted) {
    Load({{"a"}, {"b"}});
    std::vector<LPARAM> requests;
    // Stands in for the view that receives the request. The handler keeps the lParam and leaves
    // the preview index alone, so the inverted picture stays until the test resets it.
    MessageTarget view([&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg == WM_PREVIEW_RECORD)
            requests.push_back(lParam);
        return 0;
    });
    list.setPreviewTarget(view.hwnd());
    // Taken before the click, as the reference for the same pixel afterwards.
    const QImage before = list.viewport()->grab().toImage();

    click(previewPoint(1));
    QApplication::processEvents();
    ASSERT_EQ(requests.size(), 1u);
    // The request carries a ticket, not a pointer. A ticket can be used once, so it is resolved a
    // single time here.
    EXPECT_EQ(list.model().recordForTicket(requests[0]), list.model().recordPtr(1));
    EXPECT_EQ(list.previewIndex(), 1);
    EXPECT_TRUE(list.selectedRows().empty());

    // The inside of the magnifier (light grey) shows inverted until the view resets the index.
    const int x = (width() - 48 + width() - 32 - 12) / 2 + 6;
    // The 12 pixel bitmap is centred in its cell, so its left edge is at width - 46 and its top at
    // 16 + 2 = 18. The probe is its pixel (6, 9), which is x = width - 40, y = 27.
    const int y = 16 + (1 + 15 - 12) / 2 + 9;
    const QImage during = list.viewport()->grab().toImage();
    EXPECT_EQ(QColor(before.pixel(x, y)), QColor(192, 192, 192));
    // Inverting turns each channel of 192 into 255 - 192 = 63.
    EXPECT_EQ(QColor(during.pixel(x, y)), QColor(63, 63, 63));
    list.setPreviewIndex(-1);
    EXPECT_EQ(QColor(list.viewport()->grab().toImage().pixel(x, y)), QColor(192, 192, 192));
}

TEST_F(RecordListBoxTest, ClickOnTheCaretRowEditsItAndEscapeKeepsTheTypedText) {
    Load({{"first"}, {"second"}});
    click(textPoint(1));
    EXPECT_EQ(list.inPlaceEdit(), nullptr);
    click(textPoint(1));
    ASSERT_NE(list.inPlaceEdit(), nullptr);
    EXPECT_EQ(list.inPlaceEdit()->selectedText(), QStringLiteral("second"));
    // QRect::right() is the last column inside the rectangle, so one is added to get the edge. The
    // edit has to stop where the preview cell begins, or it would cover the state cells.
    EXPECT_EQ(list.inPlaceEdit()->geometry().right() + 1, width() - 48);

    // The edit opens with its whole text selected, so typing replaces "second" instead of adding
    // to it.
    QTest::keyClicks(list.inPlaceEdit(), QStringLiteral("typed"));
    EXPECT_EQ(list.model().GetRecord(1).m_text, "second"); // only EndEdit writes the record
    // Escape closes the edit and stores its text; it does not discard what was typed.
    key(Qt::Key_Escape);
    EXPECT_EQ(list.inPlaceEdit(), nullptr);
    EXPECT_EQ(Texts(list.model()), (std::vector<std::string>{"first", "typed"}));
}

// The edit holds Unicode; a record is stored back from it only when the user changed it, and a
// record of any length is edited whole. Each row: the record, what is done in the edit, and the
// record after Escape.
TEST_F(RecordListBoxTest, ClosingTheEditStoresTheRecordOnlyWhenItWasChanged) {
    const std::string latin1 = "Andr\xE9;andre@x.org"; // 0xE9 from a Latin-1 file: not UTF-8
    // 40011 characters, more than the 32767 a QLineEdit accepts by default, so a cut on opening
    // would change the record.
    const std::string longRecord = std::string(40000, 'x') + ";long@x.org";
    struct Case {
        const char* what;
        std::string record;
        std::function<void(CNotifyEdit*)> edit;
        std::string after;
    };
    // Left alone, or typed and taken back, the record keeps its byte 0xE9. A real change stores
    // the edit's text as UTF-8, where the byte that could not be decoded has become U+FFFD, the
    // bytes EF BF BD.
    const Case cases[] = {
        {"Latin-1, opened and closed", latin1, [](CNotifyEdit*) {}, latin1},
        {"Latin-1, typed and taken back", latin1,
         [](CNotifyEdit* e) {
             // Goes to the end and drops the selection; otherwise the typed letter would replace
             // the whole record and Backspace would leave it empty.
             e->end(false);
             QTest::keyClicks(e, QStringLiteral("z"));
             QTest::keyClick(e, Qt::Key_Backspace);
         },
         latin1},
        {"longer than a line edit's default limit", longRecord, [](CNotifyEdit*) {}, longRecord},
        {"long, typed at the end", longRecord,
         [](CNotifyEdit* e) {
             // The end lies beyond the default length limit, so this also shows that typing still
             // works there.
             e->end(false);
             QTest::keyClicks(e, QStringLiteral("!"));
         },
         longRecord + "!"},
        {"Latin-1, changed: the edit's text", latin1,
         [](CNotifyEdit* e) {
             e->end(false);
             QTest::keyClicks(e, QStringLiteral("!"));
         },
         "Andr\xEF\xBF\xBD;andre@x.org!"},
    };
    for (const Case& c : cases) {
        // Clears out the records of the previous case, so that row 1 is the record under test.
        list.model().DeleteAllRecords();
        Load({{"first"}, {c.record}});
        openEdit(1);
        c.edit(list.inPlaceEdit());
        key(Qt::Key_Escape);
        EXPECT_EQ(list.inPlaceEdit(), nullptr) << c.what;
        EXPECT_EQ(list.model().GetRecord(1).m_text, c.after) << c.what;
    }
}

TEST_F(RecordListBoxTest, EnterSplitsTheTextAtTheCaret) {
    struct Case {
        int caret;
        std::vector<std::string> records;
        int editedRow;
        QString editText;
    };
    // At 0 an empty record goes in front and the edit stays on it in row 0. At 3 "abc" stays and
    // the edit moves on to "def" in row 1. At 6 the edit moves on to a new empty record.
    const Case cases[] = {
        {0, {"", "abcdef"}, 0, QString()},
        {3, {"abc", "def"}, 1, QStringLiteral("def")},
        {6, {"abcdef", ""}, 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        list.model().DeleteAllRecords();
        Load({{"abcdef"}});
        openEdit(0);
        // Setting the caret also drops the selection made on opening; with everything selected,
        // Enter would remove the text rather than split it.
        list.inPlaceEdit()->setCursorPosition(c.caret);
        key(Qt::Key_Return);
        ASSERT_NE(list.inPlaceEdit(), nullptr);
        EXPECT_EQ(list.currentRow(), c.editedRow);
        EXPECT_EQ(list.inPlaceEdit()->text(), c.editText);
        EXPECT_EQ(Texts(list.model()), c.records);
        // Closes the edit before the next round deletes the records beneath it.
        key(Qt::Key_Escape);
    }
}

TEST_F(RecordListBoxTest, EnterDropsASelectedRangeAndDoesNothingOnAnEmptyEdit) {
    Load({{"abcdef"}});
    openEdit(0);
    // Two characters from position 2. Enter removes them and splits there, so "cd" ends up in
    // neither record.
    list.inPlaceEdit()->setSelection(2, 2); // "cd"
    key(Qt::Key_Return);
    EXPECT_EQ(Texts(list.model()), (std::vector<std::string>{"ab", "ef"}));
    list.inPlaceEdit()->clear();
    // The edit now stands on the second record, "ef". With its text gone Enter neither adds a
    // record nor closes the edit, so the count stays 2.
    key(Qt::Key_Return);
    ASSERT_NE(list.inPlaceEdit(), nullptr);
    EXPECT_EQ(list.model().GetCount(), 2);
}

TEST_F(RecordListBoxTest, EmptyingARecordDeletesItExceptTheLastOne) {
    Load({{"a"}, {"b"}});
    openEdit(0);
    list.inPlaceEdit()->clear();
    key(Qt::Key_Escape);
    EXPECT_EQ(Texts(list.model()), std::vector<std::string>{"b"});

    // Deleting "a" has moved "b" up to row 0. As the last record it is not simply removed when
    // emptied: the list is left holding its placeholder.
    openEdit(0);
    list.inPlaceEdit()->clear();
    key(Qt::Key_Escape);
    EXPECT_TRUE(IsOnlyPlaceholder(list.model()));
}

TEST_F(RecordListBoxTest, DeleteRemovesTheSelectedRowsOrACharacterOfTheOpenEdit) {
    Load({{"a"}, {"b"}, {"c"}, {"d"}});
    // Moves the caret off row 0, so that the next click selects that row and cannot open an edit
    // on it.
    click(textPoint(1));
    click(textPoint(0));
    click(textPoint(2), Qt::ControlModifier);
    ASSERT_EQ(list.selectedRows(), (std::vector<int>{0, 2}));
    modified = 0;
    // No edit is open, so the key goes to the list and removes rows 0 and 2 together.
    key(Qt::Key_Delete);
    EXPECT_EQ(Texts(list.model()), (std::vector<std::string>{"b", "d"}));
    EXPECT_GT(modified, 0);

    openEdit(1);
    // Drops the selection, so that Delete takes the one character after the caret. The edit is
    // empty then, but its record stays in the list while the edit is open.
    list.inPlaceEdit()->setCursorPosition(0);
    key(Qt::Key_Delete);
    ASSERT_NE(list.inPlaceEdit(), nullptr);
    EXPECT_EQ(list.inPlaceEdit()->text(), QString());
    EXPECT_EQ(list.model().GetCount(), 2);
}

TEST_F(RecordListBoxTest, ShiftExtendsTheSelectionAndDeletingAllLeavesThePlaceholder) {
    Load({{"a"}, {"b"}, {"c"}});
    click(textPoint(1));
    click(textPoint(0));
    click(textPoint(2), Qt::ShiftModifier);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 1, 2}));
    // Without an open edit Backspace deletes the selected rows just as Delete does.
    key(Qt::Key_Backspace);
    EXPECT_TRUE(IsOnlyPlaceholder(list.model()));
}

TEST_F(RecordListBoxTest, MoveKeysTakeTheEditAlong) {
    Load({{"a"}, {"b"}, {"c"}});
    openEdit(0);
    list.inPlaceEdit()->setText(QStringLiteral("A"));
    // Down stores "A" in row 0 before the edit opens on row 1 with that record's own text.
    key(Qt::Key_Down);
    ASSERT_NE(list.inPlaceEdit(), nullptr);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.inPlaceEdit()->text(), QStringLiteral("b"));
    EXPECT_EQ(list.model().GetRecord(0).m_text, "A");

    // An emptied last record goes with Up; the edit lands on the new last record.
    key(Qt::Key_Down);
    list.inPlaceEdit()->clear();
    // Leaving row 2 deletes its emptied record, so three records become two. The edit must still
    // land on row 1, not one row further up.
    key(Qt::Key_Up);
    ASSERT_NE(list.inPlaceEdit(), nullptr);
    EXPECT_EQ(Texts(list.model()), (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.inPlaceEdit()->text(), QStringLiteral("b"));
}

TEST_F(RecordListBoxTest, HomeAndEndGoToTheFirstAndTheLastRecord) {
    Load({{"a"}, {"b"}, {"c"}});
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(list.selectedRows(), std::vector<int>{2});
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.currentRow(), 0);
    // Right is sent while the first of three rows is current and must not move on to the next.
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_EQ(list.currentRow(), 0);
}

TEST_F(RecordListBoxTest, AnyOtherKeyMarksTheDocumentModified) {
    Load({{"a"}});
    list.setFocus();
    modified = 0;
    QTest::keyClick(&list, Qt::Key_X);
    // Exactly one signal is expected, although the letter changes no record.
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(Texts(list.model()), std::vector<std::string>{"a"});
}

TEST_F(RecordListBoxTest, ResizingKeepsTheEditOverTheTextArea) {
    Load({{"a"}});
    openEdit(0);
    list.resize(500, 200);
    QApplication::processEvents();
    // The 48 pixels left free are the three state cells, so the edit must grow with the viewport
    // and not keep its old width.
    EXPECT_EQ(list.inPlaceEdit()->width(), list.viewport()->width() - 48);
    EXPECT_EQ(list.inPlaceEdit()->y(), 0);
}

TEST_F(RecordListBoxTest, TheEmailFieldIsBlueInItsThreeCases) {
    Load({{"ann/ann.mailbox/x"}});
    const std::string separator = "/";
    // The list is given the addresses of these variables. The later assignment to email shows
    // without another setReferences call, so they must stay in place while rows are looked up.
    std::string email = "mail";
    std::vector<std::string> fields{"name", "mail", "city"};
    const QColor black(0, 0, 0), blue(0, 0, 255);
    // Runs without text are left out, so the expected values name just the parts that can be seen.
    auto colours = [&] {
        std::vector<std::pair<std::string, QColor>> out;
        for (const auto& run : list.rowLook(0).runs)
            if (!run.text.empty())
                out.emplace_back(run.text, run.colour);
        return out;
    };
    using Runs = std::vector<std::pair<std::string, QColor>>;

    // No references yet, or no data fields: the whole record is the address.
    EXPECT_EQ(colours(), (Runs{{"ann/ann.mailbox/x", blue}}));
    const std::vector<std::string> none;
    list.setReferences(&separator, &email, &none);
    EXPECT_EQ(colours(), (Runs{{"ann/ann.mailbox/x", blue}}));

    // "mail" is the second of three fields, so the blue part lies between the two separators, and
    // the separators themselves stay black.
    list.setReferences(&separator, &email, &fields);
    EXPECT_EQ(colours(), (Runs{{"ann/", black}, {"ann.mailbox", blue}, {"/x", black}}));

    // This is not one of the field names, so no part of the record counts as the address.
    email = "(none)";
    EXPECT_EQ(colours(), (Runs{{"ann/ann.mailbox/x", black}}));
}

TEST_F(RecordListBoxTest, AnswersTheSendCursorOnItsHandle) {
    // The second record is empty and the third inactive; the cursor must pass over both and go
    // from "a" to "c".
    Load({{"a"}, {""}, {"b", 0}, {"c"}});
    std::string text;
    EXPECT_EQ(SendMessage(list.hwnd(), WM_NEXT_RECORD, 0, reinterpret_cast<LPARAM>(&text)), 1);
    EXPECT_EQ(text, "a");
    // A wParam of 1 marks the record at the cursor, and a wParam of 0 makes it inactive.
    SendMessage(list.hwnd(), WM_SET_RECORD_STATE, 1, 1);
    SendMessage(list.hwnd(), WM_SET_RECORD_STATE, 0, 1);
    EXPECT_EQ(list.model().GetRecord(0), CRecordItem("a", 0, 1));
    EXPECT_EQ(SendMessage(list.hwnd(), WM_NEXT_RECORD, 0, reinterpret_cast<LPARAM>(&text)), 1);
    EXPECT_EQ(text, "c");
    EXPECT_EQ(SendMessage(list.hwnd(), WM_NEXT_RECORD, 0, 0), 0);
}

// The send worker walks the list from its own thread; its state changes show in the rows.
TEST_F(RecordListBoxTest, AWorkerThreadWalksTheListThroughItsHandle) {
    Load({{"a"}, {"b"}, {"c", 0}});
    // Fetched before the thread starts, so the worker uses the handle and does not touch the
    // control itself.
    const HWND hwnd = list.hwnd();
    std::vector<std::string> sent;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::string text;
        while (SendMessage(hwnd, WM_NEXT_RECORD, 0, reinterpret_cast<LPARAM>(&text)) != 0) {
            sent.push_back(text);
            SendMessage(hwnd, WM_SET_RECORD_STATE, 1, 1);
            SendMessage(hwnd, WM_SET_RECORD_STATE, 0, 1);
        }
        // A wParam other than 0 resets the send cursor, which is why it reads -1 at the end.
        SendMessage(hwnd, WM_NEXT_RECORD, 1, 0);
        done = true;
    });
    // The worker's SendMessage calls are answered on this thread, so it has to run events until
    // the worker is done. Joining straight away would leave both threads waiting for each other.
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(sent, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list.model().copyRecords(),
              (std::vector<CRecordItem>{{"a", 0, 1}, {"b", 0, 1}, {"c", 0, 0}}));
    EXPECT_EQ(list.model().GetSendCursor(), -1);
}

TEST_F(RecordListBoxTest, PaintsTheRowAsItsCellsSay) {
    Load({{"a", 1, 1}});
    const QImage image = list.viewport()->grab().toImage();
    const int R = width();
    EXPECT_EQ(QColor(image.pixel(R - 60, 8)), QColor(192, 192, 192)); // row grey
    EXPECT_EQ(QColor(image.pixel(R - 48, 4)), QColor(0, 0, 0));       // column line
    EXPECT_EQ(QColor(image.pixel(10, 15)), QColor(0, 0, 0));          // bottom line
    EXPECT_EQ(QColor(image.pixel(10, 30)), QColor(255, 255, 255));    // below the last row
    // Each bitmap is 12 pixels square and centred in its cell. That puts the top at 2, the light's
    // left edge at R - 30 and the box's at R - 14, and the probes 5 pixels further in.
    const int top = (1 + 15 - 12) / 2;
    const int activeLeft = (R - 32 + R - 16 - 12) / 2;
    EXPECT_EQ(QColor(image.pixel(activeLeft + 5, top + 5)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(activeLeft, top)), QColor(128, 128, 128));
    const int markedLeft = (R - 16 + R - 12) / 2;
    EXPECT_EQ(QColor(image.pixel(markedLeft + 5, top + 5)), QColor(0, 0, 0)); // the cross
}

} // namespace

namespace {

// The five state bitmaps: a sunken 12 x 12 square, dark grey top and left, white bottom and
// right, a light grey inner edge on 141, 142 and 146, and their insides.
TEST(ListBitmaps, AreSunkenSquaresWithTheirInsides) {
    struct Case {
        UINT id;
        bool innerEdge;
        QColor inside; // at (9, 9), clear of the cross and the magnifier
    };
    const Case cases[] = {
        {IDB_MARKED, true, QColor(255, 255, 255)},  {IDB_UNMARKED, true, QColor(255, 255, 255)},
        {IDB_PREVIEW, true, QColor(192, 192, 192)}, {IDB_INACTIVE, false, QColor(255, 0, 0)},
        {IDB_ACTIVE, false, QColor(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QImage& image = listBitmap(c.id);
        ASSERT_EQ(image.size(), QSize(12, 12));
        EXPECT_EQ(QColor(image.pixel(5, 0)), QColor(128, 128, 128));
        EXPECT_EQ(QColor(image.pixel(0, 5)), QColor(128, 128, 128));
        EXPECT_EQ(QColor(image.pixel(5, 11)), QColor(255, 255, 255));
        EXPECT_EQ(QColor(image.pixel(11, 5)), QColor(255, 255, 255));
        // Compared with the flag both ways: the two lights must show a colour other than light
        // grey here.
        EXPECT_EQ(QColor(image.pixel(5, 10)) == QColor(192, 192, 192), c.innerEdge);
        EXPECT_EQ(QColor(image.pixel(9, 9)), c.inside);
    }
    // The centre lies on the cross, which the probe at (9, 9) misses and which tells the marked
    // box from the unmarked one.
    EXPECT_EQ(QColor(listBitmap(IDB_MARKED).pixel(5, 5)), QColor(0, 0, 0));
    // An id without a bitmap gives a null image.
    EXPECT_TRUE(listBitmap(999).isNull());
}

} // namespace

// The split header control, the field preview dialog and its list.
#include "core/platform/profile.h"
#include "core/platform/profile_table.h"
#include "tests/records/record_test_util.h"
#include "tests/support/test_env.h"
#include "ui/frame/field_preview_dlg.h"
#include "ui/frame/preview_list_box.h"
#include "ui/frame/split_lb.h"
#include "ui/res/cursors.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/dialog_units.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks the field preview dialog from its data down to the mouse handling of its two-column
// header. Open fills in the dialog's inputs and calls OnInitDialog directly, so no modal loop runs
// and the tests can look at list and header at once. The column boundary lives in three places
// that must agree: the header, the list that draws its rows by it, and the profile entry read here
// in the form "0,140". Mouse input is sent synchronously with SendMouse, so its effect can be
// checked on the next line.
std::string StoredColumns() {
    return GetProfileString(profile::FieldPreviewColumns);
}

// Sends the event straight to the widget at half its height, so x may lie outside it, as in a drag
// past the edge. As Qt expects, a move names no button of its own; the ones held down are passed
// in buttons, which is empty for a release.
void SendMouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButtons buttons) {
    const QPointF pos(x, w->height() / 2);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class FieldPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the first record is both active and non-empty: the second is switched off and the
        // third has no text.
        Fill(records, {{"a;b", 1, 0}, {"c;d", 0, 0}, {"", 1, 0}});
        fieldList = {"name", "mail"};
    }
    // A preview of name, filled and laid out as the user first sees it.
    std::unique_ptr<CFieldPreviewDlg> Open(const std::string& field = "name") {
        // The inputs have to be set before OnInitDialog, which builds the list from them. The
        // dialog gets pointers to the fixture's records and field list, so it must not outlive the
        // fixture.
        auto dlg = std::make_unique<CFieldPreviewDlg>();
        dlg->m_emailField = "mail";
        dlg->m_fieldName = field;
        dlg->m_separator = ";";
        dlg->m_pRecords = &records;
        dlg->m_pFieldList = &fieldList;
        dlg->OnInitDialog();
        return dlg;
    }

    ScopedConfigDir config;
    MessageBoxRecorder boxes;
    RecordList records;
    std::vector<std::string> fieldList;
};

TEST_F(FieldPreviewTest, ShowsOneRowPerActiveRecordWithText) {
    auto dlg = Open();
    ASSERT_NE(dlg->list(), nullptr);
    ASSERT_EQ(dlg->list()->GetCount(), 1);
    // The address comes from the mail field and the value from the field being previewed, so a;b
    // gives address b and value a.
    EXPECT_EQ(dlg->list()->items()[0].address, "b");
    EXPECT_EQ(dlg->list()->items()[0].value, "a");
    EXPECT_EQ(dlgControl<QLabel>(dlg.get(), IDC_PREVIEW_LABEL)->text(),
              "Preview for the field 'name'");
    EXPECT_EQ(dlg->windowTitle(), "Field Preview");
    EXPECT_EQ(dlg->header()->captions(), (QStringList{"Destination", "Field"}));
    // A field name that is not a data field previews empty values.
    auto other = Open("city");
    ASSERT_EQ(other->list()->GetCount(), 1);
    EXPECT_EQ(other->list()->items()[0].value, "");
}

TEST_F(FieldPreviewTest, TakesNoRecordFromTheSendCursor) {
    // The list is now a;b, c;d, an empty record and e;f. The send has taken index 0, and the
    // preview must show a;b and e;f while the cursor stays at 0.
    records.AddRecord(std::make_unique<CRecordItem>("e;f", 1, 0));
    ASSERT_NE(records.nextRecord(), nullptr); // a send has taken a;b
    auto dlg = Open();
    EXPECT_EQ(dlg->list()->GetCount(), 2);
    EXPECT_EQ(records.GetSendCursor(), 0);
    CRecordItem* next = records.nextRecord();
    ASSERT_NE(next, nullptr);
    // The next record for the send is e;f: the inactive and the empty one are skipped, and the
    // preview has used up none.
    EXPECT_EQ(next->m_text, "e;f");
}

TEST_F(FieldPreviewTest, FirstOpeningPutsTheBoundaryAtAThirdAndStoresIt) {
    auto dlg = Open();
    const int w = dlg->header()->width();
    ASSERT_GT(w, 0);
    // The third is cut to whole pixels, so a width of 400 would give 133 and be stored as "0,133".
    const std::vector<int> expected = {0, static_cast<int>(static_cast<double>(w) / 3)};
    EXPECT_EQ(dlg->header()->columns(), expected);
    EXPECT_EQ(StoredColumns(), "0," + std::to_string(expected[1]));
    EXPECT_EQ(dlg->list()->boundary(), expected[1]);
}

TEST_F(FieldPreviewTest, StoredPositionsAreReadBackWithTheirRules) {
    struct Case {
        const char* stored;
        std::vector<int> columns;
        const char* storedAfter;
    };
    // A part that is no number reads as 0, a missing second part becomes 5, blanks are ignored and
    // a third part is dropped. Negative values are kept, so the limits of dragging do not apply on
    // reading.
    const Case cases[] = {
        {"0,140", {0, 140}, "0,140"},   {"0,abc", {0, 0}, "0,0"},      {"0", {0, 5}, "0,5"},
        {" 12, -3", {12, -3}, "12,-3"}, {"0,90,300", {0, 90}, "0,90"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(WriteProfileString(profile::FieldPreviewColumns, c.stored));
        auto dlg = Open();
        EXPECT_EQ(dlg->header()->columns(), c.columns) << c.stored;
        // Opening writes the positions back in tidy form, so " 12, -3" is stored as "12,-3".
        EXPECT_EQ(StoredColumns(), c.storedAfter) << c.stored;
    }
}

TEST_F(FieldPreviewTest, DraggingTheBoundaryMovesItClampedAndStoresIt) {
    EXPECT_TRUE(WriteProfileString(profile::FieldPreviewColumns, "0,100"));
    auto dlg = Open();
    CSplitLB* header = dlg->header();
    ASSERT_EQ(header->columns()[1], 100);

    // Only the two pixels left of the boundary grab it.
    EXPECT_EQ(header->grabZoneAt(98), 1);
    EXPECT_EQ(header->grabZoneAt(99), 1);
    EXPECT_EQ(header->grabZoneAt(100), -1);
    EXPECT_EQ(header->grabZoneAt(97), -1);
    SendMouse(header, QEvent::MouseButtonPress, 97, Qt::LeftButton);
    EXPECT_FALSE(header->isDragging());
    SendMouse(header, QEvent::MouseButtonRelease, 97, Qt::NoButton);

    SendMouse(header, QEvent::MouseButtonPress, 99, Qt::LeftButton);
    ASSERT_TRUE(header->isDragging());
    // The boundary goes to the mouse position itself, with no allowance for having been grabbed
    // one pixel to the left.
    SendMouse(header, QEvent::MouseMove, 150, Qt::LeftButton);
    EXPECT_EQ(header->columns()[1], 150);
    EXPECT_EQ(dlg->list()->boundary(), 150); // the rows follow during the drag
    // The release also moves the boundary, from 150 to 160, and it is this last position that is
    // stored.
    SendMouse(header, QEvent::MouseButtonRelease, 160, Qt::NoButton);
    EXPECT_FALSE(header->isDragging());
    EXPECT_EQ(header->columns()[1], 160);
    EXPECT_EQ(StoredColumns(), "0,160");

    // Beyond the right edge it stops 2 pixels before it; at the far left at x = 1.
    SendMouse(header, QEvent::MouseButtonPress, 159, Qt::LeftButton);
    SendMouse(header, QEvent::MouseButtonRelease, header->width() + 50, Qt::NoButton);
    EXPECT_EQ(header->columns()[1], header->width() - 2);
    // The boundary stands at width - 2, which puts width - 3 in the zone.
    SendMouse(header, QEvent::MouseButtonPress, header->width() - 3, Qt::LeftButton);
    SendMouse(header, QEvent::MouseMove, -40, Qt::LeftButton);
    SendMouse(header, QEvent::MouseButtonRelease, -40, Qt::NoButton);
    EXPECT_EQ(header->columns()[1], 1);
    EXPECT_EQ(StoredColumns(), "0,1");

    // The next preview opens with it.
    auto next = Open();
    EXPECT_EQ(next->header()->columns(), (std::vector<int>{0, 1}));
}

TEST_F(FieldPreviewTest, TheCursorTurnsIntoTheColumnResizeCursorOverTheGrabZone) {
    EXPECT_TRUE(WriteProfileString(profile::FieldPreviewColumns, "0,100"));
    auto dlg = Open();
    CSplitLB* header = dlg->header();
    // No button is held: the cursor has to change on hovering, before any drag begins.
    SendMouse(header, QEvent::MouseMove, 98, Qt::NoButton);
    EXPECT_EQ(header->cursor().shape(), Qt::BitmapCursor);
    // The hot spot is the middle of the 32 pixel image, so the bars appear around the point that
    // grabs.
    EXPECT_EQ(header->cursor().hotSpot(), QPoint(15, 15));
    SendMouse(header, QEvent::MouseMove, 120, Qt::NoButton);
    EXPECT_EQ(header->cursor().shape(), Qt::ArrowCursor);
}

TEST(SplitColumnsCursor, IsA32PixelMonochromeCursorWithTwoBarsAndAnArrow) {
    const QImage shape = splitColumnsCursorShape();
    const QImage mask = splitColumnsCursorMask();
    ASSERT_EQ(shape.size(), QSize(32, 32));
    EXPECT_EQ(shape.format(), QImage::Format_Mono);
    // In this one-bit image, index 1 is black.
    auto black = [&](int x, int y) { return shape.pixelIndex(x, y) == 1; };
    // The gap at x = 15 is the column of the hot spot, so the exact position stays visible between
    // the bars.
    EXPECT_TRUE(black(14, 10) && black(16, 10) && !black(15, 10)); // two bars
    EXPECT_TRUE(black(7, 15) && black(23, 15));                    // the shaft
    EXPECT_TRUE(black(8, 13) && black(22, 17));                    // the heads
    EXPECT_FALSE(black(0, 0));
    // Every black pixel is opaque and has an opaque rim.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (black(x, y)) {
                EXPECT_EQ(mask.pixelIndex(x, y), 1);
            }
        }
    }
    // One pixel beside the left bar is sampled for the rim; the loop above covers only the mask
    // under black pixels.
    EXPECT_EQ(mask.pixelIndex(13, 10), 1);
}

TEST(SplitLB, IsInertWithoutCompanionOrColumns) {
    CSplitLB header;
    header.resize(200, 20);
    header.AddColumn("A");
    header.AddColumn("B");
    // Two columns share the width of 200 evenly, so the second starts at 100.
    EXPECT_EQ(header.columns(), (std::vector<int>{0, 100}));
    EXPECT_TRUE(header.isInert());
    // At 99 a working header would start a drag, as the boundary is at 100; without a companion
    // the press must do nothing.
    SendMouse(&header, QEvent::MouseButtonPress, 99, Qt::LeftButton);
    EXPECT_FALSE(header.isDragging());
    // Three columns spread evenly; the text form stops at an empty line.
    CSplitLB three;
    three.resize(300, 20);
    // The empty line ends the list, so c is left out and two captions remain.
    three.setWindowText("a\nb\n\nc");
    // The result tells whether columns were made, not how many: two captions give 1, no text gives
    // 0.
    EXPECT_EQ(three.CreateColumnsFromText(), 1);
    EXPECT_EQ(three.captions(), (QStringList{"a", "b"}));
    CSplitLB none;
    EXPECT_EQ(none.CreateColumnsFromText(), 0);
}

TEST_F(FieldPreviewTest, ResizingKeepsTheMarginsAndCentresTheButton) {
    auto dlg = Open();
    // Dialog units depend on the font, so the expected pixels are computed from the dialog's own
    // font and not fixed.
    const DialogUnits du(dlg->font());
    const int margin = du.x(7);
    const int top = du.y(32);
    dlg->show();
    dlg->resize(600, 500);
    QApplication::processEvents();
    ASSERT_EQ(dlg->size(), QSize(600, 500));
    auto* ok = dlgControl<QPushButton>(dlg.get(), IDOK);
    CPreviewListBox* list = dlg->list();
    EXPECT_EQ(list->x(), margin);
    EXPECT_EQ(list->width(), 600 - 2 * margin);
    EXPECT_EQ(ok->x(), (600 - ok->width()) / 2);
    EXPECT_EQ(ok->y(), 500 - margin - ok->height());
    EXPECT_EQ(list->y() + list->height(), ok->y() - margin);
    // From top to bottom the height is shared by the top offset, the list, a margin, the button
    // and a margin again, which puts the list's upper edge at top.
    EXPECT_EQ(list->height(), 500 - 2 * margin - top - ok->height());
    EXPECT_EQ(dlg->header()->width(), 600 - margin - dlg->header()->x());
    // The column positions stay where they were.
    EXPECT_EQ(dlg->header()->columns()[1], std::stoi(StoredColumns().substr(2)));
}

} // namespace

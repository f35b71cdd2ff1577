/*
 * Turns a Win32-style message box request (text, caption and flag bits) into a modal QMessageBox
 * and hands the pressed button back as an ID value. One function does the translation both ways,
 * and registering it as the platform handler is what connects it to callers.
 */
#include "ui/shell/message_boxes.h"

#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/icons.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

constexpr UINT kButtonMask = 0x0F;
constexpr UINT kIconMask = 0xF0;
constexpr UINT kOkCancel = 0x1;
constexpr UINT kYesNoCancel = 0x3;
constexpr UINT kIconHand = 0x10;
constexpr UINT kIconQuestion = 0x20;
// Room the window manager's title bar takes besides the caption: the icon, the buttons, margins.
constexpr int kTitleBarChrome = 120;

// A box with a short text ("Message Sent!") would be narrower than its caption, which the window
// manager then cuts to a few letters; a spacer across the box's layout keeps it wide enough.
void fitCaption(QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The caption is measured in bold, plus a fixed allowance: one 200 pixels wide asks for 320.
    const int wanted =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarChrome;
    // The spacer gets a new last row across all columns, so it widens the box without moving the
    // text or buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// The flags split by mask: 0x23 gives 0x20, the question icon, and 0x3, Yes/No/Cancel. Unlisted
// values leave no icon and a lone OK button.
int showBoxInWindow(const std::string& text, const std::string& caption, UINT type) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & kIconMask) {
    case kIconHand:
        icon = QMessageBox::Critical;
        break;
    case kIconQuestion:
        icon = QMessageBox::Question;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (type & kButtonMask) {
    case kOkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case kYesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MB_YESNO:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    default:
        break;
    }
    // A modal dialog comes first, so that a box raised from inside it stacks above it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(icon, qtFromCore(caption), qtFromCore(text), buttons, parent);
    // Without this Qt would guess the format, and text resembling markup would lose characters.
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlags(dialogWindowFlags());
    fitCaption(box);
    setDialogIcon(&box);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDOK;
    }
}

} // namespace

void installMessageBoxes() {
    setMessageBoxHandler(&showBoxInWindow, MessageBoxThread::UiThread);
}

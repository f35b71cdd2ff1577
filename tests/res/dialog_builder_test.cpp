// Dialogs built from their templates: one row per kind of control, and the program's own tables.
#include "ui/frame/choose_sheet_dlg.h"
#include "ui/frame/export_csv_dlg.h"
#include "ui/frame/export_records_dlg.h"
#include "ui/frame/field_preview_dlg.h"
#include "ui/frame/find_replace_sheet.h"
#include "ui/frame/sort_records_dlg.h"
#include "ui/mailing/message_options_dlg.h"
#include "ui/mailing/options_dlg.h"
#include "ui/mailing/send_exception_dlg.h"
#include "ui/mailing/send_test_dlg.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/insert_conditional_dlg.h"
#include "ui/message/insert_field_dlg.h"
#include "ui/message/insert_file_dlg.h"
#include "ui/message/message_preview_dlg.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/dialog_units.h"
#include "ui/shell/about_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// A control of a window class registered by the test.
class Swatch : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Id of the template row the factory was called with; 0 means no factory has set it.
    int madeFor = 0;
};

// Positions and sizes are in dialog units, not pixels. The order of the rows is the tab order, and
// the first test compares them by index with its own list of expectations, so a row added here
// needs one at the same place there.
constexpr DlgItem kEveryKind[] = {
    {DlgKind::DefPushButton, 1, "OK", 150, 7, 50, 14},
    {DlgKind::PushButton, 2, "Cancel", 150, 24, 50, 14},
    {DlgKind::Edit, 1001, "text", 7, 7, 80, 12, DlgStyle::Password},
    {DlgKind::MultiLineEdit, 1002, "line", 7, 22, 80, 30, DlgStyle::VScroll | DlgStyle::ReadOnly},
    {DlgKind::Static, IDC_STATIC, "<b>plain</b>", 7, 55, 60, 8, DlgStyle::Center},
    {DlgKind::GroupBox, 1003, "Group", 90, 7, 55, 40},
    {DlgKind::CheckBox, 1004, "Check", 95, 17, 45, 10, DlgStyle::Disabled},
    {DlgKind::RadioButton, 1005, "One", 95, 28, 45, 10, DlgStyle::Group},
    {DlgKind::RadioButton, 1006, "Two", 95, 38, 45, 10},
    {DlgKind::ComboBox, 1007, nullptr, 7, 66, 60, 50, DlgStyle::Sort},
    {DlgKind::DropList, 1008, nullptr, 70, 66, 60, 50},
    {DlgKind::ListBox, 1009, nullptr, 7, 82, 60, 30, 0, "Names"},
    {DlgKind::Icon, IDC_STATIC, "128", 150, 45, 20, 20},
    {DlgKind::Custom, 1010, nullptr, 70, 82, 60, 30, DlgStyle::Hidden, nullptr, "SWATCH_CLASS"},
    {DlgKind::Custom, 1011, nullptr, 140, 82, 20, 20, 0, nullptr, "UNKNOWN_CLASS"},
};
constexpr DlgTemplate kEveryKindDlg{500, "Every Kind", 210, 120, kEveryKind};

// What one row of kEveryKind has to become, in the same order as that table.
struct Expect {
    int id;
    const char* className;
    const char* objectName;
    QString text;
};

// Push buttons, check boxes and radio buttons share the first branch. Combo boxes, lists and
// custom controls match none and give an empty text, which is what the expectations hold for them.
QString textOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    return {};
}

TEST(DialogBuilder, BuildsEveryKindOfControlAtItsPlace) {
    // Registered before building, because the class name in a row is looked up while the dialog is
    // built.
    registerDlgControlClass("SWATCH_CLASS", [](QWidget* parent, const DlgItem& item) {
        auto* s = new Swatch(parent);
        s->madeFor = item.id;
        return s;
    });
    QDialog dlg;
    buildDialog(&dlg, kEveryKindDlg);
    // The registration is not tied to this dialog, so an empty factory takes its place once the
    // dialog is built. Later tests build the same table without needing a Swatch.
    registerDlgControlClass("SWATCH_CLASS", {});
    // Made from the dialog's font after building, since the builder sets that font and the size of
    // a dialog unit depends on it.
    const DialogUnits du(dlg.font());

    EXPECT_EQ(dlg.font().pointSize(), 8);
    EXPECT_EQ(dlg.windowTitle(), "Every Kind");
    EXPECT_EQ(dlg.size(), du.size(210, 120));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()); // a dialog has a fixed size
    EXPECT_FALSE(dlg.windowIcon().isNull());

    // The object name is the row's own name if it has one, as "Names" does, and otherwise comes
    // from the id. A row of an unknown class still yields a plain QWidget, so its place in the tab
    // order and its id are not lost.
    const Expect expected[] = {
        {1, "QPushButton", "IDOK", "OK"},
        {2, "QPushButton", "IDCANCEL", "Cancel"},
        {1001, "QLineEdit", "IDC_1001", "text"},
        {1002, "QPlainTextEdit", "IDC_1002", "line"},
        {IDC_STATIC, "QLabel", "IDC_STATIC", "<b>plain</b>"},
        {1003, "QGroupBox", "IDC_1003", "Group"},
        {1004, "QCheckBox", "IDC_1004", "Check"},
        {1005, "QRadioButton", "IDC_1005", "One"},
        {1006, "QRadioButton", "IDC_1006", "Two"},
        {1007, "QComboBox", "IDC_1007", ""},
        {1008, "QComboBox", "IDC_1008", ""},
        {1009, "QListWidget", "Names", ""},
        {IDC_STATIC, "QLabel", "IDC_STATIC", ""},
        {1010, "Swatch", "IDC_1010", ""},
        {1011, "QWidget", "IDC_1011", ""},
    };
    // Direct children only: list and text controls have inner widgets of their own, which would
    // upset the count and the order.
    const auto children = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), std::size(kEveryKind));
    for (std::size_t i = 0; i < std::size(kEveryKind); ++i) {
        const DlgItem& item = kEveryKind[i];
        const Expect& e = expected[i];
        QWidget* w = children[i]; // in table order, which is also the tab order
        SCOPED_TRACE(e.objectName);
        EXPECT_STREQ(w->metaObject()->className(), e.className);
        EXPECT_EQ(w->objectName(), e.objectName);
        EXPECT_EQ(dlgItemId(w), e.id);
        EXPECT_EQ(textOf(w), e.text);
        // Two rows carry IDC_STATIC, so that id does not identify one widget.
        if (e.id != IDC_STATIC) {
            EXPECT_EQ(dlgItemWidget(&dlg, e.id), w);
        }
        // Converts the row's units to pixels with the same font the dialog uses.
        const QRect r = du.rect(item.x, item.y, item.cx, item.cy);
        EXPECT_EQ(w->pos(), r.topLeft());
        // An icon is 32 by 32 pixels whatever its row says. For combo boxes and drop lists the
        // row's height includes the open list, so only the width can be compared.
        if (item.kind == DlgKind::Icon)
            EXPECT_EQ(w->size(), QSize(32, 32));
        else if (item.kind == DlgKind::ComboBox || item.kind == DlgKind::DropList)
            EXPECT_EQ(w->width(), r.width());
        else
            EXPECT_EQ(w->size(), r.size());
    }

    auto* ok = dlgControl<QPushButton>(&dlg, 1);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(dlgControl<QPushButton>(&dlg, 2)->isDefault());
    EXPECT_EQ(dlgControl<QLineEdit>(&dlg, 1001)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dlgControl<QPlainTextEdit>(&dlg, 1002)->isReadOnly());
    // Two labels share this id, and the lookup gives the first in table order, the text label and
    // not the icon.
    auto* label = dlgControl<QLabel>(&dlg, IDC_STATIC);
    // Left to detect the format itself, a QLabel would take "<b>plain</b>" for markup and show
    // bold text without the tags.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(dlgControl<QCheckBox>(&dlg, 1004)->isEnabled());
    EXPECT_TRUE(dlgControl<QComboBox>(&dlg, 1007)->isEditable());
    EXPECT_FALSE(dlgControl<QComboBox>(&dlg, 1008)->isEditable());
    EXPECT_EQ(dlgControl<Swatch>(&dlg, 1010)->madeFor, 1010);
    // The dialog is never shown, so isVisible() would be false for every control; isHidden() is
    // true only for one hidden explicitly.
    EXPECT_TRUE(dlgControl<Swatch>(&dlg, 1010)->isHidden());
    // The id exists but belongs to a line edit, so asking for a button gives null instead of a
    // wrongly cast pointer.
    EXPECT_EQ(dlgControl<QPushButton>(&dlg, 1001), nullptr); // another kind of control
    EXPECT_EQ(dlgItemWidget(&dlg, 4242), nullptr);

    // The two radio buttons are one group: choosing one clears the other.
    auto* one = dlgControl<QRadioButton>(&dlg, 1005);
    auto* two = dlgControl<QRadioButton>(&dlg, 1006);
    one->click();
    two->click();
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(two->isChecked());
}

TEST(DialogBuilder, SortedBoxesInsertInPlaceIgnoringCase) {
    QDialog dlg;
    buildDialog(&dlg, kEveryKindDlg);
    auto* sorted = dlgControl<QComboBox>(&dlg, 1007);
    auto* unsorted = dlgControl<QComboBox>(&dlg, 1008);
    // The sorted box grows from name to Email, name, then city, Email, name. The last "email"
    // equals "Email" when case is ignored and goes behind it, so equal entries keep the order they
    // were added in.
    for (const char* name : {"name", "Email", "city", "email"}) {
        dlgAddString(sorted, name);
        dlgAddString(unsorted, name);
    }
    const auto texts = [](QComboBox* box) {
        QStringList t;
        for (int i = 0; i < box->count(); ++i)
            t << box->itemText(i);
        return t;
    };
    EXPECT_EQ(texts(sorted), (QStringList{"city", "Email", "email", "name"}));
    EXPECT_EQ(texts(unsorted), (QStringList{"name", "Email", "city", "email"}));
    // The return value is the row the text landed in, 0 for the first entry of an empty list.
    EXPECT_EQ(dlgAddString(dlgControl<QListWidget>(&dlg, 1009), "x"), 0);
}

TEST(DialogBuilder, AFormKeepsItsSizeOpenAndHasNoCaption) {
    static constexpr DlgItem items[] = {{DlgKind::Edit, 1014, nullptr, 7, 7, 20, 12}};
    static constexpr DlgTemplate form{200, nullptr, 100, 50, items, DlgFrame::Form};
    QWidget host;
    buildDialog(&host, form);
    const DialogUnits du(host.font());
    EXPECT_EQ(host.size(), du.size(100, 50));
    // Unlike a dialog, a form may be resized by whatever holds it, so its size is set but not
    // fixed.
    EXPECT_NE(host.minimumSize(), host.maximumSize());
    EXPECT_TRUE(host.windowTitle().isEmpty());
}

// A static with a mnemonic gives it to the next control that takes the focus, as in a dialog.
TEST(DialogBuilder, AStaticsMnemonicGoesToTheNextControl) {
    // "&&" stands for a plain ampersand, so the second label has no mnemonic and gets no buddy.
    // The third has a group box after it, which takes no focus and is passed over in favour of the
    // drop list.
    static constexpr DlgItem items[] = {
        {DlgKind::Static, IDC_STATIC, "&Server:", 7, 7, 40, 8},
        {DlgKind::Edit, 1001, nullptr, 50, 7, 60, 12},
        {DlgKind::Static, IDC_STATIC, "Fish && chips", 7, 22, 40, 8},
        {DlgKind::Edit, 1002, nullptr, 50, 22, 60, 12},
        {DlgKind::Static, IDC_STATIC, "&Default:", 7, 37, 40, 8},
        {DlgKind::GroupBox, IDC_STATIC, "Group", 7, 50, 100, 30},
        {DlgKind::DropList, 1003, nullptr, 50, 37, 60, 40},
    };
    static constexpr DlgTemplate t{501, "Mnemonics", 120, 90, items};
    QDialog dlg;
    buildDialog(&dlg, t);
    std::vector<QWidget*> buddies;
    // Labels are found in the order they were created, which is the order of the table, so the
    // indexes below match the rows.
    for (auto* label : dlg.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        buddies.push_back(label->buddy());
    ASSERT_EQ(buddies.size(), 3u);
    EXPECT_EQ(buddies[0], dlgItemWidget(&dlg, 1001));
    EXPECT_EQ(buddies[1], nullptr);
    EXPECT_EQ(buddies[2], dlgItemWidget(&dlg, 1003));
}

// Radio buttons with an edit beside each form one group up to the next row that starts a group,
// as the Conditional Insert dialog lays them out: checking one unchecks the others.
TEST(DialogBuilder, RadioButtonsBetweenOtherControlsFormOneGroup) {
    // Group on the first row opens the group of Text, Field and File. The edit with id 1006
    // carries the flag too and closes that group, although it is no radio button itself, so Other
    // stands apart.
    static constexpr DlgItem items[] = {
        {DlgKind::RadioButton, 1001, "Text", 7, 7, 40, 10, DlgStyle::Group},
        {DlgKind::Edit, 1002, nullptr, 50, 7, 60, 12},
        {DlgKind::RadioButton, 1003, "Field", 7, 22, 40, 10},
        {DlgKind::DropList, 1004, nullptr, 50, 22, 60, 40},
        {DlgKind::RadioButton, 1005, "File", 7, 37, 40, 10},
        {DlgKind::Edit, 1006, nullptr, 50, 37, 60, 12, DlgStyle::Group},
        {DlgKind::RadioButton, 1007, "Other", 7, 52, 40, 10},
    };
    static constexpr DlgTemplate t{502, "Radios", 120, 70, items};
    QDialog dlg;
    buildDialog(&dlg, t);
    auto* text = dlgControl<QRadioButton>(&dlg, 1001);
    auto* field = dlgControl<QRadioButton>(&dlg, 1003);
    auto* file = dlgControl<QRadioButton>(&dlg, 1005);
    auto* other = dlgControl<QRadioButton>(&dlg, 1007);
    // One button is checked in each group, so the click on File has something to clear in its own
    // group and something to leave alone in the other.
    text->setChecked(true);
    other->setChecked(true);
    file->click();
    EXPECT_TRUE(file->isChecked());
    EXPECT_FALSE(text->isChecked());
    EXPECT_FALSE(field->isChecked());
    EXPECT_TRUE(other->isChecked()) << "a row with DlgStyle::Group ends the group";
    field->click();
    EXPECT_FALSE(file->isChecked());
    EXPECT_TRUE(other->isChecked());
}

// A dialog has a caption and a close box but no minimise or maximise box; a form is no window.
TEST(DialogBuilder, ADialogHasACloseBoxButNoMinimiseOrMaximiseBox) {
    for (const DlgTemplate* t : {&kAboutDlg, &kSendExceptionDlg, &kOptionsDlg, &kEveryKindDlg}) {
        SCOPED_TRACE(t->id);
        // Declared before the dialog so that it is destroyed after it. The other way round, the
        // parent would delete a child that lives on the stack.
        QWidget parent;
        QDialog dlg(&parent);
        buildDialog(&dlg, *t);
        const Qt::WindowFlags flags = dlg.windowFlags();
        // Changing the window flags must not cost the dialog its parent.
        EXPECT_EQ(dlg.parentWidget(), &parent);
        EXPECT_TRUE(dlg.isWindow());
        // This hint turns off Qt's default title bar buttons, so the caption and the close box
        // have to be asked for by their own flags.
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    }
    static constexpr DlgItem items[] = {{DlgKind::Edit, 1014, nullptr, 7, 7, 20, 12}};
    static constexpr DlgTemplate form{200, nullptr, 100, 50, items, DlgFrame::Form};
    QWidget parent;
    // With a parent and no window flags set by the builder, the form stays a child widget embedded
    // in it.
    QWidget host(&parent);
    buildDialog(&host, form);
    EXPECT_FALSE(host.isWindow());
}

// Every control of the program's own templates, dialogs and forms alike, lies inside its dialog,
// and no two share an id.
TEST(DialogBuilder, TheProgramsTemplatesAreSound) {
    // A new template is checked only once it is added to this list.
    const DlgTemplate* const templates[] = {
        &kAboutDlg,
        &kChooseSheetTemplate,
        &kConditionalInsertDlg,
        &kDatabaseForm,
        &kDestinationsForm,
        &kEditToolsForm,
        &kExportCsvTemplate,
        &kExportRecordsTemplate,
        &kFieldPreviewTemplate,
        &kFindPageTemplate,
        &kInsertFieldDlg,
        &kInsertFileDlg,
        &kMessageOptionsTemplate,
        &kMessagePreviewDlg,
        &kMessageViewForm,
        &kOptionsDlg,
        &kReplacePageTemplate,
        &kSendExceptionDlg,
        &kSendTestTemplate,
        &kSortRecordsTemplate,
    };
    for (const DlgTemplate* t : templates) {
        SCOPED_TRACE(t->id);
        // Starts empty for each template: ids have to be unique within one dialog, not across the
        // program.
        std::set<int> ids;
        for (const DlgItem& item : t->items) {
            EXPECT_GE(item.x, 0);
            EXPECT_GE(item.y, 0);
            // Compared in dialog units, so the result does not depend on a font. A control may
            // touch the edge but not cross it.
            EXPECT_LE(item.x + item.cx, t->cx) << (item.text ? item.text : "");
            // A combo box's height counts its open list, which may reach past the dialog; its
            // one-line field (12 units) may not.
            const bool list = item.kind == DlgKind::ComboBox || item.kind == DlgKind::DropList;
            // A drop list at y 100 with height 50 in a dialog 120 high counts as 100 + 12 = 112
            // and passes, though its open list reaches to 150.
            const int shown = list ? std::min<int>(item.cy, 12) : item.cy;
            EXPECT_LE(item.y + shown, t->cy) << (item.text ? item.text : "") << " " << item.id;
            // Labels and icons that the program never looks up share IDC_STATIC, so it may repeat.
            if (item.id != IDC_STATIC) {
                EXPECT_TRUE(ids.insert(item.id).second) << item.id;
            }
        }
    }
}

} // namespace

#include "dialog_builder_test.moc"

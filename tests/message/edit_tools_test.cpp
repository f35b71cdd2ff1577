// The insert tools: each button's dialog writes its token into the body at the selection.
#include "core/mailing/bvl_file.h"
#include "core/records/field_name_table.h"
#include "tests/frame/mailing_window_fixture.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/insert_conditional_dlg.h"
#include "ui/message/message_view.h"
#include "ui/res/dialog_builder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Exercises the tool buttons through real clicks: a test opens a modal dialog, fills it, closes it
// and then checks what the message body has become. The fixture starts from a saved mailing whose
// body is "Hello XX!" with "XX" selected, so a token that lands correctly replaces just those two
// letters. A dialog runs inside the click that opens it, so its handler has to be registered
// before that click. The body is read back through UpdateData(true), which carries the editor's
// text into the view's member.
class EditToolsTest : public MailingWindowTest {
protected:
    void SetUp() override {
        MailingWindowTest::SetUp();
        BvlMailing mailing = newBvlMailing(";");
        mailing.body = "Hello XX!";
        mailing.fields = {"Name", "City", "mail"};
        const QString file = path("tools.bvl");
        ASSERT_TRUE(saveBvlFile(file.toStdString(), mailing).ok);
        ASSERT_TRUE(Start({file}));
        tools = activeFrame()->editToolsView();
        view = activeFrame()->messageView();
        // "XX" selected.
        QTextCursor cursor = view->bodyEdit()->textCursor();
        // "XX" covers positions 6 and 7. The first call sets the anchor at 6, and KeepAnchor then
        // moves only the caret to 8, which leaves the two letters selected.
        cursor.setPosition(6);
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        view->bodyEdit()->setTextCursor(cursor);
    }

    // The id is looked up under the tool view only. That matters for 1074, which is a button here
    // and a line edit inside the Insert File dialog.
    QPushButton* button(int id) { return dlgControl<QPushButton>(tools, id); }

    // Clicks a tool button, lets fill() work on its dialog, then presses OK (1) or Cancel (2).
    void runDialog(int buttonId, std::function<void(QDialog*)> fill, int press) {
        bool seen = false;
        // Registered before the click because button()->click() returns only once the dialog has
        // closed. That is also why the lambda may capture seen and fill by reference, and why seen
        // can be checked straight after the click.
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            seen = true;
            fill(dialog);
            dlgControl<QPushButton>(dialog, press)->click();
        });
        button(buttonId)->click();
        EXPECT_TRUE(seen);
    }

    // Pulls the editor's text into the member first; without that the member would still hold the
    // text from before the insertion.
    std::string body() {
        view->UpdateData(true);
        return view->body();
    }

    CEditToolsView* tools = nullptr;
    CMessageView* view = nullptr;
};

TEST_F(EditToolsTest, ButtonsAndTheirStates) {
    for (int id : {1019, 1027, 1074})
        EXPECT_TRUE(button(id)->isEnabled()) << id;
    // An ASSERT, since the next lines dereference the pointer: this button must exist although it
    // is both disabled and hidden.
    ASSERT_NE(button(1022), nullptr);
    EXPECT_FALSE(button(1022)->isEnabled());
    EXPECT_TRUE(button(1022)->isHidden());
    EXPECT_EQ(button(1019)->text(), "<%FIELD%>");
    EXPECT_EQ(button(1027)->text(), "<%IF%>");
    EXPECT_EQ(button(1074)->text(), "<%FILE%>");
    EXPECT_EQ(button(1022)->text(), "<%PRE%>");
}

TEST_F(EditToolsTest, InsertFieldWritesTheFieldToken) {
    runDialog(
        1019,
        [](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Insert Field");
            auto* box = dlgControl<QComboBox>(dialog, 1073);
            // Sorted, the field list's first name chosen.
            EXPECT_EQ(box->itemText(0), "City");
            EXPECT_EQ(box->currentText(), "Name");
            // Picked by text, not by index, so the choice doesn't depend on how the box sorts its
            // entries.
            box->setCurrentIndex(box->findText("City"));
        },
        1);
    EXPECT_EQ(body(), "Hello <%FIELD_City%>!");
    // The token has 14 characters, so a caret right behind it stands at 6 + 14 = 20.
    EXPECT_EQ(view->bodyEdit()->textCursor().position(), 20);
    // The sorting belongs to the combo box alone: the shared table keeps the order of the mailing.
    EXPECT_EQ(g_fieldNames, (std::vector<std::string>{"Name", "City", "mail"}));
}

TEST_F(EditToolsTest, ConditionalInsertWritesEachKind) {
    // One run of the dialog: the radio button to choose, which also decides the controls that must
    // be open, then the input and the token expected from it.
    struct Case {
        int radio;
        std::function<void(QDialog*)> fill;
        const char* token;
    };
    const Case cases[] = {
        {1064,
         [](QDialog* d) {
             // The field and the operator stay untouched here, so the token shows their defaults,
             // Name and "=".
             dlgControl<QLineEdit>(d, 1055)->setText("Paris");
             dlgControl<QLineEdit>(d, 1063)->setText("Hello");
         },
         "<%IF Name = \"Paris\" TEXT \"Hello\" %>"},
        {1060,
         [](QDialog* d) {
             // Index 1 of the operator box gives "!=". The comparison value is left blank and
             // still appears in the token, as an empty pair of quotes.
             dlgControl<QComboBox>(d, 1054)->setCurrentIndex(1);
             dlgControl<QComboBox>(d, 1049)->setCurrentText("City");
             dlgControl<QComboBox>(d, 1062)->setCurrentText("mail");
         },
         "<%IF City != \"\" FIELD \"mail\" %>"},
        {1061, [](QDialog* d) { dlgControl<QLineEdit>(d, 1056)->setText("/tmp/a b.txt"); },
         "<%IF Name = \"\" FILE \"/tmp/a b.txt\" %>"},
    };
    for (const Case& c : cases) {
        // The previous round has replaced "XX", so positions 6 to 8 would now cover the "<%" of
        // its token. The text is restored and pushed into the editor before the selection is made
        // again.
        view->setBody("Hello XX!");
        view->UpdateData(false);
        QTextCursor cursor = view->bodyEdit()->textCursor();
        cursor.setPosition(6);
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        view->bodyEdit()->setTextCursor(cursor);
        runDialog(
            1027,
            [&](QDialog* d) {
                EXPECT_EQ(d->windowTitle(), "Conditional Insert ");
                // Text at first: only its edit is open.
                EXPECT_TRUE(dlgControl<QRadioButton>(d, 1064)->isChecked());
                EXPECT_TRUE(dlgControl<QLineEdit>(d, 1063)->isEnabled());
                EXPECT_FALSE(dlgControl<QComboBox>(d, 1062)->isEnabled());
                EXPECT_FALSE(dlgControl<QLineEdit>(d, 1056)->isEnabled());
                EXPECT_FALSE(dlgControl<QPushButton>(d, 1057)->isEnabled());
                // For 1064 this clicks a button that is already checked, which must leave the
                // state as it was.
                dlgControl<QRadioButton>(d, c.radio)->click();
                EXPECT_EQ(dlgControl<QLineEdit>(d, 1063)->isEnabled(), c.radio == 1064);
                EXPECT_EQ(dlgControl<QComboBox>(d, 1062)->isEnabled(), c.radio == 1060);
                EXPECT_EQ(dlgControl<QLineEdit>(d, 1056)->isEnabled(), c.radio == 1061);
                EXPECT_EQ(dlgControl<QPushButton>(d, 1057)->isEnabled(), c.radio == 1061);
                for (int radio : {1064, 1060, 1061})
                    EXPECT_EQ(dlgControl<QRadioButton>(d, radio)->isChecked(), radio == c.radio);
                c.fill(d);
            },
            1);
        const std::string token = c.token;
        EXPECT_EQ(body(), "Hello " + token + "!");
        // The tokens in the table are plain ASCII, so their byte count equals the editor's
        // character count and can be added to 6 directly.
        EXPECT_EQ(view->bodyEdit()->textCursor().position(), static_cast<int>(6 + token.size()));
    }
}

// The dialog is used without being shown: accept() is called directly and token() builds the text
// from the untouched controls. The two spaces after IF enclose the empty field name.
TEST_F(EditToolsTest, EmptyConditionalInsertIsStillWhole) {
    fillFieldNameTable({""});
    CConditionalInsertDlg dlg;
    dlg.accept();
    EXPECT_EQ(dlg.token(), "<%IF  = \"\" TEXT \"\" %>");
}

TEST_F(EditToolsTest, InsertFileWritesTheFileToken) {
    runDialog(
        1074,
        [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Insert File");
            dlgControl<QLineEdit>(d, 1074)->setText("/home/ann/Grüße.txt");
        },
        1);
    EXPECT_EQ(body(), "Hello <%FILE /home/ann/Grüße.txt %>!");
    // The caret counts characters, not bytes: the token has 29 of them, giving 6 + 29 = 35, while
    // its UTF-8 form is two bytes longer because of "ü" and "ß".
    EXPECT_EQ(view->bodyEdit()->textCursor().position(), 35);
}

TEST_F(EditToolsTest, CancelChangesNothing) {
    // Loading and selecting come before this point; with the flag cleared here, a modified
    // document at the end can only come from the cancelled dialogs.
    activeDoc()->SetModifiedFlag(false);
    for (int id : {1019, 1027, 1074})
        runDialog(
            id, [](QDialog* d) { dlgItemWidget(d, 2)->setFocus(); }, 2);
    EXPECT_EQ(body(), "Hello XX!");
    EXPECT_FALSE(activeDoc()->IsModified());
    EXPECT_EQ(view->bodyEdit()->textCursor().selectedText(), "XX");
}

// Two modal dialogs are nested: the handler for the Insert File dialog registers a second one for
// the file picker before it clicks the browse button.
TEST_F(EditToolsTest, BrowseFillsThePath) {
    const QString file = path("insert.txt");
    ASSERT_TRUE(WriteFileBytes(file.toStdString(), "x"));
    bool browsed = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        OnNextModal([&, dialog](QWidget* picker) {
            ASSERT_NE(picker, nullptr);
            // Makes sure the inner handler received the picker and not the Insert File dialog that
            // is still open beneath it.
            ASSERT_NE(picker, dialog);
            EXPECT_EQ(picker->windowTitle(), "Input File");
            // "fileNameEdit" is the object name Qt gives the name field in its own, non-native
            // file dialog.
            auto* name = picker->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(file);
            browsed = true;
            // Queued so that the picker closes from its event loop after this handler has
            // returned, not while the handler is still running.
            QMetaObject::invokeMethod(picker, "accept", Qt::QueuedConnection);
        });
        dlgControl<QPushButton>(dialog, 1008)->click();
        // The browse click returns once the picker has closed, so the path must already be in the
        // edit here.
        EXPECT_EQ(dlgControl<QLineEdit>(dialog, 1074)->text(), file);
        dlgControl<QPushButton>(dialog, 1)->click();
    });
    button(1074)->click();
    EXPECT_TRUE(browsed);
    // The path stands without quotes in this token, unlike the FILE form of the conditional
    // insert.
    EXPECT_EQ(body(), "Hello <%FILE " + file.toStdString() + " %>!");
}

} // namespace

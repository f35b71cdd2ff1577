// The Message Options dialog of a mailing window: what it shows, what it stores, what it refuses.
#include "core/mailing/bvl_file.h"
#include "tests/frame/mailing_window_fixture.h"
#include "ui/mailing/message_options_dlg.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/resource_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class MessageOptionsTest : public MailingWindowTest {
protected:
    // Writes a mailing in which only the options vary from test to test. It has three fields,
    // which the count of the Cc choices below relies on.
    QString writeMailing(const MessageOptions& options) {
        BvlMailing mailing;
        mailing.subject = "Hello";
        mailing.body = "Dear <%FIELD_Name%>";
        mailing.emailField = "mail";
        mailing.separator = ";";
        mailing.records = {{"Ann;ann@example.org;boss@example.org", 1, 0}};
        mailing.fields = {"Name", "mail", "cc"};
        mailing.options = options;
        const QString file = path("options.bvl");
        EXPECT_TRUE(saveBvlFile(file.toStdString(), mailing).ok);
        return file;
    }

    template <class W> static W* control(QWidget* dialog, int id) {
        return dlgControl<W>(dialog, id);
    }
};

TEST_F(MessageOptionsTest, TheDialogShowsTheMailingsOptionsAndOkStoresWhatWasChosen) {
    MessageOptions stored;
    stored.attachments = {"list.pdf"};
    stored.replyTo = "office@example.org";
    const QString file = writeMailing(stored);
    ASSERT_TRUE(Start({file}));
    CBrevolinDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->messageOptions(), stored);

    // An ASSERT inside the handler leaves only the handler, so the test needs this flag to notice
    // that the dialog never came.
    bool shown = false;
    // Has to be set up before the command runs: the dialog is modal, and executeCommand returns
    // only once it is closed.
    OnNextModal([&](QWidget* dialog) {
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), "Message Options");
        auto* list = control<QListWidget>(dialog, IDC_MO_ATTACHMENTS);
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), "list.pdf");
        // Remove is enabled only while a row is selected, and the dialog opens without a
        // selection.
        EXPECT_FALSE(control<QPushButton>(dialog, IDC_MO_REMOVE)->isEnabled());
        list->setCurrentRow(0);
        EXPECT_TRUE(control<QPushButton>(dialog, IDC_MO_REMOVE)->isEnabled());
        QTest::mouseClick(control<QPushButton>(dialog, IDC_MO_REMOVE), Qt::LeftButton);
        EXPECT_EQ(list->count(), 0);
        EXPECT_EQ(control<QLineEdit>(dialog, IDC_MO_REPLY_TO)->text(), "office@example.org");
        auto* cc = control<QComboBox>(dialog, IDC_MO_CC_FIELD);
        EXPECT_EQ(cc->currentText(), "(none)");
        EXPECT_EQ(cc->count(), 4); // (none) and the three fields
        cc->setCurrentIndex(cc->findText("cc"));
        control<QCheckBox>(dialog, IDC_MO_FORMATTED)->setChecked(true);
        // Ends the modal dialog; what was changed in its controls goes into the mailing from here.
        QTest::mouseClick(control<QPushButton>(dialog, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(mainFrame()->executeCommand(ID_MESSAGE_OPTIONS));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(doc->IsModified());
    // The attachment list is left empty because the only entry was removed, and the reply address
    // is the one the dialog started with.
    MessageOptions expected;
    expected.formatted = true;
    expected.replyTo = "office@example.org";
    expected.ccField = "cc";
    EXPECT_EQ(doc->messageOptions(), expected);

    ASSERT_TRUE(doc->DoSave(file));
    // Read back from disk, so the options have to survive the file as well as the dialog.
    const BvlReadResult saved = loadBvlFile(file.toStdString());
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.mailing.options, expected);
}

TEST_F(MessageOptionsTest, AReplyToThatIsNoAddressIsRefusedAndTheDialogStays) {
    ASSERT_TRUE(Start({writeMailing({})}));
    CBrevolinDoc* doc = activeDoc();
    bool stayed = false;
    OnNextModal([&](QWidget* dialog) {
        ASSERT_NE(dialog, nullptr);
        // The blank makes this more than one word, so it cannot be taken as a single address.
        control<QLineEdit>(dialog, IDC_MO_REPLY_TO)->setText("two words@x.org");
        QTest::mouseClick(control<QPushButton>(dialog, IDOK), Qt::LeftButton);
        // Still visible after OK means the input was refused. The Cancel that follows is needed,
        // as the modal dialog would otherwise stay open and executeCommand would not return.
        stayed = dialog->isVisible();
        QTest::mouseClick(control<QPushButton>(dialog, IDCANCEL), Qt::LeftButton);
    });
    ASSERT_TRUE(mainFrame()->executeCommand(ID_MESSAGE_OPTIONS));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("not one e-mail address"), std::string::npos);
    // The refused text must not reach the mailing: its options stay unused and it is not marked as
    // modified.
    EXPECT_FALSE(doc->messageOptions().used());
    EXPECT_FALSE(doc->IsModified());
}

} // namespace

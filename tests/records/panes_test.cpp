// The record pane and the data field pane in a mailing window: the e-mail field choice, the field
// names, the separator, and the preview of a record.
#include "core/mailing/bvl_file.h"
#include "core/platform/messages.h"
#include "core/platform/profile_table.h"
#include "core/smtp/mail_settings.h"
#include "tests/records/record_test_util.h"
#include "tests/support/test_env.h"
#include "ui/frame/child_frame.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/message/message_font.h"
#include "ui/message/message_preview_dlg.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/field_list_box.h"
#include "ui/records/notify_edit.h"
#include "ui/records/record_list_box.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds one document and the frame that shows it. A test calls Open or OpenStored first, since the
// accessors below reach the panes through the frame, and then acts by mouse and keys or through
// the views. Events are processed after each action, because part of the work is posted and not
// done at once.
class PanesTest : public ::testing::Test {
protected:
    // A mailing window with the given records and field names loaded, as opening a file does.
    void Open(std::vector<CRecordItem> records = {}, std::vector<std::string> fields = {},
              std::string emailField = "(none)") {
        // The frame and the document must know each other before OnCreateClient makes the panes,
        // and the panes must exist before they are given anything. A failed assertion here leaves
        // only this function, not the test that called it.
        frame = new CChildFrame(&doc);
        doc.setFrame(frame);
        ASSERT_TRUE(frame->OnCreateClient());
        doc.OnNewDocument();
        // The e-mail field and both load buffers are set before InitialUpdateFrame, so the panes
        // first appear with their contents.
        database().setEmailField(std::move(emailField));
        destinations().recordList().model().setLoadBuffer(std::move(records));
        database().fieldList().setLoadBuffer(std::move(fields));
        frame->resize(900, 600);
        frame->show();
        frame->InitialUpdateFrame();
        QApplication::processEvents();
    }
    // A mailing window loaded from a stored mailing, as opening a file does.
    void OpenStored(BvlMailing mailing) {
        frame = new CChildFrame(&doc);
        doc.setFrame(frame);
        ASSERT_TRUE(frame->OnCreateClient());
        // false means loading: the mailing is read into the document, not written from it.
        doc.Serialize(mailing, false);
        // Cleared before the panes are first updated, so a test that finds the flag set afterwards
        // knows that showing the mailing set it.
        doc.SetModifiedFlag(false);
        frame->resize(900, 600);
        frame->show();
        frame->InitialUpdateFrame();
        QApplication::processEvents();
    }
    // The frame holds a pointer to doc and so must go first; doc, a member, lives until after
    // this. A test that has already deleted its frame leaves nullptr here, which delete accepts.
    void TearDown() override {
        delete frame;
        doc.setFrame(nullptr);
    }

    // These references are good only between opening a mailing and deleting its frame.
    CDestinationsView& destinations() { return *frame->destinationsView(); }
    CDatabaseView& database() { return *frame->databaseView(); }
    CFieldListBox& fields() { return database().fieldList(); }
    CRecordListBox& records() { return destinations().recordList(); }
    QComboBox& emailBox() { return *database().emailFieldBox(); }

    std::vector<std::string> comboEntries() {
        std::vector<std::string> out;
        for (int i = 0; i < emailBox().count(); ++i)
            out.push_back(emailBox().itemText(i).toStdString());
        return out;
    }
    // What the user does to choose an entry of the e-mail field choice.
    void chooseEmail(int entry) {
        // Qt sends activated only for a choice made by the user, not for an index set by the
        // program, so it is sent by hand.
        emailBox().setCurrentIndex(entry);
        emit emailBox().activated(entry);
        QApplication::processEvents();
    }
    // Rows are 16 pixels high, so this is the middle of a row: row 2 gives y = 40. An x of 10 hits
    // the name and stays clear of the magnifier at the right edge.
    QPoint fieldText(int row) { return QPoint(10, row * 16 + 8); }
    void clickField(QPoint at) {
        QTest::mouseClick(fields().viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // The closing key matters: Return takes the name and opens the next row for typing, while
    // Escape takes it and stops.
    void typeField(const QString& text, Qt::Key end) {
        ASSERT_NE(fields().inPlaceEdit(), nullptr);
        QTest::keyClicks(fields().inPlaceEdit(), text);
        QTest::keyClick(fields().inPlaceEdit(), end);
        QApplication::processEvents();
    }
    // The colours of a record row's text runs (empty runs left out).
    std::vector<std::pair<std::string, bool>> blueRuns(int row);

    // setSubject and setBody change the view's values, and UpdateData(false) carries them into the
    // edit boxes. The modified flag is cleared last, so it tells only of what the test does next.
    void setMessage(const std::string& subject, const std::string& body) {
        frame->messageView()->setSubject(subject);
        frame->messageView()->setBody(body);
        frame->messageView()->UpdateData(false);
        doc.SetModifiedFlag(false);
    }

    // Clicks a record's magnifier and returns what the preview showed: subject, sender, recipient,
    // body, or nothing when no preview opened.
    struct Shown {
        // Stays false when no dialog came up, which tells an empty preview from none at all.
        bool opened = false;
        std::string subject, sender, recipient, body;
        QFont bodyFont;
    };
    Shown previewRecord(int row);

    // Members are built in this order and destroyed in reverse, so the document is made inside the
    // test's own configuration and with the box recorder in place, and is gone before either of
    // them.
    ScopedConfigDir config;
    MessageBoxRecorder boxes;
    CBrevolinDoc doc;
    CChildFrame* frame = nullptr;
};

// Lets the test see the rows the record list paints, through a pointer to the protected member
// (the list is a CRecordListBox, never this class).
class RowReader : public CRecordListBox {
public:
    // Naming the member through the derived class is what makes it reachable. The pointer still
    // has the type of a CRecordListBox member, so it works on the real list without a cast.
    static constexpr auto rowLookOf = &RowReader::rowLook;
};

// Each pair is a run's text and whether it is pure blue, the colour that marks the e-mail address
// in a record.
std::vector<std::pair<std::string, bool>> PanesTest::blueRuns(int row) {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& run : (records().*RowReader::rowLookOf)(row).runs)
        if (!run.text.empty())
            out.emplace_back(run.text, run.colour == QColor(0, 0, 255));
    return out;
}

PanesTest::Shown PanesTest::previewRecord(int row) {
    Shown shown;
    // The preview is modal: read it and close it from inside its event loop. The timer goes
    // with this function, so no poll outlives it.
    QTimer poll;
    // The timer keeps firing inside the dialog's own event loop, which is the only code that runs
    // while processEvents below waits for the dialog to close.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null until the dialog is up, and null for a modal window of another type; then the next
        // tick tries again.
        auto* dlg = qobject_cast<CMessagePreviewDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        shown.opened = true;
        // The dialog's labels are found by object name, "IDC_" followed by the control's number.
        auto text = [&](int id) {
            return dlg->findChild<QLabel*>(QStringLiteral("IDC_%1").arg(id))->text().toStdString();
        };
        shown.subject = text(IDC_MESSAGE_PREVIEW_SUBJECT);
        shown.sender = text(IDC_MESSAGE_PREVIEW_SENDER);
        shown.recipient = text(IDC_MESSAGE_PREVIEW_RECIPIENT);
        // The body is an edit and not a label, so it is looked up by itself. toPlainText gives
        // each line break as "\n", whatever the message had.
        auto* body = dlg->findChild<QPlainTextEdit*>(QStringLiteral("IDC_1012"));
        shown.body = body->toPlainText().toStdString();
        shown.bodyFont = body->font();
        // Closes the dialog once all is read. Without it the modal loop would not end and the test
        // would hang.
        dlg->accept();
    });
    poll.start();
    // 40 pixels from the right edge lies on a record's magnifier; in the field list it is 8.
    const int w = records().viewport()->width();
    QTest::mouseClick(records().viewport(), Qt::LeftButton, {}, QPoint(w - 40, row * 16 + 8));
    // The click marks the row at once, while the dialog waits for the posted request.
    EXPECT_EQ(records().previewIndex(), row);
    // The request was posted: handle it.
    QApplication::processEvents();
    QApplication::processEvents();
    // The mark is gone afterwards, whether the preview opened or was refused.
    EXPECT_EQ(records().previewIndex(), -1);
    return shown;
}

TEST_F(PanesTest, NewMailingHasOneEmptyFieldNoneChosenAndTheProfilesSeparator) {
    Open();
    // A new mailing starts with one row in each list, an empty name and a placeholder record.
    // Neither counts as content: the choice offers "(none)" only and the mailing is unmodified.
    EXPECT_EQ(fields().copyFields(), std::vector<std::string>{""});
    EXPECT_EQ(comboEntries(), std::vector<std::string>{"(none)"});
    EXPECT_EQ(emailBox().currentIndex(), 0);
    EXPECT_EQ(database().separatorEdit()->text(), QStringLiteral(";"));
    EXPECT_TRUE(IsOnlyPlaceholder(records().model()));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PanesTest, AStoredMailingKeepsItsSeparatorAndEmailField) {
    // The default is set to something other than the mailing's own "/", so the two cannot be
    // mistaken for each other.
    EXPECT_TRUE(WriteProfileString(profile::FieldSeparator, ";"));
    OpenStored({"Subject",
                "Body",
                "mail",
                "/",
                {{"Ann/ann.mailbox", 1, 0}, {"Bob/bob", 0, 1}},
                {"name", "mail"},
                {}});
    EXPECT_EQ(database().separatorEdit()->text(), QStringLiteral("/"));
    EXPECT_EQ(database().separator(), "/");
    // Opening a mailing also makes its separator the default for new ones.
    EXPECT_EQ(GetProfileString(profile::FieldSeparator), "/");
    EXPECT_EQ(emailBox().currentText(), QStringLiteral("mail"));
    EXPECT_EQ(database().emailField(), "mail");
    EXPECT_EQ(records().model().copyRecords(),
              (std::vector<CRecordItem>{{"Ann/ann.mailbox", 1, 0}, {"Bob/bob", 0, 1}}));
    using Runs = std::vector<std::pair<std::string, bool>>;
    // Split at "/", the record has two parts, and the second is blue because "mail" is the second
    // field. Split at ";" it would be a single part.
    EXPECT_EQ(blueRuns(0), (Runs{{"Ann/", false}, {"ann.mailbox", true}}));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PanesTest, AStoredEmailFieldIsNotTakenForALongerNameBeforeIt) {
    // "mailbox" begins with "mail" and stands before it, so a search by beginning would stop at
    // the wrong entry.
    OpenStored({"", "", "mail", ";", {{"a;b;c", 1, 0}}, {"mailbox", "mail"}, {}});
    EXPECT_EQ(emailBox().currentText(), QStringLiteral("mail"));
    // Reads the choice back from the box, which would store a wrongly chosen entry as the e-mail
    // field.
    database().UpdateData(true);
    EXPECT_EQ(database().emailField(), "mail");
}

TEST_F(PanesTest, AStoredEmailFieldThatIsNoDataFieldBecomesNone) {
    // "email" is not among the names. Both the box and the stored value fall back to none, so they
    // agree.
    OpenStored({"", "", "email", ";", {}, {"name", "mail"}, {}});
    EXPECT_EQ(emailBox().currentIndex(), 0);
    EXPECT_EQ(database().emailField(), "(none)");
    EXPECT_TRUE(IsOnlyPlaceholder(records().model()));
}

TEST_F(PanesTest, TypingFieldNamesBuildsTheChoiceAndTheFieldList) {
    Open({{"Ann;ann.mailbox;Rome", 1, 0}});
    // A new mailing's only field is the empty name in row 0, and a click on it opens the edit.
    clickField(fieldText(0));
    typeField(QStringLiteral("name"), Qt::Key_Return);
    typeField(QStringLiteral("mail"), Qt::Key_Return);
    typeField(QStringLiteral("city"), Qt::Key_Return);
    QTest::keyClick(fields().inPlaceEdit(), Qt::Key_Escape); // the empty name opened last goes
    QApplication::processEvents();

    EXPECT_EQ(fields().copyFields(), (std::vector<std::string>{"name", "mail", "city"}));
    // "(none)" comes first, so here entry 2 is field 1, as the choice below relies on.
    EXPECT_EQ(comboEntries(), (std::vector<std::string>{"(none)", "name", "mail", "city"}));
    // The document's own list has followed, without a save in between.
    EXPECT_EQ(doc.fieldList(), (std::vector<std::string>{"name", "mail", "city"}));
    EXPECT_TRUE(doc.IsModified());

    chooseEmail(2);
    EXPECT_EQ(database().emailField(), "mail");
    // Choosing an e-mail field also selects its name in the field list.
    EXPECT_EQ(fields().GetCurSel(), 1);
    using Runs = std::vector<std::pair<std::string, bool>>;
    // "mail" is the second name, so the second part turns blue. The separators belong to the runs
    // around it.
    EXPECT_EQ(blueRuns(0), (Runs{{"Ann;", false}, {"ann.mailbox", true}, {";Rome", false}}));
}

TEST_F(PanesTest, AnEmptyNameTakesNoEntryAndChoosingSelectsItsItem) {
    Open({{"Ann;ann.mailbox", 1, 0}}, {"name", "", "mail"});
    // The empty name in the middle has no entry, so "mail" is entry 2 and also item 2. Taking one
    // from the entry number, right when no name is empty, would select the empty item here.
    EXPECT_EQ(comboEntries(), (std::vector<std::string>{"(none)", "name", "mail"}));
    chooseEmail(2);
    EXPECT_EQ(fields().GetCurSel(), 2);
    using Runs = std::vector<std::pair<std::string, bool>>;
    // The record has two parts and "mail" is the third item, yet the second part is blue: an empty
    // name takes up no part of a record.
    EXPECT_EQ(blueRuns(0), (Runs{{"Ann;", false}, {"ann.mailbox", true}}));
}

// Renamed in place, the e-mail field stays the e-mail field under its new name, as a rename by
// Replace keeps it; emptied (and so deleted), it leaves no e-mail field.
TEST_F(PanesTest, RenamingTheChosenEmailFieldInPlaceKeepsItTheEmailField) {
    Open({{"Ann;ann.mailbox", 1, 0}}, {"name", "mail"}, "mail");
    ASSERT_EQ(emailBox().currentIndex(), 2); // the stored e-mail field is chosen on opening
    fields().SetCurSel(1);
    // With the item already selected, the click opens its edit, and the typed name replaces the
    // old one.
    clickField(fieldText(1));
    typeField(QStringLiteral("email"), Qt::Key_Escape);

    EXPECT_EQ(fields().copyFields(), (std::vector<std::string>{"name", "email"}));
    // The choice is rebuilt with the new name and the same entry is chosen again, so the record's
    // blue part stays where it was.
    EXPECT_EQ(emailBox().currentIndex(), 2);
    EXPECT_EQ(emailBox().currentText(), "email");
    EXPECT_EQ(database().emailField(), "email");
    using Runs = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(blueRuns(0), (Runs{{"Ann;", false}, {"ann.mailbox", true}}));

    // Renaming another field leaves the choice alone.
    fields().SetCurSel(0);
    clickField(fieldText(0));
    typeField(QStringLiteral("first"), Qt::Key_Escape);
    EXPECT_EQ(database().emailField(), "email");

    // The e-mail field emptied is deleted: no e-mail field is left.
    fields().SetCurSel(1);
    clickField(fieldText(1));
    // Delete empties the open edit and Escape closes it; closed with nothing in it, the edit takes
    // its field away.
    QTest::keyClick(fields().inPlaceEdit(), Qt::Key_Delete);
    QTest::keyClick(fields().inPlaceEdit(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(fields().copyFields(), (std::vector<std::string>{"first"}));
    // The chosen name no longer exists, so the choice goes back to "(none)" and not to the name
    // that is left.
    EXPECT_EQ(emailBox().currentIndex(), 0);
    EXPECT_EQ(database().emailField(), "(none)");
}

TEST_F(PanesTest, ClickingFromANameIntoTheSeparatorCommitsTheName) {
    Open();
    clickField(fieldText(0));
    QTest::keyClicks(fields().inPlaceEdit(), QStringLiteral("name"));
    // Moving the focus stands in for the click. No key closes the edit, so the loss of focus has
    // to commit the name.
    database().separatorEdit()->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(fields().inPlaceEdit(), nullptr);
    EXPECT_EQ(comboEntries(), (std::vector<std::string>{"(none)", "name"}));
}

TEST_F(PanesTest, ASeparatorChangeIsWrittenToTheProfileAtOnce) {
    Open();
    // One change of the text is enough: the profile, the view and the modified flag all follow
    // without the box being left.
    database().separatorEdit()->setText(QStringLiteral(","));
    EXPECT_EQ(GetProfileString(profile::FieldSeparator), ",");
    EXPECT_EQ(database().separator(), ",");
    EXPECT_TRUE(doc.IsModified());
}

// The separator box takes what a records file can carry back: one punctuation character or TAB,
// which it shows and takes as "TAB". It refuses other keys, and an empty box (on the way to
// another separator) never becomes the default for new mailings.
TEST_F(PanesTest, TheSeparatorBoxTakesOneCharacterTheRecordsFileCarries) {
    Open();
    QLineEdit* box = database().separatorEdit();
    struct Step {
        const char* what;
        bool clearFirst;
        const char* typed;
        const char* shown;     // the box afterwards
        const char* separator; // the mailing's separator afterwards
        const char* profile;   // the default for new mailings afterwards
    };
    // The steps build on each other, each starting from the box and profile the one before left.
    // "x" is refused, but "T" and "TA" must be let in on the way to "TAB". After the refused blank
    // the box is empty and so is the mailing's separator, while the profile still has the TAB of
    // the step before.
    const Step steps[] = {
        {"a bar", true, "|", "|", "|", "|"},
        {"a second character is refused", false, ",", "|", "|", "|"},
        {"the box emptied", true, "", "", "", "|"},
        {"a letter is refused", false, "x", "", "", "|"},
        {"TAB by name", false, "TAB", "TAB", "\t", "\t"},
        {"TAB as \\t", true, "\\t", "\\t", "\t", "\t"},
        {"a blank is refused", true, " ", "", "", "\t"},
        {"a comma", false, ",", ",", ",", ","},
    };
    for (const Step& step : steps) {
        if (step.clearFirst)
            box->clear();
        // Typed key by key, because setText puts a text into a line edit without the checks its
        // input goes through.
        QTest::keyClicks(box, QString::fromLatin1(step.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(step.shown)) << step.what;
        EXPECT_EQ(database().separator(), step.separator) << step.what;
        EXPECT_EQ(GetProfileString(profile::FieldSeparator), step.profile) << step.what;
    }
    // A TAB the program sets (a CSV import chose it) shows as TAB too.
    database().setSeparator("\t");
    // setSeparator changes the value only; this call shows it in the box.
    database().UpdateData(false);
    EXPECT_EQ(box->text(), QStringLiteral("TAB"));
    EXPECT_EQ(database().separator(), "\t");
}

TEST_F(PanesTest, AnEmptyDefaultSeparatorInTheProfileGivesTheSemicolon) {
    // The empty value is really stored, which is not the same as a profile without the entry.
    EXPECT_TRUE(WriteProfileString(profile::FieldSeparator, ""));
    Open();
    EXPECT_EQ(database().separator(), ";");
    // Opening also mends the stored value, so the profile no longer holds an empty default.
    EXPECT_EQ(GetProfileString(profile::FieldSeparator), ";");
}

TEST_F(PanesTest, DeleteOnAFieldRemovesItAndRebuildsTheChoice) {
    Open({}, {"name", "mail"});
    fields().SetCurSel(0);
    // The list has the focus and no edit is open, so Delete acts on the item and not on text.
    fields().setFocus();
    QTest::keyClick(&fields(), Qt::Key_Delete);
    EXPECT_EQ(fields().copyFields(), std::vector<std::string>{"mail"});
    EXPECT_EQ(comboEntries(), (std::vector<std::string>{"(none)", "mail"}));
    // The selection stays at row 0, where "mail" has moved up.
    EXPECT_EQ(fields().GetCurSel(), 0);
}

TEST_F(PanesTest, FieldPreviewWithoutAnEmailFieldSaysSoAndResetsTheMagnifier) {
    Open({{"Ann;ann.mailbox", 1, 0}}, {"name", "mail"});
    const int w = fields().viewport()->width();
    QTest::mouseClick(fields().viewport(), Qt::LeftButton, {}, QPoint(w - 8, 8));
    // The magnifier is marked at once; the message comes only when the posted request is handled.
    EXPECT_EQ(fields().previewIndex(), 0);
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"No email field selected"});
    EXPECT_EQ(fields().previewIndex(), -1);

    boxes.clear();
    // Now both the separator and the e-mail field are missing, and only the separator is reported:
    // it is checked first, and one refusal is enough.
    database().separatorEdit()->clear();
    QTest::mouseClick(fields().viewport(), Qt::LeftButton, {}, QPoint(w - 8, 8));
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"The Field Delimiter must not be empty."});
}

TEST_F(PanesTest, PreviewShowsTheMergedTextsAndTheRecipientWithoutBlanks) {
    // Gives the preview a sender to show, written to the test's own configuration.
    ASSERT_EQ(WriteMailSettings("127.0.0.1", "me@example.org"), 0);
    Open({{"Ann;ann @ example.org", 1, 0}}, {"Name", "mail"}, "mail");
    // The second line is wrapped by the merge with a lone LF; every break shows.
    setMessage("Hello <%FIELD_Name%>",
               "Dear <%FIELD_Name%>,\r\nsee you soon at the usual place by the river, where the "
               "boats are.");
    const Shown shown = previewRecord(0);
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.subject, "Hello Ann");
    // The line after the greeting would be 66 characters long. The merge breaks it at a blank
    // after 55, before "boats".
    EXPECT_EQ(shown.body,
              "Dear Ann,\nsee you soon at the usual place by the river, where the\nboats are.");
    // The message font (the profile has none: Courier 10, as the message view shows it).
    EXPECT_EQ(shown.bodyFont, readMessageFont());
    // The blanks around "@" in the record are dropped on the way to the recipient.
    EXPECT_EQ(shown.recipient, "ann@example.org");
    EXPECT_EQ(shown.sender, "me@example.org");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PanesTest, PreviewWithoutFieldsOrOfAnEmptyRecordShowsTheTemplates) {
    // No field names are given, so there is nothing to merge by and no e-mail field to choose. The
    // whole record then serves as the address.
    Open({{"ann @ example.org", 1, 0}, {"", 1, 0}});
    setMessage("Hello <%FIELD_Name%>", "Body");
    Shown shown = previewRecord(0);
    ASSERT_TRUE(shown.opened);
    // With no fields, even a marker for an unknown name stays as written, where a mailing with
    // fields reports an error.
    EXPECT_EQ(shown.subject, "Hello <%FIELD_Name%>");
    EXPECT_EQ(shown.recipient, "ann@example.org");

    shown = previewRecord(1);
    // An empty record still gets its preview, with an empty recipient.
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.body, "Body");
    EXPECT_EQ(shown.recipient, "");
}

TEST_F(PanesTest, ARecordDeletedBeforeItsPreviewRequestArrivesShowsNothing) {
    Open({{"a", 1, 0}, {"b", 1, 0}});
    const int w = records().viewport()->width();
    QTest::mouseClick(records().viewport(), Qt::LeftButton, {}, QPoint(w - 40, 8));
    // The click has only posted its request. By the time that is handled row 0 holds "b", and
    // showing it would preview a record nobody clicked.
    records().model().DeleteRecord(0);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(records().previewIndex(), -1);
    EXPECT_EQ(Texts(records().model()), std::vector<std::string>{"b"});
}

TEST_F(PanesTest, ATemplateErrorOpensNoPreview) {
    Open({{"Ann;ann.mailbox", 1, 0}}, {"Name", "mail"}, "mail");
    // The mailing has fields, but none called Nobody, so the merge fails before a dialog is made.
    setMessage("Subject", "Dear <%FIELD_Nobody%>");
    const Shown shown = previewRecord(0);
    EXPECT_FALSE(shown.opened);
    // One error gives one box; its wording is left to other tests.
    EXPECT_EQ(boxes.texts().size(), 1u);
}

TEST_F(PanesTest, ActivatingAnotherPaneCommitsTheRecordBeingEdited) {
    Open({{"old", 1, 0}});
    QTest::mouseClick(records().viewport(), Qt::LeftButton, {}, QPoint(10, 8));
    ASSERT_NE(records().inPlaceEdit(), nullptr);
    records().inPlaceEdit()->setText(QStringLiteral("new"));
    // The edit is closed by losing the focus to another pane, with no Return or Escape, and its
    // text must reach the record.
    frame->messageView()->subjectEdit()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(records().inPlaceEdit(), nullptr);
    EXPECT_EQ(records().model().GetRecord(0).m_text, "new");
}

TEST_F(PanesTest, WholeListOperationsMarkTheMailingModified) {
    Open({{"Ann;a@x", 1, 1}, {"Bob;a@x", 1, 0}, {"Cid;c@x", 0, 0}}, {"name", "mail"}, "mail");
    // Records are duplicates when their e-mail fields match, whatever else they hold: Ann and Bob
    // share a@x. The first stays active, the second is switched off, and Cid, already off, is left
    // alone.
    destinations().DeactivateDuplicates();
    EXPECT_EQ(records().model().copyRecords(),
              (std::vector<CRecordItem>{{"Ann;a@x", 1, 1}, {"Bob;a@x", 0, 0}, {"Cid;c@x", 0, 0}}));
    EXPECT_TRUE(doc.IsModified());

    // Cleared before each command, so that each must set the flag by itself.
    doc.SetModifiedFlag(false);
    destinations().InvertAll();
    // Ann was the one record still active and is now off.
    EXPECT_EQ(records().model().GetRecord(0).m_active, 0);
    EXPECT_TRUE(doc.IsModified());

    doc.SetModifiedFlag(false);
    destinations().ClearRecords();
    // Clearing leaves the placeholder row a new mailing starts with, not a list without rows.
    EXPECT_TRUE(IsOnlyPlaceholder(records().model()));
    EXPECT_TRUE(doc.IsModified());
}

// A whole-list command closes an open in-place edit first (its text goes into the record), so no
// edit floats over a list it no longer belongs to, and Escape afterwards brings nothing back.
TEST_F(PanesTest, WholeListCommandsCloseTheInPlaceEditFirst) {
    struct Case {
        const char* what;
        std::function<void(CDestinationsView&)> run;
        std::vector<std::string> texts; // afterwards
    };
    // "typed" in place of "Ann;a@x" shows that the edit's text was stored. After "clear" only the
    // placeholder's empty text may be left, so the typed text must not come back into it.
    const Case cases[] = {
        {"clear", [](CDestinationsView& v) { v.ClearRecords(); }, {""}},
        {"activate all", [](CDestinationsView& v) { v.SetAllActive(1); }, {"typed", "Bob;b@x"}},
        {"deactivate all", [](CDestinationsView& v) { v.SetAllActive(0); }, {"typed", "Bob;b@x"}},
        {"invert", [](CDestinationsView& v) { v.InvertAll(); }, {"typed", "Bob;b@x"}},
        {"deactivate duplicates",
         [](CDestinationsView& v) { v.DeactivateDuplicates(); },
         {"typed", "Bob;b@x"}},
    };
    for (const Case& c : cases) {
        Open({{"Ann;a@x", 1, 0}, {"Bob;b@x", 1, 0}}, {"name", "mail"}, "mail");
        records().SetCurSel(0);
        // A widget receives the focus only in the active window, and the edit depends on it.
        QApplication::setActiveWindow(frame);
        records().setFocus();
        QApplication::processEvents();
        records().BeginEdit();
        QApplication::processEvents();
        ASSERT_NE(records().inPlaceEdit(), nullptr) << c.what;
        records().inPlaceEdit()->setText(QStringLiteral("typed"));
        // Called directly, so no focus moves beforehand and the command itself has to close the
        // edit.
        c.run(destinations());
        EXPECT_EQ(records().inPlaceEdit(), nullptr) << c.what;
        // Sent to the list, since the edit is gone. An edit half closed would put its text back
        // now.
        QTest::keyClick(&records(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(Texts(records().model()), c.texts) << c.what;
        // The next case opens a new frame on the same document. This one must go first, and the
        // null pointer keeps TearDown from deleting it twice.
        delete frame;
        frame = nullptr;
        doc.setFrame(nullptr);
    }
}

TEST_F(PanesTest, TheRecordListFillsItsPaneWithEqualMargins) {
    Open();
    destinations().resize(400, 300);
    QApplication::processEvents();
    const QRect list = records().geometry();
    // QRect counts its last pixel as inside, hence the 1: in a pane 400 wide, a list at 8 with
    // width 384 has right() 391, and 400 - 391 - 1 gives 8 again.
    EXPECT_EQ(destinations().width() - list.right() - 1, list.left());
    EXPECT_EQ(destinations().height() - list.bottom() - 1, list.left());
}

// The two panes as a user sees them, with a few records and fields. Set BREVOLIN_SCREENSHOT_DIR
// to keep the picture (panes.png) for a look.
TEST_F(PanesTest, TheTwoPanesShowTheRecordsAndFields) {
    Open({{"Ann Lee;ann@example.org;Rome", 1, 0},
          {"Bob Stone;bob@example.org;Oslo", 0, 1},
          {"Carla Diaz;carla@example.org;Lima", 1, 1},
          {"Dan;dan@example.org", 1, 0}},
         {"name", "mail", "city"}, "mail");
    records().SetCurSel(2);
    // This only marks the row as under preview. No request is posted, so no dialog opens below.
    records().setPreviewIndex(1);
    fields().SetCurSel(0);
    QApplication::processEvents();

    const QImage left = destinations().grab().toImage();
    const QImage right = database().grab().toImage();
    QImage both(left.width() + right.width(), std::max(left.height(), right.height()),
                QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the lower of the two panes would leave some of them
    // uncovered.
    both.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&both);
        p.drawImage(0, 0, left);
        p.drawImage(left.width(), 0, right);
    }
    if (const char* dir = std::getenv("BREVOLIN_SCREENSHOT_DIR"))
        both.save(QString::fromLocal8Bit(dir) + QStringLiteral("/panes.png"));

    // Some blue in the record list (the addresses) and in the field list (mail).
    auto hasBlue = [](const QImage& image, QRect area) {
        // bottom() and right() are the last pixels inside the area, so both loops include them.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(image.pixel(x, y)) == QColor(0, 0, 255))
                    return true;
        return false;
    };
    const QRect listArea = records().geometry();
    // Only the first row is searched, 16 pixels high. Row 2 is the selected one, so the blue found
    // here is that of an address.
    EXPECT_TRUE(hasBlue(left, QRect(listArea.left(), listArea.top(), listArea.width(), 16)));
    EXPECT_TRUE(hasBlue(right, fields().geometry()));
}

} // namespace

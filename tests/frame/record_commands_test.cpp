// The record and message commands of a mailing window, run on a real window with its four views,
// with the file dialogs answered by the test.
#include "core/platform/messages.h"
#include "core/platform/profile_table.h"
#include "core/platform/window_message.h"
#include "tests/frame/mailing_window_fixture.h"
#include "tests/records/record_test_util.h"
#include "tests/support/test_env.h"
#include "ui/frame/child_frame.h"
#include "ui/frame/export_records_dlg.h"
#include "ui/frame/field_preview_dlg.h"
#include "ui/frame/find_replace_host.h"
#include "ui/frame/find_replace_sheet.h"
#include "ui/frame/preview_list_box.h"
#include "ui/frame/record_commands.h"
#include "ui/frame/sort_records_dlg.h"
#include "ui/frame/text_file_dialogs.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/field_list_box.h"
#include "ui/records/record_list_box.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/dialog_units.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs action on the next modal dialog once it shows; the dialog is null when none came.
void OnNextDialog(std::function<void(QDialog*)> action) {
    // The cast gives null for a widget that is not a QDialog too, so the action has to check
    // before using it.
    OnNextModal([action = std::move(action)](QWidget* w) { action(qobject_cast<QDialog*>(w)); });
}

// Builds the frame directly on a document, without the program around it, and calls the command
// functions with that frame. File dialogs are replaced by a function that returns the path in
// chosen.
class RecordCommandsTest : public ::testing::Test {
protected:
    // The order matters: the document learns of its frame before the views are created, and the
    // views must exist before they get their first update.
    void SetUp() override {
        frame = new CChildFrame(&doc);
        doc.setFrame(frame);
        ASSERT_TRUE(frame->OnCreateClient());
        frame->InitialUpdateFrame();
        // The chooser is global to the program, so the one it replaces is kept for TearDown. The
        // new one reads chosen at the moment of the call, and an empty path stands for a cancelled
        // dialog.
        previousChooser = setTextFileChooser([this](QWidget*, bool save, FileKind kind) {
            EXPECT_EQ(kind, FileKind::Text);
            lastDialogWasSave = save;
            return chosen;
        });
    }
    void TearDown() override {
        // The installed function holds a pointer to this fixture and must be gone before the
        // fixture is. The document lets go of the frame before the frame is deleted, so it never
        // keeps a dangling pointer.
        setTextFileChooser(std::move(previousChooser));
        doc.setFrame(nullptr);
        delete frame;
    }

    RecordList& records() { return frame->destinationsView()->recordList().model(); }
    CFieldListBox& fields() { return frame->databaseView()->fieldList(); }
    CDatabaseView* database() { return frame->databaseView(); }

    // A mailing as the user would have it on screen.
    void Mailing(const std::vector<RecordSpec>& recs, const std::vector<std::string>& names,
                 const std::string& separator, const std::string& email) {
        records().DeleteAllRecords();
        Fill(records(), recs);
        fields().DeleteAllFields();
        for (const std::string& n : names)
            fields().AddField(n);
        database()->setSeparator(separator);
        database()->setEmailField(email);
        // UpdateData(false) copies the view's values into its controls, and UpdateData(true) reads
        // the controls back.
        database()->UpdateData(false);
        database()->RefreshFields();
        // Set once more after RefreshFields, so the mailing ends up with the given e-mail field
        // whatever the refresh did to the choice.
        database()->setEmailField(email);
        database()->UpdateData(false);
        frame->destinationsView()->UpdateData(false);
        // Cleared last, because filling the lists may mark the mailing as modified and the tests
        // ask what the command did.
        doc.SetModifiedFlag(false);
    }
    void Message(const std::string& subject, const std::string& body) {
        frame->messageView()->setSubject(subject);
        frame->messageView()->setBody(body);
        frame->messageView()->UpdateData(false);
        doc.SetModifiedFlag(false);
    }
    std::string subject() {
        // The edits are read back first, since text that a command or a key press has changed
        // there may not have reached the view's values yet.
        frame->messageView()->UpdateData(true);
        return frame->messageView()->subject();
    }
    std::string body() {
        frame->messageView()->UpdateData(true);
        return frame->messageView()->body();
    }
    QString File(const char* name) { return dir.filePath(QString::fromUtf8(name)); }
    std::string Path(const char* name) { return File(name).toStdString(); }

    // Export Records with the dialog filled in as given.
    void exportRecords(const QString& separator, bool header, const char* name) {
        // Both the path and the dialog's answer are prepared before the command, which returns
        // only after its modal dialog is closed.
        chosen = File(name);
        bool seen = false;
        OnNextDialog([&](QDialog* dlg) {
            // The type is noted as well, so another dialog appearing in its place fails the check
            // behind the command. Without a dialog, seen stays false and the check fails too.
            seen = qobject_cast<CExportRecordsDlg*>(dlg) != nullptr;
            if (!dlg)
                return;
            dlgControl<QLineEdit>(dlg, IDC_EXPORT_SEPARATOR)->setText(separator);
            // A click toggles the box, so this counts on the header being off each time the dialog
            // opens.
            if (header)
                QTest::mouseClick(dlgControl<QCheckBox>(dlg, IDC_EXPORT_HEADER), Qt::LeftButton);
            QTest::mouseClick(dlgControl<QPushButton>(dlg, IDOK), Qt::LeftButton);
        });
        OnExportRecords(*frame);
        EXPECT_TRUE(seen);
    }
    void importRecords(const char* name) {
        // Importing asks for a file only; there is no further dialog to answer.
        chosen = File(name);
        OnImportRecords(*frame);
    }
    void Sort(const QString& field, bool descending, bool ok = true) {
        bool seen = false;
        OnNextDialog([&](QDialog* dlg) {
            seen = qobject_cast<CSortRecordsDlg*>(dlg) != nullptr;
            if (!dlg)
                return;
            auto* box = dlgControl<QComboBox>(dlg, IDC_SORT_FIELD);
            // A name that is not in the box gives index -1 and with it no selection.
            box->setCurrentIndex(box->findText(field));
            // Set rather than clicked, so the state the dialog opens with does not matter.
            dlgControl<QCheckBox>(dlg, IDC_SORT_DESCENDING)->setChecked(descending);
            QTest::mouseClick(dlgControl<QPushButton>(dlg, ok ? IDOK : IDCANCEL), Qt::LeftButton);
        });
        OnSortRecords(*frame);
        EXPECT_TRUE(seen);
    }

    ScopedConfigDir config;
    MessageBoxRecorder boxes;
    QTemporaryDir dir;
    // The document is declared before the frame pointer because SetUp builds the frame on it.
    CBrevolinDoc doc;
    CChildFrame* frame = nullptr;
    QString chosen;
    bool lastDialogWasSave = false;
    TextFileChooser previousChooser;
};

TEST_F(RecordCommandsTest, ExportWithHeaderSwapsTheSeparatorsAndImportReadsItBack) {
    // Covers three rules at once: the empty record and the empty field name are left out of the
    // file, and a comma inside the data becomes a semicolon because the comma is the new
    // separator. "Jones, Jr;jones.mailbox" is written as "Jones; Jr,jones.mailbox" and so still
    // has two parts.
    Mailing({{"Smith;smith.mailbox", 0, 1}, {"", 1, 0}, {"Jones, Jr;jones.mailbox", 1, 0}},
            {"name", "", "mail"}, ";", "mail");
    exportRecords(",", true, "out.txt");
    EXPECT_TRUE(lastDialogWasSave);
    EXPECT_EQ(readFileBytes(Path("out.txt")), "Delimiter:,\r\nEmail:mail\r\nHeadings:name,mail,\r\n"
                                              "Smith,smith.mailbox\r\nJones; Jr,jones.mailbox");
    // Exporting swaps separators in the file only; the mailing itself stays as it was.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(boxes.texts().empty());

    // An unrelated mailing, so that nothing checked below can be left over from the export.
    Mailing({{"x", 1, 0}}, {"other"}, ";", "(none)");
    importRecords("out.txt");
    EXPECT_FALSE(lastDialogWasSave);
    EXPECT_EQ(database()->separator(), ",");
    EXPECT_EQ(fields().copyFields(), (std::vector<std::string>{"name", "mail"}));
    EXPECT_EQ(doc.fieldList(), (std::vector<std::string>{"name", "mail"}));
    EXPECT_EQ(database()->emailField(), "mail");
    EXPECT_EQ(Texts(records()),
              (std::vector<std::string>{"Smith,smith.mailbox", "Jones; Jr,jones.mailbox"}));
    // The file holds no flags: the first record was inactive and marked before the export, and
    // comes back active and unmarked like the others.
    for (int i = 0; i < records().GetCount(); ++i) {
        EXPECT_EQ(records().GetRecord(i).m_active, 1);
        EXPECT_EQ(records().GetRecord(i).m_marked, 0);
    }
    EXPECT_TRUE(doc.IsModified());
    // The new separator is the default for new mailings.
    EXPECT_EQ(GetProfileString(profile::FieldSeparator), ",");
}

TEST_F(RecordCommandsTest, TheMagnifierOfAFieldOpensItsPreview) {
    // Only the first record gives a preview row; neither the inactive "c;d" nor the empty one
    // does.
    Mailing({{"a;b", 1, 0}, {"c;d", 0, 0}, {"", 1, 0}}, {"name", "mail"}, ";", "mail");
    std::vector<PreviewItem> rows;
    QString label;
    OnNextDialog([&](QDialog* dlg) {
        if (auto* preview = qobject_cast<CFieldPreviewDlg*>(dlg)) {
            // Copied while the dialog exists, since it cannot be read after the command has ended.
            rows = preview->list()->items();
            label = dlgControl<QLabel>(preview, IDC_PREVIEW_LABEL)->text();
        }
        // Whatever dialog came is closed, even one of the wrong type, or the test would hang in
        // it.
        if (dlg)
            dlg->accept();
    });
    // SendMessage returns once the message is handled, so the preview has been shown and closed
    // before the checks below.
    SendMessage(database()->hwnd(), WM_PREVIEW_FIELD, 0, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].address, "b");
    EXPECT_EQ(rows[0].value, "a");
    EXPECT_EQ(label, "Preview for the field 'name'");
    // rfind with start 0 looks at the beginning only: the stored value has to begin with "0,".
    EXPECT_EQ(GetProfileString(profile::FieldPreviewColumns).rfind("0,", 0), 0u);
}

// The header names the e-mail field the dialog chose; the dialog starts on the mailing's.
TEST_F(RecordCommandsTest, ExportNamesTheEmailFieldTheDialogChose) {
    Mailing({{"Ann;ann@x.org;Graz", 1, 0}}, {"name", "mail", "city"}, ";", "mail");
    struct Case {
        const char* choice; // nullptr: left as the dialog starts
        const char* emailLine;
    };
    const Case cases[] = {
        {nullptr, "Email:mail\r\n"}, {"city", "Email:city\r\n"}, {"(none)", "Email:(none)\r\n"}};
    for (const Case& c : cases) {
        chosen = File("email.txt");
        OnNextDialog([&](QDialog* dlg) {
            ASSERT_NE(dlg, nullptr);
            auto* box = dlgControl<QComboBox>(dlg, IDC_EXPORT_EMAIL_FIELD);
            // Holds for each round: the choice of an earlier export is not remembered, and the
            // dialog starts on the mailing's own field again.
            EXPECT_EQ(box->currentText(), "mail");
            if (c.choice)
                box->setCurrentIndex(box->findText(c.choice));
            QTest::mouseClick(dlgControl<QCheckBox>(dlg, IDC_EXPORT_HEADER), Qt::LeftButton);
            QTest::mouseClick(dlgControl<QPushButton>(dlg, IDOK), Qt::LeftButton);
        });
        OnExportRecords(*frame);
        // The line end is part of the text looked for, so the field name has to match to its last
        // character and not just at its beginning.
        EXPECT_NE(readFileBytes(Path("email.txt")).find(c.emailLine), std::string::npos)
            << c.emailLine;
    }
    EXPECT_EQ(database()->emailField(), "mail"); // the mailing's own stays
}

TEST_F(RecordCommandsTest, ExportWithoutHeaderWritesTheRecordsOnly) {
    // The empty record is skipped, while the inactive "c;d" is exported like an active one. No
    // line end follows the last record.
    Mailing({{"", 1, 0}, {"a;b", 1, 0}, {"c;d", 0, 0}}, {"name", "mail"}, ";", "(none)");
    exportRecords(";", false, "plain.txt");
    EXPECT_EQ(readFileBytes(Path("plain.txt")), "a;b\r\nc;d");
    // The same mailing with a header: a mailing without an e-mail field says "(none)" there, and
    // the headings end with a separator.
    exportRecords(";", true, "none.txt");
    EXPECT_EQ(readFileBytes(Path("none.txt")),
              "Delimiter:;\r\nEmail:(none)\r\nHeadings:name;mail;\r\na;b\r\nc;d");
}

TEST_F(RecordCommandsTest, ExportWithoutHeaderOffersItWhenTheFirstRecordReadsLikeAHeaderLine) {
    // The empty record is not written, so "EMAIL:ann;a@x" would be the first line of the file. It
    // starts with a header keyword in other capitals, and an import would take it for the header.
    Mailing({{"", 1, 0}, {"EMAIL:ann;a@x", 1, 0}, {"c;d", 1, 0}}, {"name", "mail"}, ";", "mail");
    struct Case {
        int answer;
        const char* name;
        std::string file; // empty: nothing written
    };
    // Yes writes the header in front, No writes the records as they are, and Cancel writes no file
    // at all.
    const Case cases[] = {
        {IDYES, "yes.txt",
         "Delimiter:;\r\nEmail:mail\r\nHeadings:name;mail;\r\nEMAIL:ann;a@x\r\nc;d"},
        {IDNO, "no.txt", "EMAIL:ann;a@x\r\nc;d"},
        {IDCANCEL, "cancel.txt", ""},
    };
    for (const Case& c : cases) {
        // Cleared for each answer, so that exactly one question is counted per export.
        boxes.clear();
        boxes.setAnswer(c.answer);
        exportRecords(";", false, c.name);
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.name;
        EXPECT_NE(boxes.boxes()[0].text.find("Export with the header?"), std::string::npos);
        // The lowest four bits of a message box type hold its set of buttons; the bits above them,
        // such as the icon, are masked out.
        EXPECT_EQ(boxes.boxes()[0].type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
        // Cancel has to leave no file behind, which differs from writing an empty one, so its
        // existence is checked and not its contents.
        if (c.file.empty())
            EXPECT_FALSE(QFile::exists(File(c.name))) << c.name;
        else
            EXPECT_EQ(readFileBytes(Path(c.name)), c.file) << c.name;
    }
    // With the header asked for, or records that cannot be mistaken, nothing is asked.
    boxes.clear();
    // The question would still be possible with this first record, but a header that is written
    // anyway removes the doubt.
    boxes.setAnswer(IDOK);
    exportRecords(";", true, "header.txt");
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(RecordCommandsTest, EmptySeparatorsAreRefusedAndNothingIsWritten) {
    Mailing({{"a;b", 1, 0}}, {"name"}, ";", "(none)");
    // A file name is ready in chosen, so a missing file shows that the refusal came before any
    // writing.
    exportRecords("", false, "empty.txt");
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"The Field Separator of the export must not be empty."}));
    EXPECT_FALSE(QFile::exists(File("empty.txt")));
}

TEST_F(RecordCommandsTest, ImportOfAFileWithoutHeaderKeepsTheSeparator) {
    Mailing({{"old", 1, 1}}, {"name", "mail"}, ";", "mail");
    // Without a keyword in the first line each line is a record, and the empty line between them
    // is dropped.
    ASSERT_TRUE(WriteFileBytes(Path("in.txt"), "a;b\r\n\r\nc;d\r\n"));
    importRecords("in.txt");
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"a;b", "c;d"})); // the empty row left out
    // Such a file brings no names, so a single field with an empty name takes the place of the old
    // ones.
    EXPECT_EQ(fields().copyFields(), (std::vector<std::string>{""}));
    EXPECT_EQ(database()->separator(), ";");
    // "mail" went with the old field names, so the choice falls back to none instead of naming a
    // field that is gone.
    EXPECT_EQ(database()->emailField(), "(none)");

    // Keywords are read without regard to case, and the blank before "|" is not part of the
    // separator. The e-mail field "EMAIL" is matched to the heading "Email" and takes the
    // heading's spelling. With no record lines, the list is left with its placeholder row.
    ASSERT_TRUE(WriteFileBytes(Path("head.txt"), "DELIMITER: |\r\nEmail:EMAIL\r\nHeadings:Email"));
    importRecords("head.txt");
    EXPECT_EQ(database()->separator(), "|");
    EXPECT_EQ(database()->emailField(), "Email");
    EXPECT_EQ(fields().copyFields(), (std::vector<std::string>{"Email"}));
    EXPECT_TRUE(IsOnlyPlaceholder(records()));
}

TEST_F(RecordCommandsTest, AFileThatCannotBeReadChangesNothing) {
    Mailing({{"a;b", 0, 1}}, {"name", "mail"}, ";", "mail");
    Message("Hi", "Body");
    // Never created, so reading fails in both import commands and the same message comes twice.
    chosen = File("missing.txt");
    OnImportRecords(*frame);
    OnImportMessage(*frame);
    // The system's reason, as the mailing file's own errors give it.
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{
                  "Cannot read the file 'missing.txt': No such file or directory.",
                  "Cannot read the file 'missing.txt': No such file or directory."}));
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"a;b"}));
    // The flag is checked too, because a list cleared and filled again would have the same text
    // but lose the mark.
    EXPECT_EQ(records().GetRecord(0).m_marked, 1);
    EXPECT_EQ(fields().copyFields(), (std::vector<std::string>{"name", "mail"}));
    EXPECT_EQ(database()->separator(), ";");
    EXPECT_EQ(subject(), "Hi");
    EXPECT_EQ(body(), "Body");
    EXPECT_FALSE(doc.IsModified());

    // A folder cannot be written; cancelling the dialog says nothing.
    boxes.clear();
    // The path of an existing folder, which cannot be opened as a file for writing.
    chosen = dir.path();
    OnExportMessage(*frame);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"A file exception occured."}));
    boxes.clear();
    // An empty path is what a cancelled file dialog returns. Neither command may show a message or
    // change the records then.
    chosen.clear();
    OnImportRecords(*frame);
    OnExportMessage(*frame);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"a;b"}));
}

TEST_F(RecordCommandsTest, MessageFilesWithAndWithoutSubject) {
    Message("Hello", "Dear all,\r\nbye");
    chosen = File("msg.txt");
    OnExportMessage(*frame);
    EXPECT_EQ(readFileBytes(Path("msg.txt")), "Subject:Hello\r\nDear all,\r\nbye");
    // Without a subject the keyword line is left out, so the file holds the body only. It goes
    // over the first file, whose longer text must not remain.
    Message("", "Body only");
    OnExportMessage(*frame);
    EXPECT_EQ(readFileBytes(Path("msg.txt")), "Body only");

    struct Case {
        const char* file;
        const char* subject;
        const char* body;
    };
    // The keyword is found in any case, and blanks around the subject are kept as they are. A file
    // that ends after the subject gives an empty body. Without the keyword the whole file is the
    // body, and the subject already in the mailing stays.
    const Case cases[] = {
        {"Subject:Hello\r\nDear all", "Hello", "Dear all"},
        {"subject:Hi", "Hi", ""},
        {"Subject: spaced \r\n", " spaced ", ""},
        {"No keyword\r\nhere", "Kept", "No keyword\r\nhere"},
    };
    for (const Case& c : cases) {
        // Each case starts from the same known texts, which show whether the import replaced or
        // kept them; the modified flag is cleared here too.
        Message("Kept", "old");
        ASSERT_TRUE(WriteFileBytes(Path("msg.txt"), c.file));
        OnImportMessage(*frame);
        EXPECT_EQ(subject(), c.subject) << c.file;
        EXPECT_EQ(body(), c.body) << c.file;
        EXPECT_TRUE(doc.IsModified()) << c.file;
    }
    // The editor shows the body with its own line ends.
    EXPECT_EQ(frame->messageView()->bodyEdit()->toPlainText(), "No keyword\nhere");
}

TEST_F(RecordCommandsTest, SortAscendingDescendingAndByAFieldAfterAnEmptyName) {
    Mailing({{"b;x;2", 0, 1}, {"a;y;1", 1, 0}, {"c;z;3", 1, 0}}, {"name", "mail"}, ";", "mail");
    Sort("name", false);
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"a;y;1", "b;x;2", "c;z;3"}));
    EXPECT_TRUE(doc.IsModified());
    // The sort keeps the flags: the record sent to stays marked and inactive.
    EXPECT_EQ(records().GetRecord(1).m_active, 0);
    EXPECT_EQ(records().GetRecord(1).m_marked, 1);
    // Sorting again in the other direction starts from the sorted rows and not from the original
    // order.
    Sort("name", true);
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"c;z;3", "b;x;2", "a;y;1"}));

    // With an empty name between name and mail, mail is the third part of each record.
    Mailing({{"a;9;10", 1, 0}, {"b;1;9", 1, 0}, {"c;5;100", 1, 0}}, {"name", "", "mail"}, ";",
            "mail");
    // The empty name counts as a field, so the keys are 10, 9 and 100. They are compared as text,
    // which puts "10" before "100" and "100" before "9". Sorting by the second part would have put
    // "b;1;9" first.
    Sort("mail", false);
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"a;9;10", "c;5;100", "b;1;9"}));

    // Cancelled: nothing changes.
    doc.SetModifiedFlag(false);
    // Field and direction are chosen in the dialog, but Cancel has to drop them and leave the
    // modified flag clear.
    Sort("name", true, false);
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"a;9;10", "c;5;100", "b;1;9"}));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(RecordCommandsTest, DiscardsLeaveAPlaceholderWhenEverythingGoes) {
    // Both records are inactive, so nothing would be left. The list keeps one placeholder row
    // instead of becoming empty.
    Mailing({{"a", 0, 1}, {"b", 0, 0}}, {"name"}, ";", "(none)");
    OnDiscardDeactivated(*frame);
    EXPECT_TRUE(IsOnlyPlaceholder(records()));
    EXPECT_TRUE(doc.IsModified());

    // Blanks and separators alone do not count as content, however many parts they make.
    Mailing({{"", 1, 0}, {"   ", 1, 0}, {";;", 1, 0}, {" ; ", 1, 0}}, {"name"}, ";", "(none)");
    OnDiscardBlank(*frame);
    EXPECT_TRUE(IsOnlyPlaceholder(records()));
    EXPECT_TRUE(doc.IsModified());

    // A record that holds an address keeps it whatever its first field holds.
    Mailing({{"Smith;", 1, 0}, {" x", 1, 0}, {";Smith", 1, 0}, {" ;", 1, 0}, {"Smith", 0, 1}},
            {"name"}, ";", "(none)");
    OnDiscardBlank(*frame);
    // Of the five only " ;" goes, since it has no text in either part. ";Smith" stays although its
    // first field is empty, and inactive records are not this command's concern.
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"Smith;", " x", ";Smith", "Smith"}));
    // Now only the flag decides: "Smith" has text but is inactive.
    OnDiscardDeactivated(*frame);
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"Smith;", " x", ";Smith"}));
}

TEST_F(RecordCommandsTest, FindAndReplaceAcrossTheMailing) {
    Mailing({{"Ann;ann@x", 0, 1}, {"Bob;bob@x", 1, 0}}, {"name", "annex"}, ";", "(none)");
    Message("Hello Ann", "Dear ann,\r\nbye");
    OnFind(*frame);
    // The sheet is not modal, so the command returns at once and the sheet is found as a child of
    // the frame.
    auto* sheet = frame->findChild<FindReplaceSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), "Find/Replace");
    FindReplacePage* page = sheet->currentPage();
    page->setFindWhat("Ann");
    page->setMatchCase(true);
    sheet->OnFindNext();
    EXPECT_EQ(frame->messageView()->subjectEdit()->selectedText(), "Ann");
    // With Match Case the lower-case "ann" in the body is passed over, so the second match is in
    // the first record. Its "ann" and the field "annex" do not match either, which is why the
    // third press wraps.
    sheet->OnFindNext();
    EXPECT_EQ(frame->destinationsView()->recordList().GetCurSel(), 0);
    sheet->OnFindNext(); // wraps to the subject
    EXPECT_EQ(frame->messageView()->subjectEdit()->selectionStart(), 6);
    EXPECT_TRUE(boxes.texts().empty());

    page->setMatchCase(false);
    page->setScopeText("Data Fields");
    // The match shown before lies in the subject, outside the new scope, so the search begins with
    // the first field and stops at "annex".
    sheet->OnFindNext();
    EXPECT_EQ(fields().GetCurSel(), 1);

    OnReplace(*frame);
    EXPECT_EQ(sheet->windowTitle(), "Replace/Find");
    // The same sheet now shows its other page. The old page pointer is the Find page, so it has to
    // be asked for again.
    page = sheet->currentPage();
    ASSERT_TRUE(page->isReplacePage());
    EXPECT_EQ(page->findWhat(), "Ann");
    page->setScopeText("All");
    page->setMatchCase(false);
    dlgControl<QLineEdit>(page, IDC_REPLACE_WITH)->setText("Eve");
    // Cleared so that the flag checked below can come only from Replace All.
    doc.SetModifiedFlag(false);
    // Changes five places in one go: one in the subject, one in the body, two in the first record
    // and the start of "annex".
    sheet->OnReplaceAll();
    EXPECT_EQ(subject(), "Hello Eve");
    EXPECT_EQ(body(), "Dear Eve,\r\nbye");
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"Eve;Eve@x", "Bob;bob@x"}));
    EXPECT_EQ(records().GetRecord(0).m_active, 0);
    EXPECT_EQ(records().GetRecord(0).m_marked, 1);
    EXPECT_EQ(fields().copyFields(), (std::vector<std::string>{"name", "Eveex"}));
    // The names are kept in the list box and in the document, and both must hold the new ones.
    EXPECT_EQ(doc.fieldList(), (std::vector<std::string>{"name", "Eveex"}));
    EXPECT_TRUE(doc.IsModified());

    // Replace in the body: the first press selects, the second replaces.
    page->setFindWhat("bye");
    dlgControl<QLineEdit>(page, IDC_REPLACE_WITH)->setText("ciao");
    // No match of "bye" is shown yet, so this press finds and selects it without changing the
    // body.
    sheet->OnReplace();
    EXPECT_EQ(frame->messageView()->bodyEdit()->textCursor().selectedText(), "bye");
    sheet->OnReplace();
    // The editor holds plain newlines, but the body read back keeps its two-byte line end.
    EXPECT_EQ(body(), "Dear Eve,\r\nciao");
    sheet->close();
}

TEST_F(RecordCommandsTest, RenamingTheEmailFieldKeepsItTheEmailField) {
    Mailing({{"Ann;ann@x", 1, 0}}, {"name", "mail"}, ";", "mail");
    OnReplace(*frame);
    auto* sheet = frame->findChild<FindReplaceSheet*>();
    ASSERT_NE(sheet, nullptr);
    FindReplacePage* page = sheet->currentPage();
    page->setFindWhat("mail");
    page->setScopeText("Data Fields");
    dlgControl<QLineEdit>(page, IDC_REPLACE_WITH)->setText("address");
    sheet->OnReplaceAll();
    EXPECT_EQ(fields().copyFields(), (std::vector<std::string>{"name", "address"}));
    // The e-mail field is chosen by name. If the renaming were not carried over, the choice would
    // name a field that no longer exists.
    EXPECT_EQ(database()->emailField(), "address");
    EXPECT_EQ(doc.fieldList(), (std::vector<std::string>{"name", "address"}));
}

// Two matches in one record: the row is selected for both, but the marked text and the status
// text say where in the record each one is.
TEST_F(RecordCommandsTest, TwoMatchesInOneRecordAreToldApart) {
    // The first record has three parts but the mailing only two field names, which gives a match
    // in a part without a name.
    Mailing({{"Ann;ann@x;Annecy", 1, 0}, {"Bob;bob@x", 1, 0}}, {"name", "mail"}, ";", "mail");
    CRecordListBox& list = frame->destinationsView()->recordList();
    // The host is used without the sheet, so the test can ask for the description of one
    // particular match.
    ChildFrameFindHost host(*frame);
    const FindTexts texts = host.texts();
    const FindOptions options{"ann", false, FindScope::Records};

    const FindResult first = findNextMatch(texts, options, {FindPart::Records, 0, 0});
    ASSERT_TRUE(first.match);
    host.showMatch(*first.match);
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(list.foundRow(), 0);
    // Kept as a copy, because showing the second match moves the mark.
    const QRect firstMark = list.foundTextRect();
    EXPECT_EQ(host.describeMatch(*first.match),
              "Found in record 1, field 1 (name), at character 1.");

    const FindResult second = findNextMatch(texts, options, first.match->end());
    ASSERT_TRUE(second.match);
    host.showMatch(*second.match);
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(list.foundRow(), 0);
    // Both matches select row 0, so only the mark's place tells them apart: the second has to
    // start to the right of where the first ended.
    EXPECT_GT(list.foundTextRect().left(), firstMark.right());
    // The character is counted from the start of the field. Offset 4 of the record is the first
    // character behind the separator at 3, hence field 2, character 1.
    EXPECT_EQ(host.describeMatch(*second.match),
              "Found in record 1, field 2 (mail), at character 1.");

    // A third field that has no name, and the mark going when another row becomes current.
    const FindResult third = findNextMatch(texts, options, second.match->end());
    ASSERT_TRUE(third.match);
    // This match is at offset 10 of "Ann;ann@x;Annecy", the start of the third part. There is no
    // third name, so the text gives the number alone.
    EXPECT_EQ(host.describeMatch(*third.match), "Found in record 1, field 3, at character 1.");
    // The mark belongs to the row it was found in and must not stay when another row is selected;
    // -1 means no mark.
    list.SetCurSel(1);
    EXPECT_EQ(list.foundRow(), -1);

    // Without a separator a record has no fields: the character alone.
    database()->setSeparator("");
    database()->UpdateData(false);
    // The same match as before: without fields to count, offset 4 becomes character 5 of the whole
    // record.
    EXPECT_EQ(host.describeMatch(*second.match), "Found in record 1, at character 5.");
}

// Replace and Replace All change the subject and the body as typing would: Undo in the edit
// takes the change back, and the mailing then holds the text from before.
TEST_F(RecordCommandsTest, UndoTakesAReplaceBack) {
    Mailing({{"Ann;ann@x", 1, 0}}, {"name", "mail"}, ";", "mail");
    Message("Hello Ann", "Dear Ann,\r\nsee you, Ann");
    QLineEdit* subjectEdit = frame->messageView()->subjectEdit();
    QPlainTextEdit* bodyEdit = frame->messageView()->bodyEdit();
    // Typed at the start of the body, to put one ordinary step into the undo history before the
    // replacement.
    QTest::keyClicks(bodyEdit, QStringLiteral("!"));
    OnReplace(*frame);
    auto* sheet = frame->findChild<FindReplaceSheet*>();
    ASSERT_NE(sheet, nullptr);
    FindReplacePage* page = sheet->currentPage();
    page->setFindWhat("Ann");
    page->setScopeText("Message");
    dlgControl<QLineEdit>(page, IDC_REPLACE_WITH)->setText("Eve");
    sheet->OnReplaceAll();
    EXPECT_EQ(body(), "!Dear Eve,\r\nsee you, Eve");

    // Ctrl+Z in the body: the replacements go, what was typed before them stays.
    QTest::keyClick(bodyEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body(), "!Dear Ann,\r\nsee you, Ann");
    // The history from before the replacement is still there: the second undo removes the typed
    // character. Setting the whole text anew would have lost that step.
    QTest::keyClick(bodyEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body(), "Dear Ann,\r\nsee you, Ann");

    // One Replace in the subject, taken back by one Undo.
    page->setScopeText("Subject");
    // The Subject scope leaves out the shown place in the body, so the first press only selects
    // "Ann" in the subject.
    sheet->OnReplace(); // selects
    sheet->OnReplace(); // replaces
    EXPECT_EQ(subject(), "Hello Eve");
    // The subject has its own undo history, separate from that of the body, and one step there
    // brings the old text back.
    QTest::keyClick(subjectEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(subject(), "Hello Ann");
    sheet->close();
}

} // namespace

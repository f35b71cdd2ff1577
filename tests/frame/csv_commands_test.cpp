// Import CSV and Export CSV on a real mailing window, through the menu commands, with the file
// dialogs answered by the test.
#include "tests/frame/mailing_window_fixture.h"
#include "tests/records/record_test_util.h"
#include "tests/support/spreadsheet_fixture.h"
#include "ui/frame/choose_sheet_dlg.h"
#include "ui/frame/export_csv_dlg.h"
#include "ui/frame/text_file_dialogs.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/field_list_box.h"
#include "ui/records/record_list_box.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/status_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Drives the CSV and spreadsheet commands through the main window and checks what the user would
// see: the records, the field list, the status bar text and the message boxes. SetUp swaps the
// file dialog for a callback that returns chosen, so a test sets chosen and writes the file's
// bytes before it runs the command. A dialog the command itself opens is answered by a handler
// queued with OnNextModal, which must be in place before executeCommand, as that call returns only
// once the dialog is closed. The refusal and cancel tests check that the placeholder record and
// the unmodified state survive.
class CsvCommandsTest : public MailingWindowTest {
protected:
    // The window has to be running before activeFrame() can give a frame, and the chooser goes in
    // last because its callback writes to members of this fixture.
    void SetUp() override {
        MailingWindowTest::SetUp();
        ASSERT_TRUE(Start());
        frame = activeFrame();
        ASSERT_NE(frame, nullptr);
        // The callback serves import and export alike; save tells them apart. It reads chosen at
        // the moment of the call, so a test may change the path between two commands.
        previousChooser = setTextFileChooser([this](QWidget*, bool save, FileKind kind) {
            ++dialogs;
            lastDialogWasSave = save;
            EXPECT_EQ(kind, FileKind::Csv);
            return chosen;
        });
    }
    // The installed callback holds this fixture's address, so it is taken out before the fixture
    // is torn down; otherwise a later file dialog would call into a dead object.
    void TearDown() override {
        setTextFileChooser(std::move(previousChooser));
        MailingWindowTest::TearDown();
    }

    // Opens without the Text flag and passes the length explicitly, so line ends and NUL bytes
    // reach the disk exactly as given. The file is closed when f goes out of scope, before the
    // command under test opens it. A failed ASSERT here ends only this helper, not the calling
    // test.
    void write(const QString& file, const std::string& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a file that
    // cannot be opened then reads as empty. Line ends are not translated, so a comparison sees the
    // real CR LF.
    std::string read(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }
    // Returns the list's live model, not a copy, so a test can also change records through it.
    RecordList& records() { return frame->destinationsView()->recordList().model(); }
    CDatabaseView* database() { return frame->databaseView(); }
    std::vector<std::string> fieldItems() { return database()->fieldList().copyFields(); }
    QString statusText() { return mainFrame()->frameStatusBar()->GetPaneText(0); }

    // Answers the Export CSV dialog: only the active records or all, then OK.
    void answerExportDialog(bool activeOnly) {
        // The handler runs after this helper has returned, so activeOnly is captured by value. It
        // answers one dialog; call the helper again before each export.
        OnNextModal([activeOnly](QWidget* w) {
            auto* dlg = qobject_cast<ExportCsvDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            dlgControl<QCheckBox>(dlg, IDC_EXPORT_CSV_ACTIVE)->setChecked(activeOnly);
            dlgControl<QPushButton>(dlg, IDOK)->click();
        });
    }

    CChildFrame* frame = nullptr;
    // Left empty it stands for a cancelled file dialog.
    QString chosen;
    // Counts the calls of the file chooser only; dialogs answered through OnNextModal are not
    // included.
    int dialogs = 0;
    bool lastDialogWasSave = false;
    TextFileChooser previousChooser;
};

TEST_F(CsvCommandsTest, ImportReplacesRecordsAndFieldsAndShowsTheChoicesAndTheCounts) {
    chosen = path("list.csv");
    // One file with four difficulties: the byte FC is not valid UTF-8, a quoted name holds the
    // delimiter, a quoted note spans two lines, and the last row has two fields under three
    // headings.
    write(chosen, "Name,Mail,Note\r\n\"M\xFCller, Jo\",jo@x.test,\"a\r\nb\"\r\nAnn,ann@x.test\r\n");
    EXPECT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    EXPECT_FALSE(lastDialogWasSave);

    // The CR LF inside the note becomes a single blank, and the short row stays at two parts with
    // no trailing separator added. The comma in the first name is kept, since records are joined
    // with a semicolon.
    EXPECT_EQ(Texts(records()),
              (std::vector<std::string>{"M\xC3\xBCller, Jo;jo@x.test;a b", "Ann;ann@x.test"}));
    EXPECT_EQ(fieldItems(), (std::vector<std::string>{"Name", "Mail", "Note"}));
    // The view's value and the text in its edit box are checked separately, as one could change
    // without the other.
    EXPECT_EQ(database()->separator(), ";");
    EXPECT_EQ(database()->separatorEdit()->text(), ";");
    EXPECT_EQ(database()->emailField(), "Mail");
    EXPECT_EQ(database()->emailFieldBox()->currentText(), "Mail");
    // The document must agree with the view on the fields, and an import counts as a change to be
    // saved.
    EXPECT_EQ(activeDoc()->fieldList(), (std::vector<std::string>{"Name", "Mail", "Note"}));
    EXPECT_TRUE(activeDoc()->IsModified());
    EXPECT_EQ(statusText(), "Records imported from the CSV file: 2; separator \";\", e-mail field "
                            "Mail. The e-mail field is Mail: its heading names addresses and 2 of "
                            "its 2 values are addresses. The file is not valid UTF-8; it was read "
                            "as Windows-1252.");
    ASSERT_EQ(boxes.texts().size(), 1u);
    // Row numbers count the heading row as row 1, so the note with the line break is in row 2 and
    // the short row is row 3.
    EXPECT_EQ(boxes.texts()[0],
              "Records imported from the CSV file: 2.\n"
              "Rows with fewer fields than the heading row, kept as they are: 1 (the first is "
              "row 3).\n"
              "Fields holding a line break, joined with a blank: 1 (the first is in row 2).");
}

// A workbook of two sheets asks which one; its headings become field names the insert tools
// offer and the template accepts.
TEST_F(CsvCommandsTest, ASpreadsheetWithTwoSheetsAsksWhichAndItsHeadingsBecomeFields) {
    chosen = path("Kunden.xlsx");
    // The # before 7.5 and 3 does not show up in the records, while the postcodes 01067 and 00501
    // must keep their leading zeros. The empty third row must not become a record.
    write(chosen, XlsxOf({{"Notes", {{"x"}, {"y"}}},
                          {"Kunden",
                           {{"First Name", "Rate %", "E-Mail", "PLZ"},
                            {"J\xC3\xBCrgen", "#7.5", "j@x.test", "01067"},
                            {},
                            {"Ann", "#3", "ann@x.test", "00501"}}}}));
    QStringList offered;
    // Capturing by reference works here because offered outlives executeCommand, during which the
    // handler runs.
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<ChooseSheetDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "Choose Sheet");
        auto* list = dlgControl<QListWidget>(dlg, IDC_CHOOSE_SHEET_LIST);
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // The first sheet is preselected, so row 1 has to be picked to show that the choice is
        // really used.
        EXPECT_EQ(list->currentRow(), 0);
        list->setCurrentRow(1);
        dlgControl<QPushButton>(dlg, IDOK)->click();
    });
    EXPECT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    EXPECT_EQ(offered, (QStringList{"Notes", "Kunden"}));
    // The blank in First Name becomes an underscore, and the blank and percent sign of Rate %
    // together become just one. The hyphen in E-Mail is allowed and stays.
    EXPECT_EQ(fieldItems(), (std::vector<std::string>{"First_Name", "Rate_", "E-Mail", "PLZ"}));
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"J\xC3\xBCrgen;7.5;j@x.test;01067",
                                                          "Ann;3;ann@x.test;00501"}));
    EXPECT_EQ(database()->emailField(), "E-Mail");
    ASSERT_EQ(boxes.texts().size(), 1u);
    // Headings are row 1 and the first person row 2, so the empty row is reported as row 3. The
    // escaped bytes are the arrow between the old and new heading in UTF-8.
    EXPECT_EQ(boxes.texts()[0],
              "Records imported from the sheet Kunden: 2.\n"
              "Empty rows left out: 1 (the first is row 3).\n"
              "Headings renamed to serve as field names in the template: \"First Name\" "
              "\xE2\x86\x92 First_Name, \"Rate %\" \xE2\x86\x92 Rate_.");
    EXPECT_EQ(statusText(), "Records imported from the sheet Kunden: 2; separator \";\", e-mail "
                            "field E-Mail. The e-mail field is E-Mail: its heading names "
                            "addresses and 2 of its 2 values are addresses.");

    // The Insert Field tool offers the new names, and the token it writes is valid.
    QStringList names;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        auto* box = dlgControl<QComboBox>(dlg, 1073);
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        // Looked up by text because the box lists the names alphabetically, not in the order of
        // the sheet's columns.
        box->setCurrentIndex(box->findText("First_Name"));
        dlgControl<QPushButton>(dlg, IDOK)->click();
    });
    dlgControl<QPushButton>(frame->editToolsView(), 1019)->click();
    EXPECT_EQ(names, (QStringList{"E-Mail", "First_Name", "PLZ", "Rate_"}));
    frame->messageView()->UpdateData(true);
    EXPECT_EQ(frame->messageView()->body(), "<%FIELD_First_Name%>");
}

TEST_F(CsvCommandsTest, CancellingTheSheetChoiceChangesNothing) {
    chosen = path("two.ods");
    // Sheet A could be imported as it stands, so an unchanged list can only come from the
    // cancelled choice. Two sheets are needed for the question to appear.
    write(chosen, OdsOf({{"A", {{"name", "mail"}, {"x", "x@x.test"}}}, {"B", {{"n"}, {"y"}}}}));
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<ChooseSheetDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlgControl<QPushButton>(dlg, IDCANCEL)->click();
    });
    // True means that the command was handled, not that anything was imported; the refused imports
    // below return it as well.
    EXPECT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_TRUE(IsOnlyPlaceholder(records()));
    EXPECT_FALSE(activeDoc()->IsModified());
}

TEST_F(CsvCommandsTest, ADamagedSpreadsheetIsRefusedAndChangesNothing) {
    chosen = path("broken.xlsx");
    // Cutting the package to 200 bytes removes its end, where a ZIP file keeps its directory,
    // while the .xlsx name still promises a spreadsheet.
    write(chosen, XlsxOf({{"S", {{"a"}}}}).substr(0, 200));
    EXPECT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0],
              "The file is named as a spreadsheet but is not one: it is no ZIP package.");
    EXPECT_TRUE(IsOnlyPlaceholder(records()));
    EXPECT_FALSE(activeDoc()->IsModified());
}

TEST_F(CsvCommandsTest, ASeparatorTakenByTheDataIsReplacedByAFreeOne) {
    chosen = path("list.csv");
    // The quoted name holds a semicolon, so joining with the usual separator would give three
    // parts instead of two. The import takes a tab, and A;nn stays one field.
    write(chosen, "Name;E-Mail\n\"A;nn\";ann@x.test\n");
    EXPECT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    EXPECT_EQ(database()->separator(), "\t");
    EXPECT_EQ(database()->emailField(), "E-Mail");
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{"A;nn\tann@x.test"}));
    // With nothing left out, joined or renamed there is no box to click away.
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(CsvCommandsTest, AFileThatCannotBeReadOrIsCancelledChangesNothing) {
    EXPECT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV)); // cancelled: no file chosen
    // This path is set but never written, so opening it fails.
    chosen = path("none.csv");
    EXPECT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    chosen = path("empty.csv");
    // The file holds only a UTF-8 byte order mark: it is not zero bytes long, yet has no heading
    // row.
    write(chosen, "\xEF\xBB\xBF");
    EXPECT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    // Three imports give two messages, since cancelling is silent.
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                 "Cannot read the file 'none.csv': No such file or directory.",
                                 "The CSV file holds no heading row."}));
    EXPECT_TRUE(IsOnlyPlaceholder(records()));
    EXPECT_FALSE(activeDoc()->IsModified());
}

// A spreadsheet's own file is not a CSV file: the import says what it is and what to do, and
// changes nothing.
TEST_F(CsvCommandsTest, AnOldSpreadsheetFileIsRefusedWithWhatToDo) {
    chosen = path("list.xls");
    // The length is given because the literal ends in NUL bytes, where a plain conversion to
    // std::string would stop.
    write(chosen, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10));
    EXPECT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("OLE compound file"), std::string::npos);
    EXPECT_NE(boxes.texts()[0].find("save it as CSV"), std::string::npos);
    EXPECT_TRUE(IsOnlyPlaceholder(records()));
    EXPECT_FALSE(activeDoc()->IsModified());
}

TEST_F(CsvCommandsTest, DiscardCommandsSayHowManyRecordsWent) {
    // The placeholder goes first so that the counts come from the four records below alone.
    records().DeleteAllRecords();
    // Each entry is text, active flag, marked flag. The first two hold nothing but blanks and
    // separators; the third lacks a name but has an address, so it is not blank.
    Fill(records(), {{"", 1, 0}, {" ; ", 1, 0}, {";ann@x.org", 1, 0}, {"Bob;b@x.org", 0, 1}});
    EXPECT_TRUE(mainFrame()->executeCommand(ID_DISCARD_BLANK));
    // Bob is inactive but survives the first command; each command removes only its own kind.
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{";ann@x.org", "Bob;b@x.org"}));
    EXPECT_EQ(statusText(), "Blank records discarded: 2.");
    EXPECT_TRUE(mainFrame()->executeCommand(ID_DISCARD_DEACTIVATED));
    EXPECT_EQ(Texts(records()), (std::vector<std::string>{";ann@x.org"}));
    EXPECT_EQ(statusText(), "Deactivated records discarded: 1.");
}

TEST_F(CsvCommandsTest, ExportWritesAllOrTheActiveRecordsAndReadsBackTheSame) {
    chosen = path("list.csv");
    write(chosen, "Name,Mail\r\n\"Smith, Ann\",ann@x.test\r\nBob,bob@x.test\r\n");
    ASSERT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    records().GetRecord(1).m_active = 0;

    // The same chooser answers both commands, so the path is changed only after the import has
    // read list.csv.
    chosen = path("out.csv");
    answerExportDialog(true);
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EXPORT_CSV));
    EXPECT_TRUE(lastDialogWasSave);
    // The name is quoted again because it holds the comma that the CSV file uses as its delimiter,
    // and the heading row comes from the mailing's fields.
    EXPECT_EQ(read(chosen), "Name,Mail\r\n\"Smith, Ann\",ann@x.test\r\n");

    answerExportDialog(false);
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EXPORT_CSV));
    const std::string all = read(chosen);
    EXPECT_EQ(all, "Name,Mail\r\n\"Smith, Ann\",ann@x.test\r\nBob,bob@x.test\r\n");

    // chosen still names out.csv, so this import reads what the export has just written.
    ASSERT_TRUE(mainFrame()->executeCommand(ID_IMPORT_CSV));
    EXPECT_EQ(Texts(records()),
              (std::vector<std::string>{"Smith, Ann;ann@x.test", "Bob;bob@x.test"}));
    EXPECT_EQ(fieldItems(), (std::vector<std::string>{"Name", "Mail"}));

    // Cancelling the dialog asks for no file.
    const int before = dialogs;
    OnNextModal([](QWidget* w) {
        ASSERT_NE(w, nullptr);
        dlgControl<QPushButton>(w, IDCANCEL)->click();
    });
    EXPECT_TRUE(mainFrame()->executeCommand(ID_EXPORT_CSV));
    // The export options come before the file dialog, so cancelling them must leave the count as
    // it was.
    EXPECT_EQ(dialogs, before);
    EXPECT_TRUE(boxes.texts().empty());
}

} // namespace

// The mailing document: new, save, close, open again, damaged and missing files, the save
// prompt and the recent file list.
#include "core/mailing/bvl_file.h"
#include "core/mailing/mailing_lock.h"
#include "core/mailing/send_journal.h"
#include "core/platform/profile.h"
#include "tests/frame/mailing_window_fixture.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/field_list_box.h"
#include "ui/records/record_list_box.h"
#include "ui/res/resource_ids.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

namespace {

// Takes mailing documents through their life in the running window: opened from the command line,
// the application object or a drop, edited by simulated keys, saved, closed and opened again.
// writeSample puts a known mailing on disk, and the tests compare file bytes, what the views show
// and the list of open documents. The inherited boxes both records message texts and supplies the
// answer to a prompt, so an answer has to be set before the command that asks. After a close,
// queued events are processed before the document list is checked.
class DocumentTest : public MailingWindowTest {
protected:
    // A mailing file with a subject, a body of two lines, three fields and two records.
    QString writeSample(const QString& name) {
        BvlMailing mailing;
        mailing.subject = "Meeting in <%FIELD_City%>";
        mailing.body = "Dear <%FIELD_Name%>,\r\nsee you in Zürich.";
        mailing.emailField = "mail";
        mailing.separator = ";";
        // The two records have opposite flags, so a round trip that lost or swapped active and
        // marked would show.
        mailing.records = {{"Ann;ann@example.org;Paris", 1, 0}, {"Bob;bob@example.org;Lyon", 0, 1}};
        mailing.fields = {"Name", "mail", "City"};
        const QString file = path(name);
        // The function returns a value, so a failed write can only be reported with EXPECT, and
        // the path is returned all the same.
        EXPECT_TRUE(saveBvlFile(file.toStdString(), mailing).ok);
        return file;
    }
};

TEST_F(DocumentTest, NewMailingSavedAtOnceHoldsTheEmptyMailing) {
    ASSERT_TRUE(Start());
    const QString file = path("new.bvl");
    ASSERT_TRUE(activeDoc()->DoSave(file));
    // The expected bytes come from the same writer, so the test holds the document to a new
    // mailing with a semicolon separator and not to a fixed byte dump.
    EXPECT_EQ(readFileBytes(file.toStdString()), writeBvl(newBvlMailing(";")).bytes);
    EXPECT_EQ(activeDoc()->title(), "new.bvl");
    EXPECT_EQ(activeFrame()->windowTitle(), "new.bvl");
    // Saving under a name also puts the file at the top of the recent list, with its full path.
    EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), file.toStdString());
}

TEST_F(DocumentTest, SavedClosedAndOpenedAgainGivesTheSameViewsAndBytes) {
    // The names passed to Start stand for files on the command line.
    ASSERT_TRUE(Start({writeSample("sample.bvl")}));
    CBrevolinDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->title(), "sample.bvl");
    EXPECT_FALSE(doc->IsModified());
    CMessageView* message = activeFrame()->messageView();
    EXPECT_EQ(message->subjectEdit()->text(), "Meeting in <%FIELD_City%>");
    // The file separates lines with CR LF, while QPlainTextEdit gives its text back with a single
    // LF.
    EXPECT_EQ(message->bodyEdit()->toPlainText(), "Dear <%FIELD_Name%>,\nsee you in Zürich.");
    EXPECT_EQ(doc->databaseView()->fieldList().GetCount(), 3);

    // The user edits the mailing and saves it under another name.
    FocusOn(message->bodyEdit());
    // Moves the cursor to the very end first; without it the typed text would land before the
    // greeting.
    QTest::keyClick(message->bodyEdit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(message->bodyEdit(), Qt::Key_Return);
    QTest::keyClicks(message->bodyEdit(), QStringLiteral("Bye"));
    EXPECT_TRUE(doc->IsModified());
    const QString saved = path("saved.bvl");
    ASSERT_TRUE(doc->DoSave(saved));
    EXPECT_FALSE(doc->IsModified());
    const std::string bytes = readFileBytes(saved.toStdString());
    BvlReadResult read = readBvl(bytes);
    ASSERT_TRUE(read.ok);
    // The line break typed with Return is a lone LF in the editor and must be written as CR LF
    // like the others.
    EXPECT_EQ(read.mailing.body, "Dear <%FIELD_Name%>,\r\nsee you in Zürich.\r\nBye");
    ASSERT_EQ(read.mailing.records.size(), 2u);
    // Bob's flags were not touched by the edit and have to come through the save unchanged.
    EXPECT_EQ(read.mailing.records[1].m_active, 0);
    EXPECT_EQ(read.mailing.records[1].m_marked, 1);

    // Closed (nothing to ask: it is saved) and opened again.
    EXPECT_TRUE(mainFrame()->executeCommand(ID_FILE_CLOSE));
    // Lets events queued by the close run before the document list is checked.
    QApplication::processEvents();
    EXPECT_TRUE(docs->documents().empty());
    EXPECT_TRUE(boxes.texts().empty());
    ASSERT_TRUE(app->OpenDocumentFile(saved));
    // The old message and doc pointers belonged to the closed window, so the view is fetched anew
    // and the document is reached through activeDoc() from here on.
    message = activeFrame()->messageView();
    EXPECT_EQ(message->bodyEdit()->toPlainText(), "Dear <%FIELD_Name%>,\nsee you in Zürich.\nBye");
    EXPECT_EQ(message->subjectEdit()->text(), "Meeting in <%FIELD_City%>");
    EXPECT_EQ(activeDoc()->databaseView()->emailField(), "mail");
    EXPECT_EQ(activeDoc()->destinationsView()->recordList().model().GetCount(), 2);

    // Saving the unchanged mailing writes the very same bytes.
    const QString again = path("again.bvl");
    ASSERT_TRUE(activeDoc()->DoSave(again));
    // Reading and writing must be exact inverses for an untouched mailing, or a mere save would
    // alter the user's file.
    EXPECT_EQ(readFileBytes(again.toStdString()), bytes);

    // Opening a file that is open already only brings its window forward.
    ASSERT_TRUE(app->OpenDocumentFile(again));
    EXPECT_EQ(docs->documents().size(), 1u);
}

TEST_F(DocumentTest, BytesThatTheEditorsCannotHoldSurviveAnUnchangedSave) {
    BvlMailing mailing = newBvlMailing(";");
    // A lone E9 byte cannot be turned into text and back without loss, and an editor would make
    // the mixed line ends of the body uniform. The equal bytes at the end show that an unedited
    // save does not rebuild these from the editors.
    mailing.subject = "Caf\xe9";          // not UTF-8
    mailing.body = "one\ntwo\rthree\r\n"; // lone LF and CR
    const QString file = path("odd.bvl");
    ASSERT_TRUE(saveBvlFile(file.toStdString(), mailing).ok);
    ASSERT_TRUE(Start({file}));
    const QString copy = path("copy.bvl");
    ASSERT_TRUE(activeDoc()->DoSave(copy));
    EXPECT_EQ(readFileBytes(copy.toStdString()), readFileBytes(file.toStdString()));
}

TEST_F(DocumentTest, DamagedFileIsRefusedWithAMessageAndNothingOpens) {
    ASSERT_TRUE(Start());
    const std::string whole = readFileBytes(writeSample("whole.bvl").toStdString());
    const QString damaged = path("damaged.bvl");
    // Drops the last three bytes, so the beginning of the file still looks right and only the end
    // is missing.
    ASSERT_TRUE(WriteFileBytes(damaged.toStdString(), whole.substr(0, whole.size() - 3)));
    const std::size_t before = docs->documents().size();
    EXPECT_FALSE(app->OpenDocumentFile(damaged));
    EXPECT_EQ(docs->documents().size(), before);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("damaged.bvl"), std::string::npos) << boxes.texts()[0];
    // The mailing opened at the start stays active; a refused file leaves no empty window behind.
    EXPECT_EQ(activeDoc()->title(), "Message1");
}

TEST_F(DocumentTest, MissingFileOnTheCommandLineSaysSo) {
    const QString missing = path("missing.bvl");
    // Start reports the failure through its result, and the user is told which file it was.
    EXPECT_FALSE(Start({missing}));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("missing.bvl"), std::string::npos) << boxes.texts()[0];
}

TEST_F(DocumentTest, ClosingAModifiedMailingAsksFirst) {
    ASSERT_TRUE(Start());
    CBrevolinDoc* doc = activeDoc();
    QTest::keyClicks(activeFrame()->messageView()->subjectEdit(), QStringLiteral("Hi"));
    ASSERT_TRUE(doc->IsModified());

    // Cancel keeps the window.
    boxes.setAnswer(IDCANCEL);
    // The command counts as handled even when the user cancels, so the number of open documents is
    // what shows the outcome.
    EXPECT_TRUE(mainFrame()->executeCommand(ID_FILE_CLOSE));
    QApplication::processEvents();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Save changes to Message1?");
    ASSERT_EQ(docs->documents().size(), 1u);

    // No drops the changes and closes it.
    boxes.setAnswer(IDNO);
    EXPECT_TRUE(mainFrame()->executeCommand(ID_FILE_CLOSE));
    QApplication::processEvents();
    EXPECT_TRUE(docs->documents().empty());
    EXPECT_EQ(mainFrame()->MDIGetActive(), nullptr);

    // Quitting asks for every changed mailing; Cancel keeps the program running.
    ASSERT_TRUE(app->OnFileNew());
    QTest::keyClicks(activeFrame()->messageView()->bodyEdit(), QStringLiteral("x"));
    // Drops the two prompts recorded so far, so that the count below covers only the quit
    // question; the answer is then set afresh.
    boxes.clear();
    boxes.setAnswer(IDCANCEL);
    // False means that quitting must not go on.
    EXPECT_FALSE(app->SaveAllModified());
    EXPECT_EQ(boxes.texts().size(), 1u);
}

TEST_F(DocumentTest, OpeningAppliesTheJournalOfASendCutShort) {
    const QString file = writeSample("cut.bvl");
    {
        std::string error;
        auto journal = SendJournal::create(file.toStdString(), error);
        ASSERT_TRUE(journal) << error;
        // A delivery is recorded with the record's index and its text, here the first record of
        // the sample exactly as written.
        ASSERT_TRUE(journal->recordDelivered(0, "Ann;ann@example.org;Paris"));
        // No Finish: the program died here.
    }
    // Makes sure there is a journal to apply; without it the checks below would say nothing about
    // recovery.
    ASSERT_TRUE(QFile::exists(QString::fromStdString(sendJournalPath(file.toStdString()))));
    ASSERT_TRUE(Start({file}));
    RecordList& records = activeDoc()->destinationsView()->recordList().model();
    // Ann was written as active and unmarked; being delivered turns both flags round, so she would
    // not be sent to again.
    EXPECT_EQ(records.GetRecord(0).m_marked, 1);
    EXPECT_EQ(records.GetRecord(0).m_active, 0);
    EXPECT_EQ(boxes.texts().size(), 1u);
    // Once applied, the journal is gone, and the user has been told once. The changed flags do not
    // leave the document marked as modified.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(sendJournalPath(file.toStdString()))));
    EXPECT_FALSE(activeDoc()->IsModified());
}

TEST_F(DocumentTest, MailingThatAnotherCopySendsIsNotSavedOver) {
    const QString file = writeSample("busy.bvl");
    const std::string before = readFileBytes(file.toStdString());
    ASSERT_TRUE(Start({file}));
    // Taken only after the mailing is open, so it stands in the way of the save and not of the
    // opening.
    MailingLock other;
    ASSERT_EQ(MailingLock::acquire(file.toStdString(), other), MailingLock::Result::Acquired);
    QTest::keyClicks(activeFrame()->messageView()->subjectEdit(), QStringLiteral("!"));
    EXPECT_FALSE(activeDoc()->OnFileSave());
    EXPECT_EQ(readFileBytes(file.toStdString()), before);
    ASSERT_EQ(boxes.texts().size(), 1u);
    // A refused save must keep the document modified, or the user could close it and lose the edit
    // without being asked.
    EXPECT_TRUE(activeDoc()->IsModified());
    other.release();
    // The same save goes through once the lock is released, so nothing but the lock had stopped
    // it.
    EXPECT_TRUE(activeDoc()->OnFileSave());
}

TEST_F(DocumentTest, DroppedFilesOpen) {
    ASSERT_TRUE(Start());
    const QString file = writeSample("dropped.bvl");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    // Qt sends a drag enter before a drop, so the test does the same. Both events only point to
    // data, which therefore has to outlive them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mainFrame(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mainFrame(), &drop);
    EXPECT_EQ(activeDoc()->title(), "dropped.bvl");
    // The mailing from the start is still open; a drop adds a window and does not replace one.
    EXPECT_EQ(docs->documents().size(), 2u);

    // Dropped on a body, a file opens too and leaves the template alone.
    const QString other = writeSample("other.bvl");
    // This is the body of dropped.bvl, fetched before the next drop makes another window active.
    QPlainTextEdit* body = activeFrame()->messageView()->bodyEdit();
    const QString before = body->toPlainText();
    QMimeData onBody;
    onBody.setUrls({QUrl::fromLocalFile(other)});
    QDragEnterEvent bodyEnter(QPoint(5, 5), Qt::CopyAction, &onBody, Qt::LeftButton,
                              Qt::NoModifier);
    // A scrolling editor receives its drag events on the viewport, not on the widget itself.
    QApplication::sendEvent(body->viewport(), &bodyEnter);
    EXPECT_TRUE(bodyEnter.isAccepted());
    QDropEvent bodyDrop(QPointF(5, 5), Qt::CopyAction, &onBody, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(body->viewport(), &bodyDrop);
    // Left to itself, QPlainTextEdit would insert the dropped address as text.
    EXPECT_EQ(body->toPlainText(), before);
    EXPECT_EQ(activeDoc()->title(), "other.bvl");
}

} // namespace

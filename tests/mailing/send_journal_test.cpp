// The send journal and the mailing lock on files in a temporary folder.
#include "core/mailing/mailing_lock.h"
#include "core/mailing/send_journal.h"
#include "core/platform/messages.h"
#include "core/records/record_list.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Gives each test a temporary folder holding a saved mailing, with the same mailing in memory. A
// record is written as text, active flag, marked flag: {"Bob;b@x", 1, 0} is still to be sent, and
// {"Bob;b@x", 0, 1} has been delivered.
class SendJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("list.bvl").toStdString();
        mailing = newBvlMailing(";");
        mailing.fields = {"Name", "mail"};
        mailing.emailField = "mail";
        // Records 0 and 2 share their text, so only the index can tell them apart. Record 3 starts
        // inactive and unmarked, so a mark set on it by mistake would show.
        mailing.records = {
            {"Ann;a@x", 1, 0}, {"Bob;b@x", 1, 0}, {"Ann;a@x", 1, 0}, {"Cy;c@x", 0, 0}};
        ASSERT_TRUE(saveBvlFile(path, mailing).ok);
    }

    // Reads through the file system, not through the journal object, so while a journal is open it
    // shows just what has been flushed.
    std::string journalBytes() const { return readFileBytes(sendJournalPath(path)); }

    QTemporaryDir dir;
    std::string path;
    BvlMailing mailing;
};

} // namespace

TEST_F(SendJournalTest, OneFlushedLinePerDeliveredRecordWithItsTextEscaped) {
    std::string error;
    auto journal = SendJournal::create(path, error);
    ASSERT_TRUE(journal) << error;
    EXPECT_EQ(journal->path(), path + ".journal");
    EXPECT_TRUE(journal->recordDelivered(2, "Ann;a@x"));
    // Index 7 lies beyond the four records of the mailing: the journal writes what it is given and
    // leaves matching to recovery.
    EXPECT_TRUE(journal->recordDelivered(7, "100%\r\nsure\x01"));
    // The percent sign is escaped as well, otherwise a literal "%0D" in a record could not be told
    // from an escaped carriage return. So "100%" becomes "100%25", CR LF becomes "%0D%0A" and byte
    // 1 becomes "%01", which keeps the entry on one line.
    EXPECT_EQ(journalBytes(), "Brevolin send journal 1\n2 Ann;a@x\n7 100%25%0D%0Asure%01\n");
    EXPECT_EQ(journal->recordCount(), 2u);
    // Finishing ends the journal's life: the file is deleted, so the next send finds none in its
    // way.
    journal->finish();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(journal->path())));
}

TEST_F(SendJournalTest, CreateRefusesWhatCouldNotBeSavedAtTheEnd) {
    std::string error;
    auto first = SendJournal::create(path, error);
    ASSERT_TRUE(first);
    // A journal already at the path blocks a new one even when it holds no records yet, so marks
    // that were not applied cannot be overwritten.
    EXPECT_FALSE(SendJournal::create(path, error));
    EXPECT_NE(error.find("earlier send"), std::string::npos) << error;
    // No record was delivered, so nothing would be lost and the file can go.
    first->finishIfEmpty();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".journal")));

    const std::string missingFolder = dir.filePath("gone/list.bvl").toStdString();
    EXPECT_FALSE(SendJournal::create(missingFolder, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SendJournalTest, ApplyMarksByIndexThenByTextAndIgnoresACutOffLine) {
    // Line by line: record 2 has the text given, so it is marked and its twin, record 0, is not.
    // Record 0 is not Bob, so the search by text finds record 1. Index 9 does not exist and its
    // text is nowhere, so it counts as unmatched. The last line has no newline and is dropped,
    // although it would fit record 3.
    WriteFileBytes(path + ".journal", "Brevolin send journal 1\n"
                                      "2 Ann;a@x\n"  // index and text agree
                                      "0 Bob;b@x\n"  // moved: found by its text
                                      "9 Gone;g@x\n" // no longer in the mailing
                                      "3 Cy;c@x");   // cut off by the crash
    const JournalRecovery r = applySendJournal(path, mailing);
    EXPECT_TRUE(r.found);
    // The cut-off line appears in neither count: two applied and one unmatched account for the
    // three complete lines.
    EXPECT_EQ(r.applied, 2u);
    EXPECT_EQ(r.unmatched, 1u);
    EXPECT_EQ(mailing.records[0], (CRecordItem{"Ann;a@x", 1, 0}));
    EXPECT_EQ(mailing.records[1], (CRecordItem{"Bob;b@x", 0, 1}));
    EXPECT_EQ(mailing.records[2], (CRecordItem{"Ann;a@x", 0, 1}));
    EXPECT_EQ(mailing.records[3], (CRecordItem{"Cy;c@x", 0, 0}));
    EXPECT_NE(r.message.find("delivered 2 records"), std::string::npos) << r.message;
    // Applying is all: the files stay as they were.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path + ".journal")));
}

TEST_F(SendJournalTest, RecoverSavesTheMarksRemovesTheJournalAndKeepsTheLock) {
    WriteFileBytes(path + ".journal", "Brevolin send journal 1\n1 Bob;b@x\n");
    MailingLock lock;
    // Recovery rewrites the mailing, so the lock is taken first and handed in, which lets it be
    // carried over to the new file.
    ASSERT_EQ(MailingLock::acquire(path, lock), MailingLock::Result::Acquired);
    const JournalRecovery r = recoverInterruptedSend(path, mailing, lock);
    EXPECT_TRUE(r.saved);
    EXPECT_NE(r.message.find("removed"), std::string::npos) << r.message;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".journal")));
    // Loading from disk shows that the mark was saved and not merely set in memory.
    EXPECT_EQ(loadBvlFile(path).mailing.records[1], (CRecordItem{"Bob;b@x", 0, 1}));
    // The lock is on the saved file, not on the one it replaced.
    EXPECT_TRUE(lock.isHeld());
    // This probes by path, so it sees the file now stored there. A lock left on the replaced file
    // would not show up. The holder may be in this same process and still counts as elsewhere.
    EXPECT_TRUE(isMailingLockedElsewhere(path));

    // No journal: nothing to say, nothing changed.
    BvlMailing again = loadBvlFile(path).mailing;
    const JournalRecovery none = recoverInterruptedSend(path, again, lock);
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.message.empty());
}

TEST_F(SendJournalTest, AFileThatIsNoJournalIsLeftAlone) {
    // The second line would be a valid entry for record 1; the wrong first line alone makes the
    // whole file be refused.
    WriteFileBytes(path + ".journal", "something else\n1 Bob;b@x\n");
    MailingLock lock;
    const JournalRecovery r = recoverInterruptedSend(path, mailing, lock);
    // found is false as it is with no journal at all, so the message is what tells the two cases
    // apart.
    EXPECT_FALSE(r.found);
    EXPECT_NE(r.message.find("left alone"), std::string::npos);
    EXPECT_EQ(mailing.records[1], (CRecordItem{"Bob;b@x", 1, 0}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path + ".journal")));
}

// The host under the journal: what the worker's calls reach.
class ListHost final : public SendHost {
public:
    // The list is held by reference and must outlive the host.
    explicit ListHost(RecordList& list) : m_list(list) {}
    // At the end of the list text keeps its old value, so callers must test the result before
    // using it.
    bool nextRecord(std::string& text) override {
        const CRecordItem* r = m_list.nextRecord();
        if (r)
            text = r->m_text;
        return r != nullptr;
    }
    void resetCursor() override { m_list.resetCursor(); }
    // Both setters act on the record at the cursor, so this has to run before the next call to
    // nextRecord. A delivered record goes from active 1, marked 0 to 0, 1; a failed one ends as 0,
    // 0 and is not offered again.
    void recordDone(bool delivered) override {
        if (delivered)
            m_list.setMarkedAtCursor(true);
        m_list.setActiveAtCursor(false);
        done.push_back(delivered);
    }
    void showStatus(const std::string&) override {}
    void templateError(bool, std::size_t) override {}
    std::vector<bool> done;

private:
    RecordList& m_list;
};

TEST_F(SendJournalTest, TheRecordListJournalsOnlyWhatTheWorkerMarksDelivered) {
    std::string error;
    auto journal = SendJournal::create(path, error);
    ASSERT_TRUE(journal);
    RecordList list;
    // Loading takes two steps: the records go into a buffer and reach the list with the transfer.
    list.setLoadBuffer(mailing.records);
    list.TransferLoadedRecords();
    ListHost inner(list);
    auto sending = std::make_shared<std::atomic<int>>(1);
    auto report = std::make_shared<SendReport>();
    JournallingSendHost host(inner, *journal, list, sending, report);
    std::string text;
    ASSERT_TRUE(host.nextRecord(text));
    host.recordDone(false); // record 0 failed: deactivated, not journalled
    ASSERT_TRUE(host.nextRecord(text));
    EXPECT_EQ(text, "Bob;b@x");
    host.recordDone(true); // record 1 delivered
    // The wrapper passes both outcomes on to the inner host, the failed one included.
    EXPECT_EQ(inner.done, (std::vector<bool>{false, true}));
    EXPECT_EQ(list.GetRecord(1), (CRecordItem{"Bob;b@x", 0, 1}));
    // The index written is the record's place in the list, 1, not the number of deliveries so far.
    EXPECT_EQ(journalBytes(), "Brevolin send journal 1\n1 Bob;b@x\n");
    // An empty stop reason and a flag still at 1 show that a failed record does not end the run.
    EXPECT_EQ(report->stopReason(), "");
    EXPECT_EQ(*sending, 1);
}

TEST_F(SendJournalTest, TheLockExcludesOtherHoldersAndIsFreedOnRelease) {
    MailingLock first;
    ASSERT_EQ(MailingLock::acquire(path, first), MailingLock::Result::Acquired);
    MailingLock second;
    // A lock owned by the process as a whole would let this second attempt through. Joining at
    // once settles the result before the checks below.
    std::thread([&] {
        EXPECT_EQ(MailingLock::acquire(path, second), MailingLock::Result::Busy);
    }).join();
    EXPECT_TRUE(isMailingLockedElsewhere(path));
    first.release();
    EXPECT_FALSE(isMailingLockedElsewhere(path));
    // A missing file gives Failed, not Busy, so callers can tell an unusable path from a mailing
    // in use. The earlier refusal leaves second fit for another attempt.
    EXPECT_EQ(MailingLock::acquire(dir.filePath("none.bvl").toStdString(), second),
              MailingLock::Result::Failed);
}

// A journal marks records delivered, so one that someone else could have put there would keep
// messages from being sent: it is applied only when it is the user's own and nobody else may
// change it, and otherwise left where it is with a message that says why.
TEST_F(SendJournalTest, APlantedJournalIsNotAppliedAndIsLeftAlone) {
    const std::string journal = sendJournalPath(path);
    const std::string text = "Brevolin send journal 1\n0 Ann;a@x\n1 Bob;b@x\n";
    // plant puts the file in place and returns false if it could not; reason is the text the
    // message must then contain.
    struct Case {
        const char* what;
        std::function<bool()> plant;
        const char* reason;
    };
    const std::string elsewhere = dir.filePath("elsewhere").toStdString();
    // Every row uses the same well-formed journal text, so a refusal can come only from the file's
    // mode, kind or owner. The modes are set with chmod because the umask does not affect it.
    const Case cases[] = {
        {"writable by others",
         [&] { return WriteFileBytes(journal, text) && ::chmod(journal.c_str(), 0666) == 0; },
         "other users can change it"},
        {"writable by the group",
         [&] { return WriteFileBytes(journal, text) && ::chmod(journal.c_str(), 0620) == 0; },
         "other users can change it"},
        {"a link",
         [&] {
             return WriteFileBytes(elsewhere, text) &&
                    ::symlink(elsewhere.c_str(), journal.c_str()) == 0;
         },
         "it is a symbolic link"},
        {"another user's",
         [&] {
             // The root check comes first, so other users stop here before a file is written. Mode
             // 0600 leaves ownership as the sole objection, and a group of -1 keeps the group
             // unchanged.
             return ::geteuid() == 0 && WriteFileBytes(journal, text) &&
                    ::chmod(journal.c_str(), 0600) == 0 &&
                    ::chown(journal.c_str(), 65534, static_cast<gid_t>(-1)) == 0;
         },
         "it belongs to another user"},
    };
    for (const Case& c : cases) {
        ::unlink(journal.c_str());
        // The previous row's journal has to be unlinked first, since symlink fails on an existing
        // name.
        if (!c.plant()) {
            ASSERT_NE(::geteuid(), 0u) << c.what;
            continue; // only root can hand a file to another user
        }
        // Working on a copy keeps the fixture's mailing as the reference for the comparisons and
        // unmarked for the last part.
        BvlMailing m = mailing;
        MailingLock lock;
        const JournalRecovery r = recoverInterruptedSend(path, m, lock);
        EXPECT_FALSE(r.found) << c.what;
        EXPECT_EQ(r.applied, 0u) << c.what;
        EXPECT_NE(r.message.find("The file " + journal +
                                 " beside the mailing is not taken as a "
                                 "send journal: " +
                                 c.reason),
                  std::string::npos)
            << c.what << ": " << r.message;
        EXPECT_EQ(m.records, mailing.records) << c.what;
        EXPECT_EQ(loadBvlFile(path).mailing.records, mailing.records) << c.what;
        EXPECT_TRUE(QFile::exists(QString::fromStdString(journal))) << c.what;
        // And no send starts over it.
        std::string error;
        EXPECT_EQ(SendJournal::create(path, error), nullptr) << c.what;
    }

    // The user's own journal, mode 600, is applied.
    ::unlink(journal.c_str());
    // The same text as in the refused rows now marks two records, so ownership and mode made the
    // difference.
    ASSERT_TRUE(WriteFileBytes(journal, text));
    ASSERT_EQ(::chmod(journal.c_str(), 0600), 0);
    MailingLock lock;
    const JournalRecovery r = recoverInterruptedSend(path, mailing, lock);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.applied, 2u);
}

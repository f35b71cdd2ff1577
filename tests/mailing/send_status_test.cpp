// The result per recipient beside the mailing: written as the run goes, read back with the most
// recent attempt to each address winning, and put beside the records by Export CSV.
#include "core/mailing/send_status.h"
#include "core/records/record_csv.h"
#include "tests/records/record_test_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The EXPECT does not end the helper, which must return a string: a file that cannot be opened
// fails the test and reads as empty text.
std::string Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

// Opening with WriteOnly alone empties the file first, so a test that wants to add a line passes
// the old text back in. A failed ASSERT leaves just this helper; the calling test goes on.
void Write(const std::string& path, const std::string& text) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

TEST(SendStatus, TheMostRecentAttemptToEachAddressWins) {
    QTemporaryDir dir;
    const std::string path = sendStatusPath(dir.filePath("list.bvl").toStdString());
    EXPECT_EQ(path, dir.filePath("list.bvl.status").toStdString());
    // A missing status file is an empty table and not an error.
    EXPECT_TRUE(readSendStatus(path)->empty()); // nothing sent yet
    {
        SendStatusFile status(path);
        status.recordResult("ann@x.test", SmtpResult::failure(SmtpPhase::Connect, 0, {}, {}));
        status.recordResult("ann@x.test", SmtpResult::success(250, "250 2.0.0 Ok: queued"));
        // The reply holds a tab, which also parts the fields of a status line. It must come back
        // as a space, with the client's own explanation in brackets behind it.
        status.recordResult("cy@x.test", SmtpResult::failure(SmtpPhase::Envelope, 550,
                                                             "550 5.1.1 <cy@x.test>:\tno",
                                                             "the recipient was refused"));
        // This complete line is the one that has to count for dot: the later "sent" line for the
        // same address lacks its line feed and is passed over.
        status.recordResult("dot@x.test", SmtpResult::failure(SmtpPhase::Connect, 0, {}, {}));
        EXPECT_FALSE(status.failed());
    }
    {
        // A second run appends to the same file.
        SendStatusFile status(path);
        status.recordResult(
            "bob@x.test",
            SmtpResult::failure(SmtpPhase::Secure, 0, {}, "the certificate failed verification"));
    }
    // A line cut off by a crash says nothing.
    Write(path, Read(path) + "sent\tdot@x.test\t250 Ok");
    // The heading is 22 characters and a line feed, hence 23. It still opens the file after the
    // second run appended to it.
    EXPECT_EQ(Read(path).substr(0, 23), "Brevolin send status 1\n");

    Result<SendStatusTable> table = readSendStatus(path);
    ASSERT_TRUE(table.ok()) << table.error();
    // Five complete lines were written, two of them for ann, which leaves four addresses.
    ASSERT_EQ(table->size(), 4u);
    EXPECT_TRUE(table->at("ann@x.test").sent);
    EXPECT_EQ(table->at("ann@x.test").reason, "250 2.0.0 Ok: queued");
    EXPECT_FALSE(table->at("cy@x.test").sent);
    EXPECT_EQ(table->at("cy@x.test").reason,
              "550 5.1.1 <cy@x.test>: no (the recipient was refused)");
    EXPECT_EQ(table->at("bob@x.test").reason, "the certificate failed verification");
    // With neither a reply nor an explanation, the reason is made from the phase that failed.
    EXPECT_EQ(table->at("dot@x.test").reason, "no reply from the server (connect failed)");

    // Text under a foreign heading is an error, so it cannot pass for a mailing with nothing sent.
    Write(path, "name,mail\n");
    EXPECT_FALSE(readSendStatus(path).ok());
}

TEST(SendStatus, ALinkAtItsNameIsNeitherWrittenThroughNorRead) {
    QTemporaryDir dir;
    const std::string target = dir.filePath("other.txt").toStdString();
    Write(target, "Brevolin send status 1\nsent\tx@x.test\t250\n");
    const std::string path = sendStatusPath(dir.filePath("list.bvl").toStdString());
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), QString::fromStdString(path)));
    SendStatusFile status(path);
    status.recordResult("ann@x.test", SmtpResult::success(250, "250 Ok"));
    // recordResult returns nothing to check here; a file that could not be written shows in
    // failed().
    EXPECT_TRUE(status.failed());
    EXPECT_EQ(Read(target), "Brevolin send status 1\nsent\tx@x.test\t250\n");
    Result<SendStatusTable> table = readSendStatus(path);
    ASSERT_FALSE(table.ok());
    EXPECT_NE(table.error().find("symbolic link"), std::string::npos) << table.error();
}

TEST(SendStatus, ExportPutsStatusAndReasonUnderTheirHeadings) {
    const SendStatusTable table = {{"ann@x.test", {true, "250 Ok"}},
                                   {"cy@x.test", {false, "550 no, \"never\""}}};
    RecordList list;
    // The numbers are active, then marked. Bob has no entry in the table, so his mark alone makes
    // him "sent", with no reason. Cy's address matches its entry once the blank is dropped. Dee
    // has neither mark nor address and comes out as "not sent".
    Fill(list, {{"Ann;ann@x.test;Graz", 0, 1},
                {"Bob;bob@x.test", 0, 1}, // marked by a run before the file was kept
                {"Cy;c y@x.test", 1, 0},
                {"Dee", 1, 0}});
    const MergeSettings merge{{}, {}, "mail", ";", {"Name", "mail", "City"}, 60, {}};
    // The empty heading yields no column and uses up no field: Graz, the third field of Ann's
    // record, lands under City.
    const TextResult text = exportCsvText(list, {"Name", "mail", "", "City"}, ";", false,
                                          sendStatusColumns(table, merge));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.text, "Name,mail,City,Status,Reason\r\n"
                         "Ann,ann@x.test,Graz,sent,250 Ok\r\n"
                         "Bob,bob@x.test,,sent,\r\n"
                         "Cy,c y@x.test,,failed,\"550 no, \"\"never\"\"\"\r\n"
                         "Dee,,,not sent,\r\n");
}

} // namespace

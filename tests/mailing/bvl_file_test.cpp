/*
 * Checks that a BvlMailing comes back unchanged after being written to bytes or to a file, and
 * that damaged input is refused with an error that says where. The in-memory tests use writeBvl
 * and readBvl; the BvlFileOnDisk tests save and load in a temporary directory and take the output
 * of writeBvl as the expected file content. The tests with bytes spelled out by hand are therefore
 * the ones that pin the format itself. SampleMailing is the small base for most cases, and
 * LargeMailing extends it until reading and writing need many pieces.
 */
#include "core/mailing/archive.h"
#include "core/mailing/bvl_file.h"
#include "core/platform/profile.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Takes ints so that values such as 0xff can be listed without a narrowing error, and keeps zero
// bytes as part of the string.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

BvlMailing SampleMailing() {
    BvlMailing m;
    m.subject = "Hello <%name%>";
    m.body = "Dear <%name%>,\r\n\r\nsee you.";
    m.emailField = "mail";
    m.separator = ";";
    // The records include an empty text and differ in their two integers, and one field name is
    // empty, so a reader that skipped empty strings would lose its place or an entry.
    m.records = {CRecordItem("Ann;ann.mailbox", 1, 0), CRecordItem("Bob;bob.mailbox", 0, 1),
                 CRecordItem("", 1, 0), CRecordItem("Cy;cy.mailbox", 0, 0)};
    m.fields = {"name", "", "mail"};
    return m;
}

void ExpectSameMailing(const BvlMailing& a, const BvlMailing& b) {
    EXPECT_EQ(a.subject, b.subject);
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(a.emailField, b.emailField);
    EXPECT_EQ(a.separator, b.separator);
    EXPECT_EQ(a.records, b.records);
    EXPECT_EQ(a.fields, b.fields);
    EXPECT_EQ(a.options, b.options);
}

MessageOptions EveryOption() {
    MessageOptions o;
    o.formatted = true;
    o.attachments = {"price list.pdf", "sub/Übersicht.txt"};
    o.attachmentField = "files";
    o.replyTo = "office@example.org";
    o.ccField = "cc";
    o.bccField = "bcc";
    return o;
}

TEST(BvlFile, NewMailingBytes) {
    // Passing the separator keeps the expected bytes independent of the profile, which the call
    // without an argument reads.
    const BvlWriteResult w = writeBvl(newBvlMailing(";"));
    ASSERT_TRUE(w.ok);
    // In file order: empty subject, empty body, email field of 6 bytes, separator of 1 byte. Then
    // come the record count 1, a record with empty text and the integers 1 and 0, the field count
    // 1 and one empty name. Counts and record integers take four bytes each, lowest first.
    const std::string expected = Bytes({0, 0, 6}) + "(none)" + Bytes({1}) + ";" +
                                 Bytes({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(w.bytes, expected);
}

TEST(BvlFile, NewMailingTakesTheProfileSeparator) {
    ScopedConfigDir config;
    EXPECT_EQ(newBvlMailing().separator, ";");
    EXPECT_TRUE(WriteProfileString("CSV", "FieldSeparator", ", "));
    // The second call must see the new value, so the separator cannot be kept from the first call.
    EXPECT_EQ(newBvlMailing().separator, ", ");
}

TEST(BvlFile, RoundTripKeepsEveryRecordAndFlag) {
    const BvlMailing m = SampleMailing();
    const BvlWriteResult w = writeBvl(m);
    ASSERT_TRUE(w.ok);
    const BvlReadResult r = readBvl(w.bytes);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectSameMailing(r.mailing, m);
    // Written again, the same bytes.
    EXPECT_EQ(writeBvl(r.mailing).bytes, w.bytes);
}

TEST(BvlFile, FlagsOtherThanOneAreKeptAsStored) {
    BvlMailing m = SampleMailing();
    // Reducing the integers to 0 or 1 on the way would lose the 7 and the -1.
    m.records = {CRecordItem("x", 7, -1)};
    const BvlReadResult r = readBvl(writeBvl(m).bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.mailing.records[0], CRecordItem("x", 7, -1));
}

TEST(BvlFile, LongTextsAtThePrefixBoundaries) {
    for (size_t length : {size_t{254}, size_t{255}, size_t{65533}, size_t{65534}}) {
        BvlMailing m = newBvlMailing(";");
        m.subject = std::string(length, 's');
        m.records[0].m_text = std::string(length, 'r');
        const BvlWriteResult w = writeBvl(m);
        // The new mailing already holds one-byte prefixes for its empty subject and record text,
        // so only the prefix bytes beyond the first are added. For 255 that is 2 * 255 + 2 * (3 -
        // 1) = 514 more bytes.
        const size_t prefix = length < 255 ? 1 : length < 65534 ? 3 : 7;
        EXPECT_EQ(w.bytes.size(),
                  writeBvl(newBvlMailing(";")).bytes.size() + 2 * length + 2 * (prefix - 1))
            << length;
        const BvlReadResult r = readBvl(w.bytes);
        ASSERT_TRUE(r.ok) << length;
        ExpectSameMailing(r.mailing, m);
    }
}

TEST(BvlFile, CountsOfZeroOrBelowHoldNothing) {
    // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
    for (int count : {0, -1, -2147483647 - 1}) {
        std::string bytes = Bytes({1}) + "S" + Bytes({0, 0, 1}) + ";";
        // The writer appends behind the four strings already in bytes; the two integers are the
        // record count and the field count.
        ArchiveWriter out(bytes);
        out.writeInt32(count);
        out.writeInt32(count);
        const BvlReadResult r = readBvl(bytes);
        ASSERT_TRUE(r.ok) << count;
        EXPECT_EQ(r.mailing.subject, "S");
        EXPECT_TRUE(r.mailing.records.empty());
        EXPECT_TRUE(r.mailing.fields.empty());
    }
}

TEST(BvlFile, WideStringsAreRead) {
    // The subject "Grüße" and one record "A" stored in the wide form.
    std::string bytes = Bytes({0xff, 0xfe, 0xff, 5, 'G', 0, 'r', 0, 0xfc, 0, 0xdf, 0, 'e', 0});
    bytes += Bytes({0, 0, 1}) + ";";
    // One record: the wide text "A", then the integers 1 and 0, then a field count of 0. The
    // separator before it is in the narrow form, so the form has to be recognised string by
    // string.
    bytes += Bytes({1, 0, 0, 0, 0xff, 0xfe, 0xff, 1, 'A', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const BvlReadResult r = readBvl(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    // The literal is split because e is a hex digit and would otherwise extend the escape \x9f.
    EXPECT_EQ(r.mailing.subject, "Gr\xc3\xbc\xc3\x9f"
                                 "e");
    ASSERT_EQ(r.mailing.records.size(), 1u);
    EXPECT_EQ(r.mailing.records[0], CRecordItem("A", 1, 0));
}

TEST(BvlFile, EveryTruncationIsRefused) {
    BvlMailing m = SampleMailing();
    m.subject = std::string(300, 's'); // a 16-bit length too
    const std::string bytes = writeBvl(m).bytes;
    // Starting at 0 includes the empty file. The check after the loop shows that the whole bytes
    // are accepted, so the refusals do come from the cut.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // A copy of exactly the remaining bytes, so a read past them is caught by tools.
        const std::string head = bytes.substr(0, cut);
        const BvlReadResult r = readBvl(head);
        EXPECT_FALSE(r.ok) << cut;
        EXPECT_FALSE(r.error.empty()) << cut;
        // A refused file must not hand out the records read before the damage.
        EXPECT_TRUE(r.mailing.records.empty()) << cut;
    }
    EXPECT_TRUE(readBvl(bytes).ok);
}

TEST(BvlFile, CountsAndLengthsBeyondTheFileAreRefusedBeforeAllocating) {
    // Empty subject, body and email field, then the separator, so the bytes added to it start at
    // the record count.
    const std::string head = Bytes({0, 0, 0, 1}) + ";";
    struct Case {
        const char* what;
        std::string bytes;
        const char* where;
    };
    // Each number announces more than the bytes that follow. The record length ff 00 10 means 4096
    // bytes with 8 left; the second field name announces 16 with none left. The body length is
    // 2^31, which would turn negative in a signed 32-bit integer. Places in the error text count
    // from 1, hence "2 of 2".
    const Case cases[] = {
        {"record count", head + Bytes({0xff, 0xff, 0xff, 0x7f}), "number of records"},
        {"field count", head + Bytes({0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f}),
         "number of data fields"},
        {"record length", head + Bytes({1, 0, 0, 0, 0xff, 0x00, 0x10, 1, 0, 0, 0, 0, 0, 0, 0}),
         "record 1 of 1"},
        {"field name length", head + Bytes({0, 0, 0, 0, 2, 0, 0, 0, 0, 0xff, 0x10, 0x00}),
         "data field name 2 of 2"},
        {"body length", Bytes({0, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x80}), "message"},
    };
    for (const Case& c : cases) {
        const BvlReadResult r = readBvl(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.where), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(BvlFile, BytesAfterTheFieldNamesAreIgnored) {
    const BvlMailing m = SampleMailing();
    // These bytes do not begin like the mark of the message options, so they are skipped, while a
    // section that has begun must be complete.
    const BvlReadResult r = readBvl(writeBvl(m).bytes + "trailing");
    ASSERT_TRUE(r.ok);
    ExpectSameMailing(r.mailing, m);
}

TEST(BvlFile, MessageOptionsFollowTheFieldNamesOnlyWhenOneIsUsed) {
    BvlMailing m = SampleMailing();
    const std::string plain = writeBvl(m).bytes;
    m.options = EveryOption();
    const BvlWriteResult w = writeBvl(m);
    ASSERT_TRUE(w.ok);
    // The plain mailing's bytes come first, so a reader that knows no options reads the same
    // mailing from the file.
    ASSERT_GT(w.bytes.size(), plain.size());
    EXPECT_EQ(w.bytes.substr(0, plain.size()), plain);
    // 23 is the length byte and the 22 characters of the mark.
    EXPECT_EQ(w.bytes.substr(plain.size(), 23), Bytes({22}) + "BrevolinMessageOptions");
    const BvlReadResult r = readBvl(w.bytes);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectSameMailing(r.mailing, m);
    EXPECT_EQ(writeBvl(r.mailing).bytes, w.bytes);

    // Each option alone is enough to write the section.
    const auto with = [](auto set) {
        // Starts from default options so that set changes a single one.
        MessageOptions o;
        set(o);
        return o;
    };
    for (const MessageOptions& one : {with([](MessageOptions& o) { o.formatted = true; }),
                                      with([](MessageOptions& o) { o.attachments = {"a"}; }),
                                      with([](MessageOptions& o) { o.attachmentField = "f"; }),
                                      with([](MessageOptions& o) { o.replyTo = "r@x.org"; }),
                                      with([](MessageOptions& o) { o.ccField = "c"; }),
                                      with([](MessageOptions& o) { o.bccField = "b"; })}) {
        m.options = one;
        const BvlReadResult back = readBvl(writeBvl(m).bytes);
        ASSERT_TRUE(back.ok) << back.error;
        // An option forgotten when deciding whether to write the section would come back at its
        // default and fail here.
        EXPECT_EQ(back.mailing.options, one);
    }
}

TEST(BvlFile, DamagedOrNewerMessageOptionsAreRefused) {
    BvlMailing m = SampleMailing();
    const size_t plainSize = writeBvl(m).bytes.size();
    m.options = EveryOption();
    const std::string bytes = writeBvl(m).bytes;
    // A cut at plainSize would leave a complete plain mailing, so the loop starts one byte later.
    // There only the length byte of the mark is present, and that already counts as a damaged
    // section.
    for (size_t cut = plainSize + 1; cut < bytes.size(); ++cut) {
        const std::string head = bytes.substr(0, cut);
        const BvlReadResult r = readBvl(head);
        EXPECT_FALSE(r.ok) << cut;
        EXPECT_NE(r.error.find("message options"), std::string::npos) << cut << ": " << r.error;
    }
    std::string newer = bytes;
    // The mark fills offsets 0 to 22 after the plain mailing, so the version begins at 23.
    // Everything else stays intact, leaving the version as the only reason to refuse.
    newer[plainSize + 23] = 2; // the version after the mark
    const BvlReadResult r = readBvl(newer);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("version 2"), std::string::npos) << r.error;
}

// A new fixture is built for each test, so each works in its own directory, which QTemporaryDir
// removes afterwards with its contents.
class BvlFileOnDisk : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(BvlFileOnDisk, SaveAndLoad) {
    const std::string path = PathOf("mailing.bvl");
    const BvlMailing m = SampleMailing();
    const BvlWriteResult w = saveBvlFile(path, m);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(readFileBytes(path), writeBvl(m).bytes);
    const BvlReadResult r = loadBvlFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectSameMailing(r.mailing, m);
}

TEST_F(BvlFileOnDisk, SavingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    const std::string path = PathOf("mailing.bvl");
    // The old file is much longer than the new one; overwriting it in place without shortening it
    // would leave some of the x bytes at the end.
    ASSERT_TRUE(WriteFileBytes(path, std::string(100000, 'x')));
    BvlMailing m = SampleMailing();
    m.records[0].m_marked = 1;
    ASSERT_TRUE(saveBvlFile(path, m).ok);
    EXPECT_EQ(readFileBytes(path), writeBvl(m).bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"mailing.bvl"});
}

TEST_F(BvlFileOnDisk, FailuresSayWhatWentWrong) {
    const BvlWriteResult w = saveBvlFile(PathOf("no/such/folder/m.bvl"), SampleMailing());
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.error.find("m.bvl"), std::string::npos) << w.error;

    const BvlReadResult missing = loadBvlFile(PathOf("missing.bvl"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("missing.bvl"), std::string::npos) << missing.error;

    const std::string damaged = PathOf("damaged.bvl");
    // The subject takes 1 + 14 bytes and the body's length byte one more, so a cut at 20 leaves
    // four characters of the body.
    ASSERT_TRUE(WriteFileBytes(damaged, writeBvl(SampleMailing()).bytes.substr(0, 20)));
    const BvlReadResult r = loadBvlFile(damaged);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("damaged"), std::string::npos) << r.error;
}

// Records of every length around the prefix boundaries and past the reading window, and many
// short ones, so that texts, lengths and flags fall across every place where a window ends.
BvlMailing LargeMailing() {
    BvlMailing m = SampleMailing();
    m.records.clear();
    // Lengths run from 0 to 299 and so cross the change from a one-byte to a three-byte prefix at
    // 255. The varying letters and integers make a record read from the wrong offset show up in
    // the comparison.
    for (int i = 0; i < 120000; ++i)
        m.records.emplace_back(std::string(static_cast<size_t>(i % 300), 'a' + i % 26), i % 3,
                               i % 5 == 0 ? 7 : 0);
    for (const size_t length : {254, 255, 65533, 65534, 65535, (3 << 20) + 1})
        m.records.emplace_back(std::string(length, 'L'), 1, 1);
    // The explicit size keeps the zero byte; code that treated the text as a C string would return
    // only "a".
    m.records.emplace_back(std::string("a\0b", 3), 1, 0);
    m.options = EveryOption();
    return m;
}

TEST(BvlFile, ReadPieceByPieceGivesWhatTheWholeBytesGive) {
    const BvlMailing m = LargeMailing();
    const std::string bytes = writeBvl(m).bytes;
    // Above 6 MiB, even the 1 MiB pieces below need at least seven calls.
    ASSERT_GT(bytes.size(), 3u << 21);
    // How many bytes the source hands over at a time: one, an odd few, less and more than the
    // reader asks for.
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{4093}, size_t{1} << 20, bytes.size()}) {
        size_t at = 0;
        const BvlReadResult r = readBvl(bytes.size(), [&](char* into, size_t most) {
            // The source may return fewer bytes than asked for but never more than most. The last
            // term keeps the copy inside bytes and becomes 0 at the end.
            const size_t n = std::min({piece, most, bytes.size() - at});
            std::memcpy(into, bytes.data() + at, n);
            at += n;
            return n;
        });
        ASSERT_TRUE(r.ok) << piece << ": " << r.error;
        ExpectSameMailing(r.mailing, m);
    }
    // A file that ends before its size said: damaged, as a cut file is.
    size_t at = 0;
    // Announces the full size but delivers only the first half, then 0 on each call. The reader
    // has to take 0 as the end instead of asking again without limit.
    const BvlReadResult cut = readBvl(bytes.size(), [&](char* into, size_t most) {
        const size_t n = std::min(most, bytes.size() / 2 - at);
        std::memcpy(into, bytes.data() + at, n);
        at += n;
        return n;
    });
    EXPECT_FALSE(cut.ok);
    EXPECT_NE(cut.error.find("damaged"), std::string::npos) << cut.error;
}

TEST_F(BvlFileOnDisk, ALargeMailingSavesAndLoadsWindowByWindow) {
    const std::string path = PathOf("large.bvl");
    const BvlMailing m = LargeMailing();
    ASSERT_TRUE(saveBvlFile(path, m).ok);
    EXPECT_EQ(readFileBytes(path), writeBvl(m).bytes);
    const BvlReadResult r = loadBvlFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectSameMailing(r.mailing, m);

    // Stored in an order: the same bytes as the records moved into that order.
    std::vector<int> order(m.records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(order.size() - 1 - i);
    ASSERT_TRUE(saveBvlFileInOrder(path, m, order).ok);
    BvlMailing reversed = m;
    std::reverse(reversed.records.begin(), reversed.records.end());
    EXPECT_EQ(readFileBytes(path), writeBvl(reversed).bytes);
    // An order that is not one of the records writes nothing.
    for (const std::vector<int>& bad : {std::vector<int>{0}, std::vector<int>(order.size(), 0)})
        EXPECT_FALSE(saveBvlFileInOrder(path, m, bad).ok);
    // The first bad order is too short; the second has the right size but repeats record 0. After
    // both, the file from the save before must be unchanged.
    EXPECT_EQ(readFileBytes(path), writeBvl(reversed).bytes);
}

// A save cut short by the file size limit (as by a full disk) in its first piece or a later
// one: the old file stays whole, nothing is left beside it, and the message says why.
TEST_F(BvlFileOnDisk, ASaveThatFailsPartWayKeepsTheOldFile) {
    const std::string path = PathOf("mailing.bvl");
    const BvlMailing old = SampleMailing();
    ASSERT_TRUE(saveBvlFile(path, old).ok);
    const BvlMailing large = LargeMailing();
    // Both limits lie below the size of the large mailing, which is more than 6 MiB, so neither
    // save can finish.
    for (const rlim_t limit : {rlim_t{4096}, rlim_t{3} << 20}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // The size limit applies to a whole process, and a lowered hard limit cannot be raised
        // again without privileges. Setting it in a child leaves the test process able to write.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is
            // ignored the write fails with an error instead, and saveBvlFile can report it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit cap{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &cap);
            const BvlWriteResult w = saveBvlFile(path, large);
            const std::string message = w.ok ? "ok" : w.error;
            // The limit covers files, not pipes, so the message still gets out. _exit then stops
            // the child at this point; going on would run the rest of the test and the destructor
            // of dir, removing the directory the parent still uses.
            [[maybe_unused]] const ssize_t n = ::write(fds[1], message.data(), message.size());
            ::_exit(0);
        }
        ::close(fds[1]);
        std::string message;
        char buffer[512];
        // read returns 0 only once no writing end is open, which is why the parent closes its own
        // copy first. Reading before waitpid also keeps the child from blocking on a full pipe.
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, static_cast<size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A save that went through would have sent "ok" and fail here. The words after the path
        // are the system's text for the error EFBIG.
        EXPECT_EQ(message, "Cannot write " + path + ": File too large.") << limit;
        EXPECT_EQ(readFileBytes(path), writeBvl(old).bytes) << limit;
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would be found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"mailing.bvl"})
            << limit;
    }
}

} // namespace

// Formatted messages with attachments, Cc, Bcc and Reply-To, delivered to a real SMTP server and
// read back with Python's email parser as a reader's mail program would read them.
#include "core/mailing/record_extras.h"
#include "core/mailing/record_merge.h"
#include "core/smtp/smtp_session.h"
#include "core/smtp/socket_library.h"
#include "tests/support/smtp_capture_server.h"
#include "tests/support/test_env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The script gets the message on standard input, and closing the write channel tells it that the
// message is complete. If it fails, the result is an empty object: numbers then read as 0, and it
// is the count of the parts that fails in the test.
QJsonObject Summary(const std::string& message) {
    QProcess python;
    python.start("/usr/bin/python3", {MIME_SUMMARY_SCRIPT});
    python.write(QByteArray::fromStdString(message));
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30000));
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Attachments travel through the JSON as base64, since their bytes need not be valid text.
std::string Decoded(const QJsonValue& part) {
    return QByteArray::fromBase64(part["base64"].toString().toLatin1()).toStdString();
}

// Each test gets a fresh folder with two files: price list.pdf, attached to every message, and
// Übersicht.txt, which a record names itself. The socket library folder is set outside the
// fixture, so TearDown has to put it back.
class RichMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        setSocketLibraryDir(BuildDir());
        write("price list.pdf", pdf);
        write("Übersicht.txt", "Zeile 1\r\nZeile 2\r\n");
    }
    void TearDown() override { setSocketLibraryDir({}); }

    void write(const char* name, const std::string& bytes) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // The body is Markdown with CR LF line ends; `formatted` decides whether it is also merged as
    // a Markdown source.
    MergeSettings merge(bool formatted) const {
        MergeSettings s;
        s.subject = "Your list, <%FIELD_name%>";
        s.body = "# Hello <%FIELD_name%>\r\n\r\nYour **price list** is attached.\r\n";
        s.emailField = "mail";
        s.separator = ";";
        s.fieldList = fields;
        s.formatted = formatted;
        return s;
    }

    // Attachments come from two places: the fixed list goes with every message, and the "files"
    // column adds those of the single record. Cc and Bcc are read from the record as well, while
    // Reply-To is the same for all.
    MessageOptions everyOption() const {
        MessageOptions o;
        o.formatted = true;
        o.attachments = {"price list.pdf"};
        o.attachmentField = "files";
        o.replyTo = "office@example.test";
        o.ccField = "cc";
        o.bccField = "bcc";
        return o;
    }

    QTemporaryDir dir;
    // The order is that of the columns in the record lines below, which are split at ';'.
    const FieldList fields{"name", "mail", "cc", "bcc", "files"};
    // The length is given because the literal holds a zero byte and would otherwise end after 9
    // bytes. With the 900 letters the file has 920 bytes, among them some that cannot be sent as
    // 7-bit text.
    const std::string pdf =
        std::string("%PDF-1.4\n\0\x01\x02\xff binary", 20) + std::string(900, 'p');
};

TEST_F(RichMessageTest, AFormattedMessageWithAttachmentsCcAndBccArrivesWhole) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    const std::string line = "Ann <b>;ann@x.test;Boss <boss@x.test>;archive@x.test;Übersicht.txt";
    RecordMerger merger(merge(true));
    const MergedMessage m = merger.Merge(line);
    RecordExtras extras(everyOption(), dir.path().toStdString(), fields, ";");
    // Comes before build, which adds the common files to each message.
    ASSERT_TRUE(extras.loadCommonAttachments().ok());
    const Result<MessageExtras> built = extras.build(m, line);
    ASSERT_TRUE(built.ok()) << built.error();

    const SmtpResult sent = deliverMessage({{server.address(), "sender@example.test"}, {}},
                                           m.recipient, m.subject, m.body, *built);
    ASSERT_TRUE(sent.ok()) << sent.reason << sent.reply;
    const auto messages = server.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    const SmtpCaptureServer::Message& got = messages[0];

    // Cc and Bcc get the message; only Cc is named in it.
    EXPECT_EQ(got.recipients,
              (std::vector<std::string>{"ann@x.test", "boss@x.test", "archive@x.test"}));
    const std::string header = got.data.substr(0, got.data.find("\r\n\r\n"));
    EXPECT_NE(header.find("\r\nCc: boss@x.test\r\n"), std::string::npos) << header;
    EXPECT_NE(header.find("\r\nReply-To: office@example.test\r\n"), std::string::npos) << header;
    // Searches the whole message and not just the header: a Bcc address may appear only among the
    // recipients of the delivery.
    EXPECT_EQ(got.data.find("archive@x.test"), std::string::npos);

    // What a strict server checks: 7-bit only, CR LF only, no line over 998 bytes.
    for (const char c : got.data)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    const QJsonObject s = Summary(got.data);
    EXPECT_EQ(s["bare_lf"].toInt(), 0);
    EXPECT_EQ(s["bare_cr"].toInt(), 0);
    EXPECT_LE(s["longest_line"].toInt(), 998);
    EXPECT_TRUE(s["defects"].toArray().isEmpty());

    const QJsonArray parts = s["parts"].toArray();
    // The parts are listed with each container before its content: mixed, alternative, text, HTML,
    // then the two attachments. The indexes below rely on this order.
    ASSERT_EQ(parts.size(), 6) << QJsonDocument(s).toJson().toStdString();
    EXPECT_EQ(parts[0]["type"].toString(), "multipart/mixed");
    EXPECT_EQ(parts[1]["type"].toString(), "multipart/alternative");
    // The text part is the merged text a plain mailing sends; the HTML part its rendering, the
    // record's "<b>" shown as text.
    std::string text = m.body;
    // The summary gives the text with bare line feeds, so the CR of each CR LF is taken out before
    // the comparison.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
    EXPECT_EQ(parts[2]["text"].toString().toStdString(), text);
    const QString html = parts[3]["text"].toString();
    EXPECT_NE(html.indexOf("<h1>Hello Ann &lt;b&gt;</h1>"), -1) << html.toStdString();
    EXPECT_NE(html.indexOf("<strong>price list</strong>"), -1) << html.toStdString();
    EXPECT_EQ(parts[4]["filename"].toString(), "price list.pdf");
    EXPECT_EQ(Decoded(parts[4]), pdf);
    EXPECT_EQ(parts[5]["filename"].toString(), QString::fromUtf8("Übersicht.txt"));
    EXPECT_EQ(Decoded(parts[5]), "Zeile 1\r\nZeile 2\r\n");
}

TEST_F(RichMessageTest, AMailingWithoutOptionsAddsNothingToItsMessages) {
    RecordMerger merger(merge(false));
    const std::string line = "Ann;ann@x.test;boss@x.test;archive@x.test;Übersicht.txt";
    const MergedMessage m = merger.Merge(line);
    // Default options ignore the columns even though the record has values for Cc, Bcc and files.
    RecordExtras extras(MessageOptions{}, dir.path().toStdString(), fields, ";");
    EXPECT_FALSE(extras.used());
    const Result<MessageExtras> built = extras.build(m, line);
    ASSERT_TRUE(built.ok());
    EXPECT_TRUE(built->entity.empty());
    EXPECT_TRUE(built->cc.empty());
    EXPECT_TRUE(built->replyTo.empty());
    EXPECT_TRUE(built->moreRecipients.empty());
}

TEST_F(RichMessageTest, AMissingAttachmentFailsItsRecordWithTheReason) {
    MessageOptions o = everyOption();
    RecordExtras extras(o, dir.path().toStdString(), fields, ";");
    ASSERT_TRUE(extras.loadCommonAttachments().ok());
    RecordMerger merger(merge(true));
    // Cc and Bcc are empty, which is allowed; the missing file is the only thing that can fail
    // this record.
    const std::string line = "Bob;bob@x.test;;;gone.pdf";
    const Result<MessageExtras> built = extras.build(merger.Merge(line), line);
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().find("gone.pdf"), std::string::npos) << built.error();
    EXPECT_NE(built.error().find("No such file"), std::string::npos) << built.error();

    // The check before a send lists it, and a common file that is gone too.
    o.attachments.push_back("lost.doc");
    // A new object is needed, because the first one was made before lost.doc was added to the
    // options.
    RecordExtras check(o, dir.path().toStdString(), fields, ";");
    const std::vector<std::string> common = check.missingCommonAttachments();
    ASSERT_EQ(common.size(), 1u);
    EXPECT_NE(common[0].find("lost.doc"), std::string::npos);
    // Of the two records only Bob's is listed, as the file named by Ann's exists in the folder.
    const std::vector<std::string> own =
        check.missingRecordAttachments({line, "Ann;a@x.test;;;Übersicht.txt"});
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NE(own[0].find("gone.pdf"), std::string::npos);
    EXPECT_FALSE(check.loadCommonAttachments().ok());
}

} // namespace

/*
 * Builds MIME entities with buildMimeEntity and has an independent reader, a Python script run as
 * a child process, take them apart again. Its JSON summary is compared with the content that went
 * in, so the tests check what a mail reader sees and look at the raw text just for a few headers.
 * The remaining tests cover the input side: reading attachment files and splitting lists of files
 * and addresses.
 */
#include "core/mime/mime_entity.h"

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

// A whole message around the entity, as Python's email parser reads it.
QJsonObject Summary(const std::string& entity) {
    // No empty line follows these headers: the entity begins with header lines of its own, which
    // continue the block.
    const std::string message = "From: a@x.org\r\nTo: b@y.org\r\nSubject: s\r\n"
                                "MIME-Version: 1.0\r\n" +
                                entity;
    QProcess python;
    python.start("/usr/bin/python3", {MIME_SUMMARY_SCRIPT});
    python.write(QByteArray::fromStdString(message));
    // Gives the script its end of input; a script reading to the end would otherwise keep
    // waitForFinished busy for its full 30000 ms.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Output that is not a JSON object becomes an empty one, whose counts read as 0 and lists as
    // empty. The callers' checks on the number of parts catch that case.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Since 7 and 256 share no factor, each run of 256 steps meets every byte value once, NUL, CR and
// LF included: i = 36 gives 252 and i = 37 gives 259 - 256 = 3.
std::string Binary() {
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    return bytes;
}

TEST(MimeEntity, TextAloneIsOneTextPart) {
    const std::string entity = buildMimeEntity({"Hello\r\nWorld\r\n", "", {}});
    EXPECT_NE(entity.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos)
        << entity;
    EXPECT_NE(entity.find("Content-Transfer-Encoding: 7bit\r\n"), std::string::npos) << entity;
    const QJsonObject s = Summary(entity);
    ASSERT_EQ(s["parts"].toArray().size(), 1);
    // The summary gives text parts with plain LF line ends, whatever the message carried.
    EXPECT_EQ(s["parts"][0]["text"].toString(), "Hello\nWorld\n");
}

TEST(MimeEntity, EveryPartReadsBackAsItWasGiven) {
    MessageContent content;
    // The run of 1500 letters is longer than the 998 characters a mail line may have, so the text
    // cannot go out unencoded.
    content.text = "Grüße, Jürgen\r\n" + std::string(1500, 'x') + "\r\nend\r\n";
    // The HTML comes with bare LF line ends, which must not reach the message as such; bare_lf
    // below counts them.
    content.html = "<!DOCTYPE html>\n<html><body><p>Grüße</p></body></html>\n";
    content.attachments = {{"Übersicht 2026.pdf", "application/pdf", Binary()},
                           {"notes.txt", "text/plain", "plain\r\nnotes\r\n"}};
    const std::string entity = buildMimeEntity(content);
    const QJsonObject s = Summary(entity);
    EXPECT_TRUE(s["defects"].toArray().isEmpty()) << entity.substr(0, 2000);
    EXPECT_LE(s["longest_line"].toInt(), 998);
    EXPECT_EQ(s["bare_lf"].toInt(), 0);
    EXPECT_EQ(s["bare_cr"].toInt(), 0);

    const QJsonArray parts = s["parts"].toArray();
    // Two containers and four leaves, each container listed before its contents: mixed,
    // alternative, text, HTML, then both attachments.
    ASSERT_EQ(parts.size(), 6) << QJsonDocument(s).toJson().toStdString();
    EXPECT_EQ(parts[0]["type"].toString(), "multipart/mixed");
    EXPECT_EQ(parts[1]["type"].toString(), "multipart/alternative");
    EXPECT_EQ(parts[2]["type"].toString(), "text/plain");
    EXPECT_EQ(parts[2]["text"].toString().toStdString(),
              "Grüße, Jürgen\n" + std::string(1500, 'x') + "\nend\n");
    EXPECT_EQ(parts[3]["type"].toString(), "text/html");
    EXPECT_NE(parts[3]["text"].toString().indexOf("<p>Grüße</p>"), -1);
    EXPECT_EQ(parts[4]["filename"].toString(), QString::fromUtf8("Übersicht 2026.pdf"));
    // Attachment bytes travel through the JSON as base64, because a JSON string cannot hold
    // arbitrary bytes. They must match exactly, CRLF included.
    EXPECT_EQ(QByteArray::fromBase64(parts[4]["base64"].toString().toLatin1()).toStdString(),
              Binary());
    EXPECT_EQ(parts[5]["filename"].toString(), "notes.txt");
    EXPECT_EQ(QByteArray::fromBase64(parts[5]["base64"].toString().toLatin1()).toStdString(),
              "plain\r\nnotes\r\n");
    // The non-ASCII file name goes as RFC 2231 parameters, never as raw 8-bit bytes.
    EXPECT_NE(entity.find("filename*"), std::string::npos);
    for (const char c : entity.substr(0, entity.find("\r\n\r\n")))
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(MimeEntity, AttachmentsAreReadFromTheMailingsFolder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    QFile file(dir.filePath("sub/list.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a;b\n");
    file.close();
    const std::string folder = dir.path().toStdString();

    const Result<Attachment> relative = loadAttachment("sub/list.csv", folder);
    ASSERT_TRUE(relative.ok()) << relative.error();
    EXPECT_EQ(relative->fileName, "list.csv");
    EXPECT_EQ(relative->bytes, "a;b\n");
    // An absolute path is taken as it is; joined to "/nowhere" it could not be opened.
    EXPECT_TRUE(loadAttachment(dir.filePath("sub/list.csv").toStdString(), "/nowhere").ok());

    const Result<Attachment> missing = loadAttachment("gone.pdf", folder);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("gone.pdf"), std::string::npos) << missing.error();
    EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
}

TEST(MimeEntity, FileListsAndAddressLists) {
    // Both separators cut, blanks and tabs around a name go, and the empty piece between the two
    // commas is dropped. The blank inside "b c.txt" stays.
    EXPECT_EQ(splitFileList(" a.pdf; b c.txt ,,\tc.doc "),
              (std::vector<std::string>{"a.pdf", "b c.txt", "c.doc"}));
    EXPECT_TRUE(splitFileList(" ; ").empty());
    // The comma inside the quoted name does not separate addresses, and the display names are left
    // out of the result.
    EXPECT_EQ(parseAddressList("Ann Example <ann@x.org>, bob@y.org; \"Cy, C\" <cy@z.org>"),
              (std::vector<std::string>{"ann@x.org", "bob@y.org", "cy@z.org"}));
    EXPECT_TRUE(parseAddressList("").empty());
}

} // namespace

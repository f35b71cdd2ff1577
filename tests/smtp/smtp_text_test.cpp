// The message header, the text that DATA carries, and the Date line with its zone.
#include "core/smtp/mime_text.h"
#include "core/smtp/smtp_client.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone {
public:
    // Changing the environment is not enough: tzset makes the C library read TZ again, so local
    // time calls follow the new zone from here on. TZ belongs to the whole process, so one such
    // object should be alive at a time, unless they are nested and end in reverse order.
    explicit ScopedTimeZone(const char* tz) {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid once setenv has changed the variable.
        if (const char* old = std::getenv("TZ"))
            m_previous = old, m_had = true;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Runs at the end of the enclosing scope, also when a failed ASSERT returns early, so the zone
    // does not leak into later tests.
    ~ScopedTimeZone() {
        if (m_had)
            ::setenv("TZ", m_previous.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_previous;
    // Tells a TZ that was unset from one that was set but empty; the first has to be removed
    // again, since an empty TZ does not mean the same as none.
    bool m_had = false;
};

// Splits at CR LF only, so a stray CR or LF stays visible inside its line. "a\r\n\r\n" gives "a"
// and "", while "a\r\nb" gives "a" and "b<unterminated>", which makes a missing final line end
// fail a comparison. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out.push_back(text.substr(start, at - start));
    if (start < text.size())
        out.push_back(text.substr(start) + "<unterminated>");
    return out;
}

// The MIME lines after X-Mailer for a 7bit body, the Message-ID replaced by "<id>".
const std::vector<std::string> kMimeLines = {"Message-ID: <id>", "MIME-Version: 1.0",
                                             "Content-Type: text/plain; charset=UTF-8",
                                             "Content-Transfer-Encoding: 7bit"};

// The header lines as they go out, the Date line left out and the Message-ID, once its form has
// been checked, replaced by "<id>".
std::vector<std::string> SentHeaderLines(const std::string& sender, const std::string& recipients,
                                         const std::string& subject) {
    // With an empty body the transfer text is the header alone, with its soft line breaks removed
    // and its line ends mended as they would be for sending.
    auto lines = Lines(messageTransferText(BuildHeader(sender, recipients, subject), ""));
    // The Date line comes first and changes with the clock, so it cannot be compared with a fixed
    // text. The check keeps erase from being called on an empty list.
    if (!lines.empty())
        lines.erase(lines.begin());
    const std::regex id("Message-ID: <[0-9A-F]{32}\\.\\d+@[A-Za-z0-9.-]+>");
    for (auto& line : lines)
        if (line.rfind("Message-ID: ", 0) == 0) {
            // A wrong form is reported here and the line is replaced all the same, so the caller's
            // comparison then shows only the other differences.
            EXPECT_TRUE(std::regex_match(line, id)) << line;
            line = "Message-ID: <id>";
        }
    return lines;
}

// The expected lines with the MIME lines put in before the header's empty line.
std::vector<std::string> WithMimeLines(std::vector<std::string> lines) {
    // The last element has to be the empty string that stands for the header's empty line, so
    // end() - 1 puts the MIME lines just before it. An empty list would make that iterator
    // invalid.
    lines.insert(lines.end() - 1, kMimeLines.begin(), kMimeLines.end());
    return lines;
}

TEST(MailHeader, LinesInOrder) {
    // Checked as BuildHeader returns it, without messageTransferText, so the CR LF line ends must
    // already be right here.
    const std::string header = BuildHeader("me@x.test", "a@x.test, b@x.test", "Hi there");
    const std::regex date("Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d\\d "
                          "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
                          "\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r\n");
    // The + 2 keeps the CR LF with the Date line, as the pattern expects. If there were none, npos
    // + 2 would wrap round to 1, and the single character cut off would fail the match.
    const auto firstEnd = header.find("\r\n") + 2;
    EXPECT_TRUE(std::regex_match(header.substr(0, firstEnd), date)) << header;
    // regex_match has to cover the whole remainder, so an extra, missing or reordered line fails.
    // The Message-ID ends in x.test, the domain of the sender.
    const std::regex rest("From: me@x\\.test\r\n"
                          "Sender: me@x\\.test\r\n"
                          "Subject: Hi there\r\n"
                          "To: a@x\\.test, b@x\\.test\r\n"
                          "X-Mailer: <Brevolin, version 1\\.0>\r\n"
                          "Message-ID: <[0-9A-F]{32}\\.\\d+@x\\.test>\r\n"
                          "MIME-Version: 1\\.0\r\n"
                          "Content-Type: text/plain; charset=UTF-8\r\n"
                          "Content-Transfer-Encoding: 7bit\r\n"
                          "\r\n");
    EXPECT_TRUE(std::regex_match(header.substr(firstEnd), rest)) << header;
}

TEST(MailHeader, SubjectAndLineBreaksInValues) {
    struct Case {
        const char* name;
        std::string recipients;
        std::string subject;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty subject: no Subject line",
         "a@x.test",
         "",
         {"From: me@x.test", "Sender: me@x.test", "To: a@x.test",
          "X-Mailer: <Brevolin, version 1.0>", ""}},
        {"soft line break in the subject is removed",
         "a@x.test",
         "Hello\r\r\n world",
         {"From: me@x.test", "Sender: me@x.test", "Subject: Hello world", "To: a@x.test",
          "X-Mailer: <Brevolin, version 1.0>", ""}},
        {"a trailing CR keeps its line apart",
         "a@x.test\r",
         "Hello\r",
         {"From: me@x.test", "Sender: me@x.test", "Subject: Hello", "To: a@x.test",
          "X-Mailer: <Brevolin, version 1.0>", ""}},
        {"line breaks inside a value fold into continuation lines, never a header of their own",
         "a@x.test\r\nBcc: b@x.test",
         "long subject wrapped\nat its width\r\n\r\nBcc: c@x.test\n",
         {"From: me@x.test", "Sender: me@x.test", "Subject: long subject wrapped", " at its width",
          " Bcc: c@x.test", "To: a@x.test", " Bcc: b@x.test", "X-Mailer: <Brevolin, version 1.0>",
          ""}},
        {"a soft line break run into another break folds like any break",
         "a@x.test\r\r\nBcc: b@x.test",
         "one\r\r\n\ntwo\r\r\nBcc: c@x.test",
         {"From: me@x.test", "Sender: me@x.test", "Subject: one", " twoBcc: c@x.test",
          "To: a@x.testBcc: b@x.test", "X-Mailer: <Brevolin, version 1.0>", ""}},
        {"unsplit recipients",
         "a@x.test,,b@x.test",
         "s",
         {"From: me@x.test", "Sender: me@x.test", "Subject: s", "To: a@x.test,,b@x.test",
          "X-Mailer: <Brevolin, version 1.0>", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected lists end with "", which Lines produces from the second CR LF of the header
        // end and which WithMimeLines needs as its insertion point.
        EXPECT_EQ(SentHeaderLines("me@x.test", c.recipients, c.subject), WithMimeLines(c.lines));
    }
}

TEST(MessageTransfer, LineEndsAreMendedBeforeTheHeaderEndAndAfter) {
    struct Case {
        const char* name;
        std::string header;
        std::string body;
        std::string text;
    };
    // CR CR LF is dropped only before the header end, and that end is found in header and body
    // taken together: "A: 1\r\n" followed by "\r\nx\r\r\n" has it across the join, so the later CR
    // CR LF stays a line end. A run of CRs counts as one line end, so "x\r\r\r\ry" gives two lines
    // with no empty ones between.
    const Case cases[] = {
        {"header soft break removed, body one kept as CR LF", "A: 1\r\r\n2\r\n\r\n", "x\r\r\ny",
         "A: 12\r\n\r\nx\r\ny"},
        {"lone LF anywhere becomes CR LF", "A: 1\nB: 2\r\n\r\n", "x\ny\n",
         "A: 1\r\nB: 2\r\n\r\nx\r\ny\r\n"},
        {"CR after CR is dropped", "A: 1\r\n\r\n", "x\r\r\r\ry\r\n", "A: 1\r\n\r\nx\r\ny\r\n"},
        {"lone CR becomes CR LF", "A: 1\r\n\r\n", "x\ry\r", "A: 1\r\n\r\nx\r\ny\r\n"},
        {"CR CR LF after the header end is a body line end", "A: 1\r\n", "\r\nx\r\r\n",
         "A: 1\r\n\r\nx\r\n"},
        {"no header end: nothing counts as header", "A: 1\r\r\n", "x", "A: 1\r\nx"},
        {"dots are left for the transfer", "A: 1\r\n\r\n", ".x\n.y", "A: 1\r\n\r\n.x\r\n.y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageTransferText(c.header, c.body), c.text);
    }
}

// Line ends are looked for several bytes at a time: each kind of line end is mended wherever it
// stands in the runs of text, at every offset from the start and from the end.
TEST(MessageTransfer, LineEndsAreMendedAtEveryOffset) {
    // The two ranges give 180 combinations. Among them CR and LF fall on either side of an 8-byte
    // or 16-byte boundary, for instance with 7 or 15 bytes before, and the break also stands at
    // the very start and the very end.
    for (std::size_t before = 0; before <= 17; ++before) {
        for (std::size_t after = 0; after <= 9; ++after) {
            SCOPED_TRACE(::testing::Message() << before << " bytes before, " << after << " after");
            const std::string lead(before, 'a');
            const std::string tail(after, 'z');
            EXPECT_EQ(transferLineEnds(lead + "\r" + tail), lead + "\r\n" + tail);
            EXPECT_EQ(transferLineEnds(lead + "\n" + tail), lead + "\r\n" + tail);
            EXPECT_EQ(transferLineEnds(lead + "\r\n" + tail), lead + "\r\n" + tail);
            EXPECT_EQ(transferLineEnds(lead + "\r\r\n" + tail), lead + "\r\n" + tail);
            // Before softBreaksEnd, CR CR LF is a soft line break and goes.
            EXPECT_EQ(transferLineEnds(lead + "\r\r\n" + tail, std::string::npos), lead + tail);
            // Bytes with the top bit set are negative where char is signed; they must pass through
            // unchanged and not be taken for a CR or LF.
            EXPECT_EQ(transferLineEnds(lead + "\x80\xff" + tail), lead + "\x80\xff" + tail);
        }
    }
}

TEST(MailDate, ZoneText) {
    // Hours and minutes come from the absolute value and the sign from the whole offset: -210 is 3
    // hours 30, so "-0330". The -5 row guards the sign when the hours are zero, as -5 / 60 is 0
    // and has no sign of its own.
    const std::pair<int, const char*> cases[] = {
        {60, "+0100"},   {330, "+0530"},  {-210, "-0330"}, {0, "+0000"},
        {-150, "-0230"}, {-720, "-1200"}, {840, "+1400"},  {-5, "-0005"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(formatZone(minutes), text) << minutes;
}

TEST(MailDate, LocalTimeAndZone) {
    // A POSIX TZ string counts hours west of UTC as positive, while offset counts minutes east, so
    // "IST-5:30" goes with 330. The same Newfoundland rule gives -150 for the July time and -210
    // for the January one, which shows that the offset belongs to the moment passed in and not to
    // the zone alone.
    struct Case {
        const char* tz;
        std::time_t when;
        int offset;
        const char* line;
    };
    // 1997-01-05 09:04:02 UTC was a Sunday; 2024-07-01 12:00:00 UTC a Monday.
    const Case cases[] = {
        {"UTC0", 852455042, 0, "Date: Sun, 05 Jan 1997 09:04:02 +0000\r\n"},
        // Newfoundland: standard time 3:30 west, daylight time one hour less.
        {"NST3:30NDT,M3.2.0,M11.1.0", 1719835200, -150,
         "Date: Mon, 01 Jul 2024 09:30:00 -0230\r\n"},
        {"NST3:30NDT,M3.2.0,M11.1.0", 852455042, -210, "Date: Sun, 05 Jan 1997 05:34:02 -0330\r\n"},
        {"IST-5:30", 852455042, 330, "Date: Sun, 05 Jan 1997 14:34:02 +0530\r\n"},
        {"CET-1", 852455042, 60, "Date: Sun, 05 Jan 1997 10:04:02 +0100\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        // Declared inside the loop, so the previous zone is back before the next row sets its own.
        ScopedTimeZone zone(c.tz);
        EXPECT_EQ(localZoneOffsetMinutes(c.when), c.offset);
        EXPECT_EQ(dateHeaderLine(c.when), c.line);
    }
}

TEST(MailDate, HeaderUsesTheCurrentZone) {
    ScopedTimeZone zone("NST3:30NDT,M3.2.0,M11.1.0");
    const std::string header = BuildHeader("me@x.test", "a@x.test", "s");
    const std::string first = header.substr(0, header.find("\r\n"));
    // BuildHeader takes no time argument and uses the present moment, so whether daylight time
    // applies depends on the day the test runs.
    const bool daylight = localZoneOffsetMinutes(std::time(nullptr)) == -150;
    // The zone is the last five characters of the Date line, a sign and four digits; first was cut
    // before its CR LF.
    EXPECT_EQ(first.substr(first.size() - 5), daylight ? "-0230" : "-0330");
}

TEST(MimeText, TransferEncodingFitsTheBody) {
    struct Case {
        const char* name;
        std::string body;
        bool eightBitMime;
        TransferEncoding encoding;
    };
    // ASCII is settled first, so an offer of 8bit changes nothing for it; only other bytes make
    // eightBitMime matter. The literals are split before the "e" because a hex escape takes in
    // every hex digit that follows, and "\x9Fe" would be read as one escape.
    const Case cases[] = {
        {"ASCII goes as 7bit", "plain text\r\n", false, TransferEncoding::SevenBit},
        {"ASCII stays 7bit where 8bit is offered", "plain\r\n", true, TransferEncoding::SevenBit},
        {"UTF-8 as 8bit where offered",
         "Gr\xC3\xBC\xC3\x9F"
         "e\r\n",
         true, TransferEncoding::EightBit},
        {"UTF-8 quoted-printable otherwise",
         "Gr\xC3\xBC\xC3\x9F"
         "e\r\n",
         false, TransferEncoding::QuotedPrintable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseTransferEncoding(c.body, c.eightBitMime), c.encoding);
    }
}

TEST(MimeText, QuotedPrintableBody) {
    struct Case {
        const char* name;
        std::string body;
        std::string encoded;
    };
    // 80 characters do not fit a line of 76: the first line holds 75 and the "=" of the soft
    // break, and the remaining 5 go on the next with the encoded bytes.
    const std::string longLine(80, 'a');
    // A blank is encoded only where it ends a line, as "=20" or "=09"; those inside "e = 1" stay.
    // Line ends are settled before encoding, so no "=0D" or "=0A" appears in the results.
    const Case cases[] = {
        {"non-ASCII bytes and the equals sign",
         "Gr\xC3\xBC\xC3\x9F"
         "e = 1\r\n",
         "Gr=C3=BC=C3=9Fe =3D 1\r\n"},
        {"blank at a line end", "end \r\ntab\t\r\n\xC3\xA9", "end=20\r\ntab=09\r\n=C3=A9"},
        {"line ends made CR LF first", "a\nb\r\r\nc\xC3\xA9\n", "a\r\nb\r\nc=C3=A9\r\n"},
        {"long lines get soft breaks", longLine + "\xC3\xA9\r\n",
         std::string(75, 'a') + "=\r\n" + std::string(5, 'a') + "=C3=A9\r\n"},
        // The same line-end rule as a 7bit body: a lone CR is a line end, never a byte of the text.
        {"a lone CR is a line end", "a\rb\xC3\xA9\r\rc", "a\r\nb=C3=A9\r\nc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string encoded = encodeBody(c.body, TransferEncoding::QuotedPrintable);
        EXPECT_EQ(encoded, c.encoded);
        // The limit counts the "=" of a soft break but not the CR LF, which Lines takes off. The
        // mark that Lines adds to an unterminated last line counts too, but those lines are short
        // here.
        for (const std::string& line : Lines(encoded))
            EXPECT_LE(line.size(), 76u) << line;
    }
    // For 8bit the body comes back untouched, its lone LF included; mending line ends is left to
    // messageTransferText.
    EXPECT_EQ(encodeBody("Gr\xC3\xBC\xC3\x9F"
                         "e\n",
                         TransferEncoding::EightBit),
              "Gr\xC3\xBC\xC3\x9F"
              "e\n");
}

// The text of a Subject value made of encoded words, decoded again.
std::string DecodeWords(const std::string& value) {
    // Only the base64 inside the words is collected. The field name, folds and spaces between
    // words are skipped, so a space that belongs to the subject must be inside a word to show up
    // in the result.
    std::string text;
    const std::regex word("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=");
    for (auto it = std::sregex_iterator(value.begin(), value.end(), word);
         it != std::sregex_iterator(); ++it)
        text += QByteArray::fromBase64(QByteArray::fromStdString((*it)[1].str())).toStdString();
    return text;
}

TEST(MimeText, NonAsciiSubjectGoesAsFoldedEncodedWords) {
    struct Case {
        const char* name;
        std::string subject;
        std::string reads; // what a reader sees
    };
    // Each round adds 2 + 3 + 4 + 1 = 10 bytes, 400 in all, so the subject needs many words and
    // the places where they split fall among characters of different lengths.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x93\xA7 "; // a with umlaut, euro sign, envelope
    const Case cases[] = {
        {"short", "Gr\xC3\xBC\xC3\x9F Gott", "Gr\xC3\xBC\xC3\x9F Gott"},
        {"long, with characters of two to four bytes", longText, longText},
        {"line breaks fold as in any value", "Hallo\nW\xC3\xB6rld\r\r\n!", "Hallo W\xC3\xB6rld!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string header =
            messageTransferText(BuildHeader("me@x.test", "a@x.test", c.subject), "");
        // The + 2 steps over the CR LF that ends the line before, so the slice starts at "Subject:
        // ".
        const auto start = header.find("\r\nSubject: ") + 2;
        const auto end = header.find("\r\nTo: ");
        // The To line follows the Subject directly. Taking in the 2 bytes of CR LF before it keeps
        // Lines from marking the last Subject line as unterminated.
        const std::string lines = header.substr(start, end + 2 - start);
        std::string value;
        for (const std::string& line : Lines(lines)) {
            EXPECT_LE(line.size(), 78u) << line;
            EXPECT_TRUE(isAscii(line)) << line;
            // The lines are joined without their CR LF, and the space that starts a continuation
            // line stays; DecodeWords passes over it.
            value += line;
        }
        EXPECT_EQ(DecodeWords(value), c.reads);
    }
    // A plain ASCII subject stays as it is, however long.
    const std::string ascii(300, 's');
    // The CR LF on both sides shows that all 300 characters stand on one line, neither folded nor
    // encoded.
    EXPECT_NE(BuildHeader("me@x.test", "a@x.test", ascii).find("\r\nSubject: " + ascii + "\r\n"),
              std::string::npos);
}

TEST(MimeText, MessageIdIsUniqueAndCarriesTheSendersDomain) {
    // The domain is what follows the "@", without the ">" of an address in angle brackets, which
    // would otherwise appear twice. A sender with no "@", or with nothing after it, gets
    // localhost.
    const std::pair<const char*, const char*> cases[] = {
        {"ann@example.test", "@example.test>"},
        {"Ann <ann@mail.example.test>", "@mail.example.test>"},
        {"no-domain", "@localhost>"},
        {"odd@", "@localhost>"},
    };
    for (const auto& [sender, ending] : cases) {
        const std::string id = makeMessageId(sender);
        // Only the tail is compared, since the part before the "@" differs from call to call.
        EXPECT_EQ(id.substr(id.size() - std::string(ending).size()), ending) << sender;
    }
    // The same sender twice in a row must still give two ids, so they cannot depend on the address
    // alone.
    EXPECT_NE(makeMessageId("a@x.test"), makeMessageId("a@x.test"));
}

} // namespace

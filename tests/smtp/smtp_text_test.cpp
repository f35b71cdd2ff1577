// The message header, the text that DATA carries, and the Date line with its zone.
#include "smtp/smtp_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ"))
            m_previous = old, m_had = true;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (m_had)
            ::setenv("TZ", m_previous.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_previous;
    bool m_had = false;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out.push_back(text.substr(start, at - start));
    if (start < text.size())
        out.push_back(text.substr(start) + "<unterminated>");
    return out;
}

// The header lines as they go out, the Date line left out.
std::vector<std::string> SentHeaderLines(const std::string& sender, const std::string& recipients,
                                         const std::string& subject) {
    auto lines = Lines(MessageTransferText(BuildHeader(sender, recipients, subject), ""));
    if (!lines.empty())
        lines.erase(lines.begin());
    return lines;
}

TEST(MailHeader, LinesInOrder) {
    const std::string header = BuildHeader("me@x.test", "a@x.test, b@x.test", "Hi there");
    const std::regex date("Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d\\d "
                          "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
                          "\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r\n");
    const auto firstEnd = header.find("\r\n") + 2;
    EXPECT_TRUE(std::regex_match(header.substr(0, firstEnd), date)) << header;
    EXPECT_EQ(header.substr(firstEnd), "From: me@x.test\r\n"
                                       "Sender: me@x.test\r\n"
                                       "Subject: Hi there\r\n"
                                       "To: a@x.test, b@x.test\r\n"
                                       "X-Mailer: <Brevolin, version 1.0>\r\n"
                                       "\r\n");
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
        EXPECT_EQ(SentHeaderLines("me@x.test", c.recipients, c.subject), c.lines);
    }
}

TEST(MessageTransfer, LineEndsAreMendedBeforeTheHeaderEndAndAfter) {
    struct Case {
        const char* name;
        std::string header;
        std::string body;
        std::string text;
    };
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
        EXPECT_EQ(MessageTransferText(c.header, c.body), c.text);
    }
}

TEST(MailDate, ZoneText) {
    const std::pair<int, const char*> cases[] = {
        {60, "+0100"},   {330, "+0530"},  {-210, "-0330"}, {0, "+0000"},
        {-150, "-0230"}, {-720, "-1200"}, {840, "+1400"},  {-5, "-0005"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(FormatZone(minutes), text) << minutes;
}

TEST(MailDate, LocalTimeAndZone) {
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
        ScopedTimeZone zone(c.tz);
        EXPECT_EQ(LocalZoneOffsetMinutes(c.when), c.offset);
        EXPECT_EQ(DateHeaderLine(c.when), c.line);
    }
}

TEST(MailDate, HeaderUsesTheCurrentZone) {
    ScopedTimeZone zone("NST3:30NDT,M3.2.0,M11.1.0");
    const std::string header = BuildHeader("me@x.test", "a@x.test", "s");
    const std::string first = header.substr(0, header.find("\r\n"));
    const bool daylight = LocalZoneOffsetMinutes(std::time(nullptr)) == -150;
    EXPECT_EQ(first.substr(first.size() - 5), daylight ? "-0230" : "-0330");
}

} // namespace

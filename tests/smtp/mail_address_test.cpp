// The sender setting and the recipients as addresses: what is refused, and what goes where.
#include "core/smtp/mail_address.h"

#include <gtest/gtest.h>

// Each row pairs a text with the exact reason checkMailAddress must give. Some rows break several
// rules and so fix which one is named: the text with the RCPT line also holds brackets, blanks and
// a second '@', yet the line break is reported. A tab counts as a blank, not as a control
// character.
TEST(MailAddress, OnlyAnAddressIsTakenAndTheReasonNamesTheFault) {
    struct Case {
        // A std::string, because one row carries a NUL byte: built with the explicit length 16 it
        // keeps the 8 bytes behind the NUL, which a plain char pointer would lose.
        std::string text;
        const char* reason; // empty: accepted
    };
    const Case cases[] = {
        {"ann@example.org", ""},
        {"first.last+tag@sub.example.org", ""},
        {"zoë@bücher.example", ""},
        {"", "it is empty"},
        {"ann@example.org>\r\nRCPT TO:<victim@evil.test>\r\nDATA", "it holds a line break"},
        {"ann@example.org\n", "it holds a line break"},
        {std::string("ann@exa\0mple.org", 16), "it holds a NUL byte"},
        {"ann@exam\x1bple.org", "it holds a control character"},
        {"ann@exam\x7fple.org", "it holds a control character"},
        {"ann @example.org", "it holds a blank"},
        {"ann@example.org\t", "it holds a blank"},
        {"ann@example.org>", "it holds '<' or '>'"},
        {"<ann@example.org", "it holds '<' or '>'"},
        {"ann.example.org", "it has no '@'"},
        {"ann@x@example.org", "it has more than one '@'"},
        {"@example.org", "it has nothing before or after its '@'"},
        {"ann@", "it has nothing before or after its '@'"},
        {"ann@exampl\xe9.org", "it is neither ASCII nor UTF-8 text"},
    };
    for (const Case& c : cases) {
        const Status checked = checkMailAddress(c.text);
        EXPECT_EQ(checked.ok(), std::string(c.reason).empty()) << c.text;
        // Runs for accepted rows too, where error() has to be the empty string.
        EXPECT_EQ(checked.error(), c.reason) << c.text;
    }
}

// Takes a sender setting apart and builds the From: value from the parts. Blanks around the name
// and after the bracket are dropped, and a quoted name loses its quotes and backslashes. They come
// back only where needed: Team Example goes out bare, a name with a comma or a quote is quoted
// again, and a non-ASCII name becomes an encoded word.
TEST(MailAddress, TheSenderMayCarryADisplayName) {
    struct Case {
        std::string text;
        // nullptr marks a refused row; an empty string is a valid result, the name of a bare
        // address.
        const char* name;
        const char* address;
        const char* from; // the From: value; empty when the setting is refused
    };
    const Case cases[] = {
        {"team@example.org", "", "team@example.org", "team@example.org"},
        {"Team Example <team@example.org>", "Team Example", "team@example.org",
         "Team Example <team@example.org>"},
        {"  Team Example   <team@example.org>  ", "Team Example", "team@example.org",
         "Team Example <team@example.org>"},
        {"<team@example.org>", "", "team@example.org", "team@example.org"},
        {"\"Example, Team\" <team@example.org>", "Example, Team", "team@example.org",
         "\"Example, Team\" <team@example.org>"},
        {"Dr. A \"Ace\" Smith <a@example.org>", "Dr. A \"Ace\" Smith", "a@example.org",
         "\"Dr. A \\\"Ace\\\" Smith\" <a@example.org>"},
        {"\"quoted \\\"inner\\\"\" <a@example.org>", "quoted \"inner\"", "a@example.org",
         "\"quoted \\\"inner\\\"\" <a@example.org>"},
        {"Zoë Ångström <zoe@example.org>", "Zoë Ångström", "zoe@example.org",
         "=?UTF-8?B?Wm/DqyDDhW5nc3Ryw7Zt?= <zoe@example.org>"},
        // Refused: a line break in the name or the address, brackets that do not close the text.
        {"Team\r\nBcc: victim@evil.test <team@example.org>", nullptr, nullptr, ""},
        {"Team <team@example.org>\r\n", nullptr, nullptr, ""},
        {"Team <team@example.org> trailing", nullptr, nullptr, ""},
        {"Team <te am@example.org>", nullptr, nullptr, ""},
        {"Te<am <team@example.org>", nullptr, nullptr, ""},
        {"\"unclosed \" quote\" <a@example.org>", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        const Result<SenderAddress> sender = parseSender(c.text);
        // The expected name and address are null in refused rows, so these rows must not reach the
        // comparisons below.
        if (c.name == nullptr) {
            EXPECT_FALSE(sender.ok()) << c.text;
            EXPECT_FALSE(sender.error().empty()) << c.text;
            continue;
        }
        ASSERT_TRUE(sender.ok()) << c.text << ": " << sender.error();
        EXPECT_EQ(sender->name, c.name) << c.text;
        EXPECT_EQ(sender->address, c.address) << c.text;
        EXPECT_EQ(fromHeaderValue(*sender), c.from) << c.text;
    }
    EXPECT_EQ(parseSender("Team\r\nBcc: x@y <team@example.org>").error(), "it holds a line break");
    EXPECT_EQ(parseSender("Te\x1bm <team@example.org>").error(),
              "the name before it holds a line break, a control character, '<' or '>'");
    // Blanks after the closing bracket are trimmed, a line break there is not.
    EXPECT_EQ(parseSender("Team <team@example.org>\r\n").error(), "it holds a line break");
}

#include "core/template/line_wrap.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

std::string letters(std::size_t n, char c = 'a') {
    return std::string(n, c);
}

struct WrapCase {
    const char* what;
    std::string text;
    int width;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const WrapCase& c) {
    return os << c.what;
}

class WrapLinesTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapLinesTest, WrapsByteForByte) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(WrapLines(c.text, c.width), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrapLinesTest,
    ::testing::Values(
        WrapCase{"empty", "", 60, ""},
        WrapCase{"W bytes and CR LF stay whole", letters(60) + "\r\n", 60, letters(60) + "\r\n"},
        WrapCase{"W+1 bytes and CR LF are cut", letters(61) + "\r\n", 60,
                 letters(60) + "\n" + "a\r\n\n"},
        WrapCase{"70 letters", letters(70) + "\r\n", 60,
                 letters(60) + "\n" + letters(10) + "\r\n\n"},
        WrapCase{"80 letters, a blank, 47 letters", letters(80) + " " + letters(47, 'b') + "\r\n",
                 60, letters(60) + "\n" + letters(20) + "\n" + letters(47, 'b') + "\r\n"},
        WrapCase{"cut at the last blank before the width", "aaaa bbbb cccc dd\r\n", 10,
                 "aaaa bbbb\ncccc dd\r\n"},
        WrapCase{"a tab breaks like a blank", "aaaa\tbbbb\tcccc\r\n", 10, "aaaa\tbbbb\ncccc\r\n"},
        WrapCase{"a blank right at the width", "abcde fgh", 5, "abcde\nfgh"},
        WrapCase{"a blank at index 0 is no break", " abcdef", 3, " ab\ncde\nf"},
        WrapCase{"short lines and lone LFs kept", "ab\r\ncd\n\r\n\nef", 4, "ab\r\ncd\n\r\n\nef"},
        WrapCase{"only the long line is cut", "short\r\n" + letters(12) + "\r\nend\r\n", 10,
                 "short\r\n" + letters(10) + "\naa\r\n\nend\r\n"},
        WrapCase{"last line of W bytes", letters(60), 60, letters(60)},
        WrapCase{"last line without blanks ends in LF", letters(70), 60,
                 letters(60) + "\n" + letters(10) + "\n"},
        WrapCase{"last line with blanks gets no line end", "aaaa bbbb cccc", 10, "aaaa bbbb\ncccc"},
        WrapCase{"subject at 1000", letters(1500), 1000,
                 letters(1000) + "\n" + letters(500) + "\n"},
        WrapCase{"subject of 1000 stays", letters(1000), 1000, letters(1000)},
        WrapCase{"width 0 counts as 1", "abc", 0, "a\nb\nc\n"},
        WrapCase{"negative width counts as 1", "a b", -5, "a\nb"},
        WrapCase{"largest width", letters(100) + "\r\n" + letters(100), INT_MAX,
                 letters(100) + "\r\n" + letters(100)},
        WrapCase{"a no-break space byte is no blank",
                 "ab\xa0"
                 "cd ef",
                 4,
                 "ab\xa0"
                 "c\nd ef"}));

TEST(WrapLines, ManyShortWordsInOneHugeLine) {
    // A line of 200000 words: every piece but the last ends where a blank was.
    std::string line;
    for (int i = 0; i < 200000; ++i)
        line += "word ";
    line += "\r\n";
    const std::string wrapped = WrapLines(line, 12);
    std::size_t start = 0;
    std::size_t pieces = 0;
    for (std::size_t lf = wrapped.find('\n'); lf != std::string::npos;
         lf = wrapped.find('\n', start)) {
        EXPECT_LE(lf - start, 12u);
        start = lf + 1;
        ++pieces;
    }
    EXPECT_EQ(pieces, 200000u / 2);
    EXPECT_EQ(wrapped.substr(wrapped.size() - 7), "word \r\n");
}

} // namespace

namespace {

// The text repeated until it holds n characters (UTF-8 sequences).
std::string chars(const std::string& unit, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += unit;
    return out;
}

bool ValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80         ? 1
                              : (b >> 5) == 6  ? 2
                              : (b >> 4) == 14 ? 3
                              : (b >> 3) == 30 ? 4
                                               : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

std::size_t CharacterCount(const std::string& s) {
    std::size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

// Width counts characters: Japanese without blanks, Russian with blanks, mixed scripts and
// four-byte characters wrap at the width, every line is valid UTF-8, and taking the inserted
// breaks out again (an LF where nothing stood, a blank where a blank gave way) gives the text back.
TEST(WrapLines, MultiByteTextWrapsByCharacters) {
    const std::string ja = "\xE6\x97\xA5";        // 日
    const std::string ru = "\xD0\xB4";            // д
    const std::string emoji = "\xF0\x9F\x98\x80"; // 😀
    struct Case {
        const char* what;
        std::string text;
        int width;
        std::vector<std::size_t> lineLengths; // characters per output line, without the LFs
    };
    const Case cases[] = {
        {"Japanese, no blanks", chars(ja, 130), 60, {60, 60, 10, 0}},
        {"Japanese, exactly the width", chars(ja, 60), 60, {60}},
        {"Russian words", chars(chars(ru, 9) + " ", 12) + chars(ru, 9), 60, {59, 59, 9}},
        {"four-byte characters", chars(emoji, 7), 3, {3, 3, 1, 0}},
        {"mixed, a blank right at the width", chars(ja, 5) + " " + chars("a", 5), 5, {5, 5}},
        // The CR counts as a character of its line.
        {"two-byte letters in a CR LF line", chars(ru, 70) + "\r\n", 60, {60, 11, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string wrapped = WrapLines(c.text, c.width);
        EXPECT_TRUE(ValidUtf8(wrapped)) << c.what;
        std::vector<std::size_t> lengths;
        std::size_t start = 0;
        for (std::size_t lf; (lf = wrapped.find('\n', start)) != std::string::npos; start = lf + 1)
            lengths.push_back(CharacterCount(wrapped.substr(start, lf - start)));
        lengths.push_back(CharacterCount(wrapped.substr(start)));
        EXPECT_EQ(lengths, c.lineLengths) << c.what;

        // Undo the wrap: every break was inserted where nothing stood, or where a blank gave way.
        if (c.text.find('\r') != std::string::npos)
            continue;
        std::string back;
        const bool hadBlanks = c.text.find(' ') != std::string::npos;
        for (char ch : wrapped) {
            if (ch == '\n')
                back += hadBlanks ? " " : "";
            else
                back += ch;
        }
        EXPECT_EQ(back, c.text) << c.what;
    }
}

// Text in ASCII, or with stray bytes that begin no UTF-8 character, wraps to the bytes it always
// did: each stray byte counts as one character.
TEST(WrapLines, AsciiAndStrayBytesWrapAsBytes) {
    EXPECT_EQ(WrapLines(letters(70) + "\r\n", 60), letters(60) + "\n" + letters(10) + "\r\n\n");
    EXPECT_EQ(WrapLines(letters(80) + " " + letters(47) + "\r\n", 60),
              letters(60) + "\n" + letters(20) + "\n" + letters(47) + "\r\n");
    EXPECT_EQ(WrapLines(std::string(7, '\xE9'), 3), "\xE9\xE9\xE9\n\xE9\xE9\xE9\n\xE9\n");
    // A lead byte without its continuation is a stray byte too.
    EXPECT_EQ(WrapLines("\xE6\x97"
                        "abcd",
                        3),
              "\xE6\x97"
              "a\nbcd\n");
}

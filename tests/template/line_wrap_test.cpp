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

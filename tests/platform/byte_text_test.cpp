// The shared rules on core text: white space, and cutting a line at a separator.
#include "core/platform/byte_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the pieces of a line by calling cutAtSeparator until nothing is left. The line comes by
// value, so shortening it leaves the caller's view alone. For "a;" the first cut yields "a" and
// empties the line, so no empty last piece follows.
std::vector<std::string> cutAll(std::string_view line, std::string_view separator) {
    std::vector<std::string> pieces;
    for (std::string_view piece; !line.empty();) {
        cutAtSeparator(line, separator, piece);
        pieces.emplace_back(piece);
    }
    return pieces;
}

TEST(ByteText, CutAtSeparatorTakesPiecesFromTheLeft) {
    struct Case {
        const char* line;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // The literal with the two-byte separator is split before "b", since b is a hex digit and
    // would be read as part of the escape.
    const Case cases[] = {
        {"a;b;c", ";", {"a", "b", "c"}},
        {"a;;b", ";", {"a", "", "b"}},
        {"a;", ";", {"a"}}, // a separator at the end adds nothing
        {";a", ";", {"", "a"}},
        {"a::b:c", "::", {"a", "b:c"}},
        {"a;b", "", {"a;b"}}, // an empty separator cuts nothing
        {"a\xC2\xA7"
         "b",
         "\xC2\xA7",
         {"a", "b"}},
        {"", ";", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutAll(c.line, c.separator), c.pieces) << c.line << " / " << c.separator;

    std::string_view rest = "x;y";
    std::string_view piece;
    EXPECT_TRUE(cutAtSeparator(rest, ";", piece));
    EXPECT_EQ(piece, "x");
    EXPECT_EQ(rest, "y");
    // False means that no separator was found, yet the piece is still valid: it holds the whole
    // rest.
    EXPECT_FALSE(cutAtSeparator(rest, ";", piece));
    EXPECT_EQ(piece, "y");
    EXPECT_TRUE(rest.empty());
}

TEST(ByteText, WhiteSpaceIsTheCLocalesSix) {
    for (char c : std::string(" \t\n\v\f\r"))
        EXPECT_TRUE(isWhiteSpaceByte(c)) << int(c);
    // 0xA0 and 0xC2 occur inside UTF-8 characters; counting them as white space would let trimming
    // cut a character apart.
    for (char c : std::string("a0_\x01\x7f\xA0\xC2"))
        EXPECT_FALSE(isWhiteSpaceByte(c)) << int(c);
}

TEST(ByteText, KeywordsCompareWithoutCaseForAsciiLettersOnly) {
    EXPECT_TRUE(equalsIgnoringCase("Headings:", "HEADINGS:"));
    EXPECT_TRUE(equalsIgnoringCase("", ""));
    EXPECT_FALSE(equalsIgnoringCase("Email", "Email:"));
    EXPECT_FALSE(equalsIgnoringCase("\xC3\xA4", "\xC3\x84")); // "ä" and "Ä" are other bytes
    // '[' is 0x5B and '{' is 0x7B, 0x20 apart just like 'A' and 'a', so ignoring that bit without
    // checking for letters would make them equal.
    EXPECT_FALSE(equalsIgnoringCase("[", "{"));               // not letters
}

} // namespace

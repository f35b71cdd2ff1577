/*
 * Pins the byte format that ArchiveWriter and ArchiveReader share: strings behind a length prefix,
 * little-endian 32-bit integers, and a wide string form that comes out as UTF-8. The prefix and
 * integer tests go through the writer and back. The wide and damaged strings are built by hand and
 * given to the reader alone.
 */
#include "core/mailing/archive.h"

#include <gtest/gtest.h>

namespace {

std::string Stored(std::string_view text) {
    std::string bytes;
    ArchiveWriter out(bytes);
    EXPECT_TRUE(out.writeString(text));
    return bytes;
}

// Up to 254 the length is one byte; up to 65533 it is ff and 16 bits; from 65534 on it is ff ff ff
// and 32 bits. 65534 cannot use the 16-bit form, since ff fe ff marks a wide string. 70000 is
// 0x11170, stored as 70 11 01 00.
TEST(Archive, StringPrefixByLength) {
    struct Case {
        size_t length;
        std::string prefix;
    };
    // The explicit sizes keep the zero bytes, at which a plain literal would end.
    const Case cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xfe"},
        {255, std::string("\xff\xff\x00", 3)},
        {65533, "\xff\xfd\xff"},
        {65534, std::string("\xff\xff\xff\xfe\xff\x00\x00", 7)},
        {65535, std::string("\xff\xff\xff\xff\xff\x00\x00", 7)},
        {70000, std::string("\xff\xff\xff\x70\x11\x01\x00", 7)},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        const std::string bytes = Stored(text);
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        ArchiveReader in(bytes);
        std::string back;
        ASSERT_TRUE(in.readString(back)) << c.length;
        EXPECT_EQ(back, text);
        // Nothing may be left over: the reader has to consume exactly the prefix and the text.
        EXPECT_EQ(in.remaining(), 0u);
    }
}

TEST(Archive, Int32IsLittleEndianAndSigned) {
    std::string bytes;
    ArchiveWriter out(bytes);
    out.writeInt32(0x01020304);
    out.writeInt32(-2);
    EXPECT_EQ(bytes, std::string("\x04\x03\x02\x01\xfe\xff\xff\xff", 8));
    ArchiveReader in(bytes);
    std::int32_t a = 0, b = 0;
    ASSERT_TRUE(in.readInt32(a) && in.readInt32(b));
    EXPECT_EQ(a, 0x01020304);
    EXPECT_EQ(b, -2);
}

// The count after the mark ff fe ff is in UTF-16 units, not characters or bytes: the surrogate
// pair is one character, counts as 2 and takes four bytes.
TEST(Archive, WideFormIsReadAsUtf8) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        // "Hé" with a one-byte character count.
        {std::string("\xff\xfe\xff\x02H\x00\xe9\x00", 8), "H\xc3\xa9"},
        // A surrogate pair, U+1F600.
        {std::string("\xff\xfe\xff\x02\x3d\xd8\x00\xde", 8), "\xf0\x9f\x98\x80"},
        // An unpaired surrogate becomes U+FFFD.
        {std::string("\xff\xfe\xff\x01\x00\xdc", 6), "\xef\xbf\xbd"},
        // Empty.
        {std::string("\xff\xfe\xff\x00", 4), ""},
    };
    for (const Case& c : cases) {
        ArchiveReader in(c.bytes);
        std::string text;
        ASSERT_TRUE(in.readString(text));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(in.remaining(), 0u);
    }
}

TEST(Archive, WideFormWithLongLengths) {
    for (size_t count : {size_t{300}, size_t{70000}}) {
        std::string bytes("\xff\xfe\xff\xff", 4);
        // 300 is 0x012c, so 2c 01 follows the ff. 70000 does not fit 16 bits, so ff ff announces
        // the four-byte count.
        if (count < 0xFFFF) {
            bytes += static_cast<char>(count & 0xFF);
            bytes += static_cast<char>(count >> 8);
        } else {
            bytes += std::string("\xff\xff", 2);
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>((count >> (8 * i)) & 0xFF);
        }
        for (size_t i = 0; i < count; ++i)
            bytes += std::string("a\x00", 2);
        ArchiveReader in(bytes);
        std::string text;
        ASSERT_TRUE(in.readString(text)) << count;
        EXPECT_EQ(text, std::string(count, 'a'));
    }
}

TEST(Archive, DamagedStringsFailWithoutReadingPastTheEnd) {
    // "\x05" and "abc" are separate literals because a, b and c are hex digits and would otherwise
    // be read as part of the escape.
    const std::string cases[] = {
        "", // nothing
        "\x05"
        "abc",                          // short text
        "\xff\x10",                     // short 16-bit length
        std::string("\xff\x00\x01", 3), // 256 bytes announced, none there
        "\xff\xff\xff\xff\xff\xff\x7f", // short 32-bit length
        "\xff\xff\xff\xff\xff\xff\xff", // 64-bit marker, nothing after it
        "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", // 2^64-1 bytes
        std::string("\xff\xfe\xff\x02H\x00\xe9", 7), // wide, odd number of bytes left
        std::string("\xff\xfe\xff\xff\xff\xff\xff\xff\xff\x7f", 10), // wide, 2^31 characters
        "\xff\xfe\xff",                                              // wide marker, no length
    };
    for (const std::string& bytes : cases) {
        ArchiveReader in(bytes);
        // A value set beforehand shows that a failed read leaves its target alone instead of
        // storing part of a text.
        std::string text = "unchanged";
        EXPECT_FALSE(in.readString(text)) << testing::PrintToString(bytes);
        EXPECT_EQ(text, "unchanged");
        EXPECT_TRUE(in.failed());
        EXPECT_FALSE(in.error().empty());
        std::int32_t v = 0;
        EXPECT_FALSE(in.readInt32(v)); // stays failed
    }
}

} // namespace

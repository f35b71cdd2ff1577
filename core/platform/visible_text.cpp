/*
 * Validates, escapes and encodes UTF-8 text. utf8CharLength alone decides what is well formed;
 * isUtf8Text and visibleText both walk a string by the lengths it returns, and a 0 ends the first
 * walk with false but makes the second escape one byte and go on. appendUtf8 works the other way,
 * from a code point to bytes, and checks nothing. No state is kept between calls.
 */
#include "core/platform/visible_text.h"

namespace {

// Writes exactly the given number of hex digits, highest first, so leading zeros stay: 0x9B with 4
// digits is shifted by 12, 8, 4 and 0 and gives 009B.
void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xF];
}

} // namespace

std::size_t utf8CharLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // The size test must come first, because the other two read the second byte. The subtraction
    // cannot wrap while at is below text.size(). Example: E0 80 80 is long enough but fails, since
    // 80 lies below the limit A0.
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

bool isUtf8Text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8CharLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string visibleText(std::string_view text, VisibleBreaks breaks) {
    // Printable ASCII (most status texts and log values) stands as it is.
    bool plain = true;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            plain = false;
            break;
        }
    if (plain)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8CharLength(text, i);
        if (length == 0) {
            // Only the one byte is consumed, so a good character right after a broken lead byte
            // survives: C3 41 becomes \xC3 followed by A.
            appendHex(out, "\\x", b, 2);
            ++i;
        } else if (length == 1) {
            const bool kept = b == '\t' || (b == '\n' && breaks == VisibleBreaks::Keep);
            if ((b < 0x20 || b == 0x7F) && !kept)
                appendHex(out, "\\x", b, 2);
            else
                out += text[i];
            ++i;
        } else if (length == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls, CSI among them.
            appendHex(out, "\\u", static_cast<unsigned char>(text[i + 1]), 4);
            i += 2;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        // Example: U+00E9 gives 0xC0 | 0x03 = C3, then 0x80 | 0x29 = A9.
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

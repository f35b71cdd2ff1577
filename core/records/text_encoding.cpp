#include "core/records/text_encoding.h"

#include "core/platform/string_ids.h"
#include "core/platform/visible_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// 0x80 to 0x9F in Windows-1252; 0xA0 to 0xFF are the Latin-1 characters of the same number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

bool isValidUtf8(std::string_view text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = begin;
    const auto* end = p + text.size();
    while (p < end) {
        // Most of a records file is ASCII: skip it eight bytes at a time.
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // The rest as the terminal and the log read it (core/platform/visible_text.h).
        const std::size_t length = utf8CharLength(text, static_cast<std::size_t>(p - begin));
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t i = 0;
    while (i < text.size()) {
        size_t ascii = i;
        while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80)
            ++ascii;
        out.append(text.data() + i, ascii - i);
        if (ascii == text.size())
            break;
        const auto byte = static_cast<unsigned char>(text[ascii]);
        i = ascii + 1;
        if (byte < 0xA0)
            appendUtf8(out, kHighControls[byte - 0x80]);
        else
            appendUtf8(out, static_cast<char16_t>(byte));
    }
    return out;
}

namespace {

// UTF-16 without a byte-order mark: text in the Latin range has a zero byte in every other
// place, which no text file in UTF-8 or Windows-1252 holds.
bool looksLikeUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return true;
    const size_t n = std::min<size_t>(bytes.size(), 64) & ~size_t{1};
    if (n < 4)
        return false;
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i < n; i += 2) {
        evenZeros += bytes[i] == '\0';
        oddZeros += bytes[i + 1] == '\0';
    }
    const size_t pairs = n / 2;
    return (oddZeros == pairs && evenZeros == 0) || (evenZeros == pairs && oddZeros == 0);
}

} // namespace

ImportTextDecoding decodeImportText(std::string_view& bytes, std::string& storage) {
    ImportTextDecoding result;
    // The kinds of file below are told by their first bytes, after a UTF-8 byte-order mark too:
    // a file the import takes must be one its own export (which writes no mark) gives back.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::string_view text = bytes;
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    // ZIP: a local file header, or the end record of an empty archive.
    if (text.starts_with("PK\x03\x04") || text.starts_with("PK\x05\x06")) {
        result.refusalId = IDS_IMPORT_ZIP_FILE;
        return result;
    }
    if (text.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        result.refusalId = IDS_IMPORT_OLE_FILE;
        return result;
    }
    if (looksLikeUtf16(bytes)) {
        result.refusalId = IDS_IMPORT_UTF16_FILE;
        return result;
    }
    // No text file holds a NUL byte; a file that does is some other kind, and its NULs would
    // reach the records and the messages.
    if (text.find('\0') != std::string_view::npos) {
        result.refusalId = IDS_IMPORT_NUL_FILE;
        return result;
    }
    if (text.size() != bytes.size()) {
        bytes = text;
        result.byteOrderMarkDropped = true;
    }
    if (!isValidUtf8(bytes)) {
        storage = windows1252ToUtf8(bytes);
        bytes = storage;
        result.readAsWindows1252 = true;
    }
    return result;
}

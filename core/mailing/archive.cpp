/*
 * Turns integers and length-prefixed texts into bytes and back, low byte first whatever the host's
 * byte order. The writer appends straight to the caller's string. The reader works on a window of
 * bytes: a read asks need() for what it wants, takes it through the unchecked at(), then moves
 * m_pos on, and that order must be kept. With a source behind it, need() may move or reallocate
 * the window, so a pointer into it is good only until the next call. The first failure stays in
 * m_error and stops the reads that follow.
 */
#include "core/mailing/archive.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

bool ArchiveWriter::writeString(std::string_view text) {
    const size_t length = text.size();
    // 0xFFFFFFFF itself is refused too, because readLongLength takes that value as the sign that a
    // 64-bit length follows.
    if (length >= 0xFFFFFFFFu)
        return false;
    if (length < 0xFF) {
        // The common short text: its length byte and its bytes in one append.
        m_out.push_back(static_cast<char>(length));
        m_out.append(text);
        // The limit is 0xFFFE, not 0xFFFF: as a 16-bit word 0xFFFE announces the wide form, so a
        // text of 65534 bytes already takes the 32-bit length.
        return true;
    } else if (length < 0xFFFE) {
        writeByte(0xFF);
        writeUInt16(static_cast<std::uint16_t>(length));
    } else {
        writeByte(0xFF);
        writeUInt16(0xFFFF);
        writeUInt32(static_cast<std::uint32_t>(length));
    }
    m_out.append(text);
    return true;
}

void ArchiveWriter::writeInt32(std::int32_t value) {
    writeUInt32(static_cast<std::uint32_t>(value));
}

void ArchiveWriter::writeByte(std::uint8_t value) {
    m_out.push_back(static_cast<char>(value));
}

void ArchiveWriter::writeUInt16(std::uint16_t value) {
    writeByte(static_cast<std::uint8_t>(value & 0xFF));
    writeByte(static_cast<std::uint8_t>(value >> 8));
}

void ArchiveWriter::writeUInt32(std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    m_out.append(bytes, 4);
}

namespace {

// The window a file is read through; a longer text widens it to its own size.
constexpr std::size_t kWindowBytes = 1 << 20;

} // namespace

ArchiveReader::ArchiveReader(std::size_t total, Refill refill)
    : m_total(total), m_refill(std::move(refill)) {}

bool ArchiveReader::fail(std::string message) {
    // The first message is kept, since it names the place where the data went wrong.
    if (m_error.empty())
        m_error = std::move(message);
    return false;
}

// On failure m_pos still points at the same unread byte, and no error is set: the caller decides
// whether too few bytes are a fault.
bool ArchiveReader::need(std::size_t n) {
    if (m_size - m_pos >= n)
        return true;
    if (!m_refill || n > remaining())
        return false;
    // What is left of the window moves to the front of the buffer, and the rest is read behind.
    // It moves before the buffer grows: the window may be the buffer, which growing frees.
    const std::size_t left = m_size - m_pos;
    if (left > 0 && m_data == m_buffer.data())
        std::memmove(m_buffer.data(), m_data + m_pos, left);
    else if (left > 0)
        m_buffer.assign(m_data + m_pos, left);
    if (m_buffer.size() < std::max(n, kWindowBytes))
        m_buffer.resize(std::max(n, kWindowBytes));
    // The bytes already read leave the window, so m_offset takes them over and position() stays
    // the same: offset 100 with m_pos 40 becomes 140 with 0.
    m_offset += m_pos;
    m_pos = 0;
    m_data = m_buffer.data();
    m_size = left;
    // A refill may give less than asked, so it is called until n bytes are there. Each call offers
    // the whole free part of the buffer, which lets one refill serve many small reads.
    while (m_size < n) {
        const std::size_t got = m_refill(m_buffer.data() + m_size, m_buffer.size() - m_size);
        if (got == 0)
            break;
        m_size += got;
    }
    if (m_size >= n)
        return true;
    // The source ended before the size it was given: the file is shorter than it was.
    m_total = m_offset + m_size;
    return false;
}

std::string_view ArchiveReader::peek(std::size_t n) {
    // The result of need() can be ignored, as the view is cut to what the window holds: with 3
    // bytes left, peek(25) gives 3 and sets no error.
    need(std::min(n, remaining()));
    return {m_data + m_pos, std::min(n, m_size - m_pos)};
}

bool ArchiveReader::readByte(std::uint8_t& value) {
    if (failed())
        return false;
    if (!need(1))
        return fail(LoadString(IDS_ARCHIVE_ENDS_EARLY));
    value = at(0);
    ++m_pos;
    return true;
}

bool ArchiveReader::readUInt16(std::uint16_t& value) {
    if (failed())
        return false;
    if (!need(2))
        return fail(LoadString(IDS_ARCHIVE_ENDS_EARLY));
    value = static_cast<std::uint16_t>(at(0) | (at(1) << 8));
    m_pos += 2;
    return true;
}

bool ArchiveReader::readUInt32(std::uint32_t& value) {
    if (failed())
        return false;
    if (!need(4))
        return fail(LoadString(IDS_ARCHIVE_ENDS_EARLY));
    std::uint32_t v = 0;
    // The cast comes before the shift because at() would otherwise promote to int, where a high
    // byte of 0x80 or more shifted by 24 does not fit. Bytes 01 02 00 00 give 1 + 2 * 256 = 513.
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(at(i)) << (8 * i);
    m_pos += 4;
    value = v;
    return true;
}

bool ArchiveReader::readUInt64(std::uint64_t& value) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!readUInt32(low) || !readUInt32(high))
        return false;
    value = (static_cast<std::uint64_t>(high) << 32) | low;
    return true;
}

bool ArchiveReader::readInt32(std::int32_t& value) {
    std::uint32_t v = 0;
    if (!readUInt32(v))
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool ArchiveReader::readLongLength(std::uint16_t first, std::uint64_t& length) {
    if (first != 0xFFFF) {
        length = first;
        return true;
    }
    std::uint32_t dword = 0;
    if (!readUInt32(dword))
        return false;
    if (dword != 0xFFFFFFFFu) {
        length = dword;
        return true;
    }
    return readUInt64(length);
}

bool ArchiveReader::readString(std::string& text) {
    std::string_view view;
    std::string storage;
    if (!readStringView(view, storage))
        return false;
    // Only the wide form puts its text into storage, which can then be moved out; a view into the
    // window has to be copied.
    if (view.data() == storage.data() && !storage.empty())
        text = std::move(storage);
    else
        text.assign(view);
    return true;
}

bool ArchiveReader::readStringView(std::string_view& text, std::string& storage) {
    // The common case first: a short text whose length byte and bytes are in the window.
    if (!failed() && m_pos < m_size && at(0) < 0xFF) {
        const std::size_t length = at(0);
        // Greater, not equal, because the length byte needs room as well: a text of 5 bytes takes
        // 6. When this does not hold nothing has been consumed, and the general path below starts
        // at the same byte.
        if (m_size - m_pos > length) {
            text = std::string_view(m_data + m_pos + 1, length);
            m_pos += 1 + length;
            return true;
        }
    }
    std::uint8_t byte = 0;
    if (!readByte(byte))
        return false;
    std::uint64_t length = byte;
    bool wide = false;
    if (byte == 0xFF) {
        std::uint16_t word = 0;
        if (!readUInt16(word))
            return false;
        if (word == 0xFFFE) {
            // The wide form: a second length, counting 16-bit characters.
            wide = true;
            if (!readByte(byte))
                return false;
            length = byte;
            if (byte == 0xFF) {
                if (!readUInt16(word) || !readLongLength(word, length))
                    return false;
            }
        } else if (!readLongLength(word, length)) {
            return false;
        }
    }

    if (!wide) {
        // The 64-bit length is compared with remaining() first, so the casts to size_t cannot cut
        // it. The view is made after need(), which may have moved the window.
        if (length > remaining() || !need(static_cast<size_t>(length)))
            return fail(LoadString(IDS_ARCHIVE_TEXT_TOO_LONG));
        text = std::string_view(m_data + m_pos, static_cast<size_t>(length));
        m_pos += static_cast<size_t>(length);
        return true;
    }
    // Halving what remains avoids doubling a length that could overflow: with 7 bytes left, at
    // most 3 characters pass.
    if (length > remaining() / 2 || !need(static_cast<size_t>(length) * 2))
        return fail(LoadString(IDS_ARCHIVE_WIDE_TEXT_TOO_LONG));
    std::u16string units(static_cast<size_t>(length), u'\0');
    for (char16_t& unit : units) {
        unit = static_cast<char16_t>(at(0) | (at(1) << 8));
        m_pos += 2;
    }
    // The view points into storage, so the caller must keep storage alive and unchanged while
    // using the text.
    storage = utf16ToUtf8(units);
    text = storage;
    return true;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half of a pair carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600.
            const char32_t c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                               (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            appendUtf8(out, c);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only this one unit is replaced; the one after it is decoded on its own, so a normal
            // character behind a lone surrogate is kept.
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

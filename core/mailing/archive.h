#pragma once
// The archive format of the mailing file: little-endian 32-bit integers and length-prefixed
// strings.
//
// A string is its length L, then L bytes of text without terminator:
//     L 0..254          one byte L
//     L 255..65533      0xFF, then L as 16-bit
//     L 65534 and more  0xFF, 0xFFFF, then L as 32-bit
// The reader also takes the wide form, 0xFF 0xFFFE followed by a length of the same kind giving a
// count of 16-bit UTF-16 characters, which it converts to UTF-8. The writer never produces it.
//
//     std::string bytes;
//     ArchiveWriter out(bytes);
//     out.writeString("Hello");
//     out.writeInt32(1);
//
//     ArchiveReader in(bytes);
//     std::string text;
//     std::int32_t flag;
//     if (!in.readString(text) || !in.readInt32(flag))
//         ... in.error() says what was wrong ...
//
// The reader never reads or allocates past the end of its bytes: a length larger than what is
// left is an error. It reads either bytes held whole or a file of a known size piece by piece
// (ArchiveReader(total, refill)), holding only a window of it: a text is whole in the window
// while it is read, the window grows only to the longest text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ArchiveWriter {
public:
    explicit ArchiveWriter(std::string& out) : m_out(out) {}

    // False (and nothing written) for a string longer than a 32-bit length can hold.
    [[nodiscard]] bool writeString(std::string_view text);
    void writeInt32(std::int32_t value);

private:
    void writeByte(std::uint8_t value);
    void writeUInt16(std::uint16_t value);
    void writeUInt32(std::uint32_t value);

    std::string& m_out;
};

class ArchiveReader {
public:
    // Puts up to most bytes at into and returns how many; 0 at the end or on a read error (the
    // caller's source keeps the reason).
    using Refill = std::function<std::size_t(char* into, std::size_t most)>;

    // The bytes must outlive the reader.
    explicit ArchiveReader(std::string_view bytes)
        : m_data(bytes.data()), m_size(bytes.size()), m_total(bytes.size()) {}
    // total bytes, read through refill as they are needed.
    ArchiveReader(std::size_t total, Refill refill);

    // On failure these return false, leave the value unchanged and set error(); every later read
    // fails as well.
    bool readString(std::string& text);
    // The same giving a view, valid until the next read: into the reader's bytes, or into storage
    // when the text had to be converted (the wide form).
    bool readStringView(std::string_view& text, std::string& storage);
    bool readInt32(std::int32_t& value);
    // Up to n of the next bytes, without reading past them.
    std::string_view peek(std::size_t n);

    size_t position() const { return m_offset + m_pos; }
    size_t remaining() const { return m_total - position(); }
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    bool readByte(std::uint8_t& value);
    bool readUInt16(std::uint16_t& value);
    bool readUInt32(std::uint32_t& value);
    bool readUInt64(std::uint64_t& value);
    // The length after a 0xFF byte: a 16-bit length, or 0xFFFF and a 32-bit (or 64-bit) one.
    bool readLongLength(std::uint16_t first, std::uint64_t& length);
    bool fail(std::string message);
    // True when n bytes are in the window from m_pos, refilling it when the reader has a source.
    bool need(std::size_t n);
    unsigned char at(std::size_t i) const { return static_cast<unsigned char>(m_data[m_pos + i]); }

    const char* m_data = nullptr; // the window: m_size bytes, of which m_pos are read
    size_t m_size = 0;
    size_t m_pos = 0;
    size_t m_offset = 0; // where the window starts in the whole
    size_t m_total = 0;
    Refill m_refill;
    std::string m_buffer; // the window when reading through m_refill
    std::string m_error;
};

// UTF-16 code units (in the host's byte order already) to UTF-8; an unpaired surrogate becomes
// U+FFFD.
std::string utf16ToUtf8(const std::u16string& text);

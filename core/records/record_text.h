#pragma once
// The text of one record. A mailing holds millions of short records, so a text of up to
// kInlineCapacity bytes lives inside the object itself (32 bytes, no allocation); a longer one
// is one allocation of its exact size. Reads go through std::string_view:
//
//     std::string_view line = record.m_text;
//     record.m_text = "Smith;smith@example.org";
//     std::string copy = record.m_text.str();
//
// The bytes are any 8-bit text (zero bytes included); data() is not zero-terminated.
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

class RecordText {
public:
    static constexpr std::size_t kInlineCapacity = 31;

    RecordText() noexcept { m_chars[kTagByte] = 0; }
    explicit RecordText(std::string_view text) {
        m_chars[kTagByte] = 0;
        assign(text);
    }
    RecordText(const RecordText& other) : RecordText(other.view()) {}
    // Moves copy the 32 bytes and leave the other empty: no allocation, no freeing.
    RecordText(RecordText&& other) noexcept {
        std::memcpy(m_chars, other.m_chars, sizeof m_chars);
        other.m_chars[kTagByte] = 0;
    }
    RecordText& operator=(const RecordText& other) {
        if (this != &other)
            assign(other.view());
        return *this;
    }
    RecordText& operator=(RecordText&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(m_chars, other.m_chars, sizeof m_chars);
            other.m_chars[kTagByte] = 0;
        }
        return *this;
    }
    RecordText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    ~RecordText() {
        if (onHeap())
            freeHeap();
    }

    void assign(std::string_view text);
    void clear() noexcept;
    void swap(RecordText& other) noexcept;

    const char* data() const { return onHeap() ? heapChars() : m_chars; }
    std::size_t size() const {
        return onHeap() ? heapSize() : static_cast<unsigned char>(m_chars[kTagByte]);
    }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return {data(), size()}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const RecordText& a, const RecordText& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const RecordText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const RecordText& text);

private:
    static constexpr std::size_t kTagByte = 31;
    static constexpr unsigned char kHeapTag = 0xFF;

    bool onHeap() const { return static_cast<unsigned char>(m_chars[kTagByte]) == kHeapTag; }
    // A long text's buffer and length, kept in the first bytes of m_chars.
    char* heapChars() const {
        char* chars = nullptr;
        std::memcpy(&chars, m_chars, sizeof chars);
        return chars;
    }
    std::size_t heapSize() const {
        std::size_t size = 0;
        std::memcpy(&size, m_chars + sizeof(char*), sizeof size);
        return size;
    }
    void release() noexcept {
        if (onHeap())
            freeHeap();
        m_chars[kTagByte] = 0;
    }
    void freeHeap() noexcept;

    // A short text with its length in the last byte; kHeapTag there: the text is on the heap.
    alignas(8) char m_chars[32];
};

static_assert(sizeof(RecordText) == 32);

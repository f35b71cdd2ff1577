/*
 * Keeps a text of up to 31 bytes inside the object and a longer one in a heap buffer it owns.
 */
#include "core/records/record_text.h"

#include <cstring>
#include <ostream>
#include <utility>

void RecordText::assign(std::string_view text) {
    if (text.size() <= kInlineCapacity) {
        // The text may be this object's own: move it before the heap buffer goes.
        char copy[kInlineCapacity];
        if (!text.empty())
            std::memcpy(copy, text.data(), text.size());
        release();
        if (!text.empty())
            std::memcpy(m_chars, copy, text.size());
        m_chars[kTagByte] = static_cast<char>(text.size());
        return;
    }
    // Copied before release(), since text may lie in the old buffer; if new throws, the old text
    // stays.
    char* chars = new char[text.size()];
    std::memcpy(chars, text.data(), text.size());
    const std::size_t size = text.size();
    release();
    std::memcpy(m_chars, &chars, sizeof chars);
    std::memcpy(m_chars + sizeof chars, &size, sizeof size);
    m_chars[kTagByte] = static_cast<char>(kHeapTag);
}

void RecordText::clear() noexcept {
    release();
}

// Neither form points into its own object, so exchanging raw bytes also exchanges buffer
// ownership.
void RecordText::swap(RecordText& other) noexcept {
    char held[sizeof(m_chars)];
    std::memcpy(held, m_chars, sizeof(m_chars));
    std::memcpy(m_chars, other.m_chars, sizeof(m_chars));
    std::memcpy(other.m_chars, held, sizeof(m_chars));
}

// Valid only under kHeapTag; otherwise the text's own bytes would be deleted as a pointer.
void RecordText::freeHeap() noexcept {
    delete[] heapChars();
}

std::ostream& operator<<(std::ostream& out, const RecordText& text) {
    return out << text.view();
}

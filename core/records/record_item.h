#pragma once
// One record of a mailing: a line of text whose fields are cut at the field separator, and two
// flags. Active records are sent; a record is marked once a message has been delivered to it.
// 40 bytes with a short text (record_text.h), so that a list of millions stays compact.
#include "core/records/record_text.h"

#include <string_view>

class CRecordItem {
public:
    // Every record the program creates starts active and not marked; only loading a mailing
    // restores stored flags.
    CRecordItem() = default;
    CRecordItem(std::string_view text, int active, int marked)
        : m_text(text), m_active(active), m_marked(marked) {}

    bool operator==(const CRecordItem&) const = default;

    RecordText m_text; // the record line, 8-bit text, no line break
    int m_active = 1;  // non-zero: active (sent); zero: inactive
    int m_marked = 0;  // non-zero: a message was delivered to this record
};

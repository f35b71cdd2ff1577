#include "core/records/record_operations.h"

#include "core/platform/byte_text.h"
#include "core/records/record_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {

void announceAllChanged(RecordList& list) {
    list.RecordsChanged(0, list.GetCount() - 1);
    list.MarkModified();
}

// The key as a zero-terminated byte string sees it.
std::string_view upToFirstZero(std::string_view key) {
    const size_t zero = key.find('\0');
    return zero == std::string_view::npos ? key : key.substr(0, zero);
}

// A set of texts that only grows, open-addressed in one array: one allocation for the whole run
// instead of one node per record, and a probe that mostly stays in one cache line.
class SeenTexts {
public:
    explicit SeenTexts(size_t expected) {
        size_t slots = 16;
        while (slots < expected * 2)
            slots *= 2;
        m_slots.resize(slots);
    }
    // True when text was not in the set yet (it is now).
    bool insert(std::string_view text) {
        const size_t hash = std::hash<std::string_view>{}(text);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (!slot.used) {
                slot = {hash, text, true};
                return true;
            }
            if (slot.hash == hash && slot.text == text)
                return false;
        }
    }

private:
    struct Slot {
        size_t hash = 0;
        std::string_view text;
        bool used = false;
    };
    std::vector<Slot> m_slots;
};

bool IsSelected(const CRecordItem& record, RecordSelection selection) {
    switch (selection) {
    case RecordSelection::Marked:
        return record.m_marked != 0;
    case RecordSelection::Unmarked:
        return record.m_marked == 0;
    case RecordSelection::All:
        break;
    }
    return true;
}

// Applies change to every selected record; the marks stay.
template <typename Change>
int changeSelected(RecordList& list, RecordSelection selection, Change change) {
    int count = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        CRecordItem& record = list.GetRecord(i);
        if (!IsSelected(record, selection))
            continue;
        change(record);
        ++count;
    }
    if (count > 0 || selection == RecordSelection::All)
        announceAllChanged(list);
    return count;
}

} // namespace

int SetActive(RecordList& list, int flag, RecordSelection selection) {
    return changeSelected(list, selection,
                          [flag](CRecordItem& record) { record.m_active = flag != 0 ? 1 : 0; });
}

int Invert(RecordList& list, RecordSelection selection) {
    return changeSelected(list, selection, [](CRecordItem& record) {
        record.m_active = record.m_active != 0 ? 0 : 1;
    });
}

void SetAllActive(RecordList& list, int flag) {
    SetActive(list, flag, RecordSelection::All);
}

void InvertAll(RecordList& list) {
    Invert(list, RecordSelection::All);
}

void ClearRecords(RecordList& list) {
    list.DeleteAllRecords();
    list.addPlaceholderIfEmpty();
    list.MarkModified();
}

void DeactivateDuplicates(RecordList& list, std::string_view separator,
                          const std::vector<std::string>& fieldList, std::string_view emailField,
                          bool useEmailField) {
    // The keys are held in one buffer, so that the set's views stay put while it grows.
    std::vector<std::string> keys(static_cast<size_t>(list.GetCount()));
    SeenTexts seen(keys.size());
    for (int i = 0; i < list.GetCount(); ++i) {
        CRecordItem& record = list.GetRecord(i);
        const std::string_view address =
            useEmailField
                ? splitAroundEmailFieldView(record.m_text, separator, fieldList, emailField).email
                : std::string_view(record.m_text);
        // Most addresses are their own key: only those with blanks or a capital in the domain
        // need a copy.
        std::string_view key = address;
        if (!isSendAddressKey(address)) {
            keys[static_cast<size_t>(i)] = sendAddressKey(address);
            key = keys[static_cast<size_t>(i)];
        }
        if (key.empty() || !seen.insert(key))
            record.m_active = 0;
    }
    announceAllChanged(list);
}

int sortFieldPosition(const std::vector<std::string>& fieldItems, std::string_view sortField) {
    const int k = FindFieldIndex(fieldItems, sortField);
    return k < 0 ? static_cast<int>(fieldItems.size()) : k;
}

namespace {

// The stable order that sorts count records by their key (see sortRecords): order[i] is the index
// of the record that goes i-th. textAt gives the text of record i.
template <typename TextAt>
std::vector<int> SortOrder(int count, TextAt textAt, const std::vector<std::string>& fieldItems,
                           std::string_view sortField, std::string_view separator,
                           bool descending) {
    const int fieldCount = static_cast<int>(fieldItems.size());
    const int k = sortFieldPosition(fieldItems, sortField);

    // Each record's key is held as its first sixteen bytes, packed big-endian into two integers,
    // with its length and the record's index: 24 bytes a record, and most comparisons end on
    // the integers without reaching the record's own text, which keeps the sort of a million
    // records inside the cache (names and addresses often share their first bytes). Zero padding
    // orders a short key first, as a byte-wise comparison does, since a key holds no zero byte.
    // Keys that share their first sixteen bytes are cut from their records again. The index
    // breaks ties, so the sort is stable.
    struct SortKey {
        std::uint64_t prefix[2];
        std::uint32_t index;
        std::uint32_t length; // capped: only whether it passes 16 counts
    };
    const auto keyOf = [&](std::uint32_t i) {
        return upToFirstZero(
            fieldOfRecordView(textAt(static_cast<int>(i)), k, separator, fieldCount));
    };
    std::vector<SortKey> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string_view key = keyOf(static_cast<std::uint32_t>(i));
        SortKey& entry = keys[static_cast<size_t>(i)];
        unsigned char bytes[16] = {};
        std::memcpy(bytes, key.data(), std::min<size_t>(key.size(), 16));
        for (size_t half = 0; half < 2; ++half) {
            std::uint64_t packed = 0;
            for (size_t b = half * 8; b < half * 8 + 8; ++b)
                packed = (packed << 8) | bytes[b];
            entry.prefix[half] = packed;
        }
        entry.index = static_cast<std::uint32_t>(i);
        entry.length = static_cast<std::uint32_t>(std::min<size_t>(key.size(), 17));
    }
    // std::string_view compares through char_traits<char>, which orders bytes as unsigned.
    const auto compare = [&](const SortKey& a, const SortKey& b) {
        for (size_t half = 0; half < 2; ++half)
            if (a.prefix[half] != b.prefix[half])
                return a.prefix[half] < b.prefix[half] ? -1 : 1;
        // Equal prefixes: both keys share their first sixteen bytes, or are equal and shorter.
        if (a.length <= 16 || b.length <= 16)
            return a.length == b.length ? 0 : a.length < b.length ? -1 : 1;
        return keyOf(a.index).substr(16).compare(keyOf(b.index).substr(16));
    };
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        const int order = descending ? compare(b, a) : compare(a, b);
        return order != 0 ? order < 0 : a.index < b.index;
    });
    std::vector<int> order(static_cast<size_t>(count));
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = static_cast<int>(keys[i].index);
    return order;
}

// The list's records once the list has taken them: none becomes the placeholder.
void addPlaceholderIfEmpty(std::vector<CRecordItem>& records) {
    if (records.empty())
        records.emplace_back();
}

} // namespace

void sortRecords(RecordList& list, const std::vector<std::string>& fieldItems,
                 std::string_view sortField, std::string_view separator, bool descending) {
    const std::vector<int> order = SortOrder(
        list.GetCount(), [&list](int i) { return std::string_view(list.GetRecord(i).m_text); },
        fieldItems, sortField, separator, descending);
    list.reorderRecords(order);
    announceAllChanged(list);
}

void sortRecords(std::vector<CRecordItem>& records, const std::vector<std::string>& fieldItems,
                 std::string_view sortField, std::string_view separator, bool descending) {
    addPlaceholderIfEmpty(records);
    const std::vector<int> order = SortOrder(
        static_cast<int>(records.size()),
        [&records](int i) { return std::string_view(records[static_cast<size_t>(i)].m_text); },
        fieldItems, sortField, separator, descending);
    // In place, one cycle of the permutation at a time: each record moves once, and no second
    // array of records is held.
    std::vector<bool> placed(records.size(), false);
    for (size_t start = 0; start < records.size(); ++start) {
        if (placed[start])
            continue;
        CRecordItem held = std::move(records[start]);
        size_t to = start;
        for (;;) {
            placed[to] = true;
            const auto from = static_cast<size_t>(order[to]);
            if (from == start) {
                records[to] = std::move(held);
                break;
            }
            records[to] = std::move(records[from]);
            to = from;
        }
    }
}

int discardDeactivated(RecordList& list) {
    const int removed = list.removeRecordsIf([](const CRecordItem& r) { return r.m_active == 0; });
    list.addPlaceholderIfEmpty();
    if (removed > 0)
        list.MarkModified();
    return removed;
}

bool isBlankRecord(std::string_view text, std::string_view separator) {
    // A zero byte ends the text as the record's zero-terminated form sees it.
    text = upToFirstZero(text);
    for (std::string_view rest = text, field; !rest.empty();) {
        cutAtSeparator(rest, separator, field);
        for (char c : field)
            if (c != ' ' && c != '\t')
                return false;
    }
    return true;
}

int discardBlank(std::vector<CRecordItem>& records, std::string_view separator) {
    addPlaceholderIfEmpty(records);
    const auto removed = std::erase_if(
        records, [separator](const CRecordItem& r) { return isBlankRecord(r.m_text, separator); });
    addPlaceholderIfEmpty(records);
    return static_cast<int>(removed);
}

int discardDeactivated(std::vector<CRecordItem>& records) {
    addPlaceholderIfEmpty(records);
    const auto removed =
        std::erase_if(records, [](const CRecordItem& r) { return r.m_active == 0; });
    addPlaceholderIfEmpty(records);
    return static_cast<int>(removed);
}

int discardBlank(RecordList& list, std::string_view separator) {
    const int removed = list.removeRecordsIf(
        [separator](const CRecordItem& r) { return isBlankRecord(r.m_text, separator); });
    list.addPlaceholderIfEmpty();
    if (removed > 0)
        list.MarkModified();
    return removed;
}

#include "core/records/record_operations.h"

#include "core/platform/byte_text.h"
#include "core/records/record_fields.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>

#include <sched.h>

namespace {

void announceAllChanged(RecordList& list) {
    list.recordsChanged(0, list.GetCount() - 1);
    list.markModified();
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

bool isSelected(const CRecordItem& record, RecordSelection selection) {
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
        if (!isSelected(record, selection))
            continue;
        change(record);
        ++count;
    }
    if (count > 0 || selection == RecordSelection::All)
        announceAllChanged(list);
    return count;
}

} // namespace

int setSelectionActive(RecordList& list, int flag, RecordSelection selection) {
    return changeSelected(list, selection,
                          [flag](CRecordItem& record) { record.m_active = flag != 0 ? 1 : 0; });
}

int invertSelection(RecordList& list, RecordSelection selection) {
    return changeSelected(list, selection, [](CRecordItem& record) {
        record.m_active = record.m_active != 0 ? 0 : 1;
    });
}

void SetAllActive(RecordList& list, int flag) {
    setSelectionActive(list, flag, RecordSelection::All);
}

void InvertAll(RecordList& list) {
    invertSelection(list, RecordSelection::All);
}

void ClearRecords(RecordList& list) {
    list.DeleteAllRecords();
    list.addPlaceholderIfEmpty();
    list.markModified();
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

// The processors this process may run on (taskset and the like included).
unsigned usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// Runs work(part, parts) for part 0..parts-1, parts = the smaller of processors and most, each
// on a thread of its own but the first, which runs on the calling thread.
template <typename Work>
void inParallel(std::size_t processors, std::size_t most, const Work& work) {
    const std::size_t parts = std::max<std::size_t>(std::min(processors, most), 1);
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back([&work, part, parts] { work(part, parts); });
    work(0, parts);
    for (std::thread& thread : threads)
        thread.join();
}

// The stable order that sorts count records by their key (see sortRecords): order[i] is the index
// of the record that goes i-th. textAt gives the text of record i; the texts must stay where they
// are while this runs.
template <typename TextAt>
std::vector<int> sortOrder(int count, TextAt textAt, const std::vector<std::string>& fieldItems,
                           std::string_view sortField, std::string_view separator,
                           bool descending) {
    const int fieldCount = static_cast<int>(fieldItems.size());
    const int k = sortFieldPosition(fieldItems, sortField);

    // Each record's key is held as its first sixteen bytes, packed big-endian into two integers,
    // with where it lies in its record and the record's index: 24 bytes a record, and most
    // comparisons end on the integers without reaching the record's own text, which keeps the
    // sort of millions of records inside the cache (names and addresses often share their first
    // bytes). Zero padding orders a short key first, as a byte-wise comparison does, since a key
    // holds no zero byte. The index breaks ties, so the sort is stable.
    constexpr std::uint32_t kFar = 0xFFFF; // offset or length too large to hold: cut again
    struct SortKey {
        std::uint64_t prefix[2];
        std::uint32_t index;
        std::uint16_t offset;
        std::uint16_t length;
    };
    const auto keyOf = [&](const SortKey& key) {
        const std::string_view text = textAt(static_cast<int>(key.index));
        if (key.offset != kFar && key.length != kFar)
            return text.substr(key.offset, key.length);
        return upToFirstZero(fieldOfRecordView(text, k, separator, fieldCount));
    };
    std::vector<SortKey> keys(static_cast<size_t>(count));
    const auto makeKeys = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const std::string_view text = textAt(i);
            const std::string_view key =
                upToFirstZero(fieldOfRecordView(text, k, separator, fieldCount));
            SortKey& entry = keys[static_cast<size_t>(i)];
            unsigned char bytes[16] = {};
            if (!key.empty())
                std::memcpy(bytes, key.data(), std::min<size_t>(key.size(), 16));
            for (size_t half = 0; half < 2; ++half) {
                std::uint64_t packed = 0;
                for (size_t b = half * 8; b < half * 8 + 8; ++b)
                    packed = (packed << 8) | bytes[b];
                entry.prefix[half] = packed;
            }
            entry.index = static_cast<std::uint32_t>(i);
            const size_t offset = key.empty() ? 0 : static_cast<size_t>(key.data() - text.data());
            entry.offset = static_cast<std::uint16_t>(std::min<size_t>(offset, kFar));
            entry.length = static_cast<std::uint16_t>(std::min<size_t>(key.size(), kFar));
        }
    };
    const std::size_t processors = usableProcessors();
    // The keys are cut side by side too, each thread a stretch of the records.
    inParallel(processors, count >= 65536 ? processors : 1,
               [&](std::size_t part, std::size_t parts) {
                   makeKeys(static_cast<int>(static_cast<std::size_t>(count) * part / parts),
                            static_cast<int>(static_cast<std::size_t>(count) * (part + 1) / parts));
               });
    // std::string_view compares through char_traits<char>, which orders bytes as unsigned.
    const auto compare = [&](const SortKey& a, const SortKey& b) {
        for (size_t half = 0; half < 2; ++half)
            if (a.prefix[half] != b.prefix[half])
                return a.prefix[half] < b.prefix[half] ? -1 : 1;
        // Equal prefixes: both keys share their first sixteen bytes, or are equal and shorter.
        if (a.length <= 16 || b.length <= 16)
            return a.length == b.length ? 0 : a.length < b.length ? -1 : 1;
        return keyOf(a).substr(16).compare(keyOf(b).substr(16));
    };
    const auto before = [&](const SortKey& a, const SortKey& b) {
        const int order = descending ? compare(b, a) : compare(a, b);
        return order != 0 ? order < 0 : a.index < b.index;
    };

    // The keys are first dealt into buckets by their first byte that is not the same in every
    // key, in place, and a large bucket again by its own first such byte; the buckets then sort
    // on their own, side by side on the processors this process may use. A bucket holds keys
    // that agree up to that byte, so the buckets in a row are in order, and the index still
    // breaks every tie.
    using Range = std::pair<std::size_t, std::size_t>; // [first, end)
    const auto byteAt = [](const SortKey& key, std::size_t byte) {
        return static_cast<std::size_t>((key.prefix[byte / 8] >> (56 - 8 * (byte % 8))) & 0xFF);
    };
    // Appends the buckets of range to out in order; false when all its prefixes are the same.
    const auto split = [&](Range range, std::vector<Range>& out) {
        const SortKey& first = keys[range.first];
        std::uint64_t differs[2] = {0, 0};
        for (std::size_t i = range.first; i < range.second; ++i) {
            differs[0] |= keys[i].prefix[0] ^ first.prefix[0];
            differs[1] |= keys[i].prefix[1] ^ first.prefix[1];
        }
        std::size_t position = 16;
        for (std::size_t byte = 0; byte < 16 && position == 16; ++byte)
            if ((differs[byte / 8] >> (56 - 8 * (byte % 8))) & 0xFF)
                position = byte;
        if (position == 16)
            return false;
        const auto bucketOf = [&](const SortKey& key) {
            const std::size_t byte = byteAt(key, position);
            return descending ? 255 - byte : byte;
        };
        std::size_t sizes[256] = {};
        for (std::size_t i = range.first; i < range.second; ++i)
            ++sizes[bucketOf(keys[i])];
        std::size_t next[256];
        std::size_t ends[256];
        std::size_t at = range.first;
        for (std::size_t b = 0; b < 256; ++b) {
            next[b] = at;
            at += sizes[b];
            ends[b] = at;
            if (sizes[b] > 0)
                out.emplace_back(next[b], ends[b]);
        }
        // Each key is swapped straight into its bucket's next free place.
        for (std::size_t b = 0; b < 256; ++b) {
            while (next[b] < ends[b]) {
                SortKey& key = keys[next[b]];
                const std::size_t home = bucketOf(key);
                if (home == b)
                    ++next[b];
                else
                    std::swap(key, keys[next[home]++]);
            }
        }
        return true;
    };
    std::vector<Range> buckets{{0, keys.size()}};
    if (processors > 1 && keys.size() >= 65536) {
        const std::size_t largest = std::max<std::size_t>(keys.size() / (8 * processors), 4096);
        for (int depth = 0; depth < 4; ++depth) {
            std::vector<Range> finer;
            bool changed = false;
            for (const Range& range : buckets) {
                if (range.second - range.first <= largest || !split(range, finer))
                    finer.push_back(range);
                else
                    changed = true;
            }
            buckets = std::move(finer);
            if (!changed)
                break;
        }
    }
    // The largest buckets first, each taken by the next free thread.
    std::sort(buckets.begin(), buckets.end(), [](const Range& a, const Range& b) {
        return a.second - a.first > b.second - b.first;
    });
    std::atomic<std::size_t> taken{0};
    inParallel(processors, buckets.size(), [&](std::size_t, std::size_t) {
        for (std::size_t b = taken++; b < buckets.size(); b = taken++)
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(buckets[b].first),
                      keys.begin() + static_cast<std::ptrdiff_t>(buckets[b].second), before);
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
    const std::vector<int> order = sortOrder(
        list.GetCount(), [&list](int i) { return std::string_view(list.GetRecord(i).m_text); },
        fieldItems, sortField, separator, descending);
    list.reorderRecords(order);
    announceAllChanged(list);
}

std::vector<int> sortedOrder(const std::vector<CRecordItem>& records,
                             const std::vector<std::string>& fieldItems, std::string_view sortField,
                             std::string_view separator, bool descending) {
    if (records.empty())
        return {0};
    return sortOrder(
        static_cast<int>(records.size()),
        [&records](int i) { return std::string_view(records[static_cast<size_t>(i)].m_text); },
        fieldItems, sortField, separator, descending);
}

void sortRecords(std::vector<CRecordItem>& records, const std::vector<std::string>& fieldItems,
                 std::string_view sortField, std::string_view separator, bool descending) {
    addPlaceholderIfEmpty(records);
    const std::vector<int> order = sortOrder(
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
        list.markModified();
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
        list.markModified();
    return removed;
}

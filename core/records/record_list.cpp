/*
 * Keeps the records by value in one array, along with a send cursor and tickets that stand for
 * record positions. Changes to the array are announced to the observer by a begin and an end call,
 * and in between the cursor and tickets follow their records or are dropped. Sending walks with
 * nextRecord, then sets flags on the record at the cursor. If that record is deleted meanwhile,
 * the cursor steps back one place and m_cursorRecordGone keeps flags off the record now under it.
 * Pointers into the array do not survive changes that move records; tickets bridge that.
 */
#include "core/records/record_list.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

// The pointer is good until records are inserted, removed or reordered. A caller that must hold on
// to a record across such changes takes a ticket from ticketFor.
CRecordItem* RecordList::recordPtr(int index) {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &m_records[static_cast<size_t>(index)];
}

int RecordList::indexOf(const CRecordItem* record) const {
    if (record == nullptr || m_records.empty())
        return -1;
    // Compared as addresses: only a pointer into the array is one of the records.
    const auto first = reinterpret_cast<std::uintptr_t>(m_records.data());
    const auto at = reinterpret_cast<std::uintptr_t>(record);
    // The first test keeps the unsigned subtraction from wrapping; the second refuses an address
    // in the middle of a record. With records of 40 bytes, a distance of 80 is index 2, while 100
    // leaves a remainder of 20 and gives -1.
    if (at < first || (at - first) % sizeof(CRecordItem) != 0)
        return -1;
    const std::uintptr_t index = (at - first) / sizeof(CRecordItem);
    return index < m_records.size() ? static_cast<int>(index) : -1;
}

void RecordList::AddRecord(std::unique_ptr<CRecordItem> record) {
    InsertRecord(std::move(record), GetCount());
}

void RecordList::InsertRecord(std::unique_ptr<CRecordItem> record, int index) {
    if (!record)
        return;
    // An index out of range means "at the end". It is settled before the observer is told, so that
    // the observer gets the real position.
    if (index < 0 || index > GetCount())
        index = GetCount();
    if (m_observer)
        m_observer->beginInsertRecords(index, index);
    m_records.insert(m_records.begin() + index, std::move(*record));
    // A record put in front of the cursor's record pushes it one on.
    if (m_sendCursor >= 0 && index <= m_sendCursor)
        ++m_sendCursor;
    moveTickets([index](int i) { return i >= index ? i + 1 : i; });
    if (m_observer)
        m_observer->endInsertRecords();
}

void RecordList::DeleteRecord(int index) {
    if (index < 0 || index >= GetCount())
        return;
    if (m_observer)
        m_observer->beginRemoveRecords(index, index);
    // The deleted record's ticket maps to -1 and is dropped, so recordForTicket later gives null
    // instead of a neighbour.
    moveTickets([index](int i) { return i == index ? -1 : i > index ? i - 1 : i; });
    m_records.erase(m_records.begin() + index);
    // With the cursor on 5, deleting record 2 moves it to 4. Deleting record 5 itself also gives
    // 4, and nextRecord then starts at 5, where the follower now stands.
    if (m_sendCursor >= 0) {
        if (index < m_sendCursor) {
            --m_sendCursor;
        } else if (index == m_sendCursor) {
            // The walk goes on with the record that followed; nothing is left to set a state on.
            --m_sendCursor;
            m_cursorRecordGone = true;
        }
    }
    if (m_observer)
        m_observer->endRemoveRecords();
}

void RecordList::DeleteAllRecords() {
    if (m_observer)
        m_observer->beginResetRecords();
    moveTickets(nullptr);
    m_records.clear();
    resetCursorState();
    if (m_observer)
        m_observer->endResetRecords();
}

void RecordList::replaceAllRecords(std::vector<std::unique_ptr<CRecordItem>> records) {
    std::vector<CRecordItem> items;
    items.reserve(records.size());
    for (auto& record : records) {
        if (record)
            items.push_back(std::move(*record));
        // Frees each emptied holder at once, so the old objects do not all stay allocated beside
        // the new array. Null entries are skipped.
        record.reset();
    }
    replaceRecords(std::move(items));
}

void RecordList::replaceRecords(std::vector<CRecordItem> records) {
    if (m_observer)
        m_observer->beginResetRecords();
    moveTickets(nullptr);
    // The old records go before the new ones are settled in, so both are never kept longer
    // than the call.
    m_records = std::move(records);
    // A replaced list holds at least one record, if only an empty one, which nextRecord passes
    // over. DeleteAllRecords and takeRecords do leave the list without records.
    if (m_records.empty())
        m_records.emplace_back();
    resetCursorState();
    if (m_observer)
        m_observer->endResetRecords();
}

int RecordList::DeleteSelectedRecords(std::vector<int> selected, int caret) {
    const int count = GetCount();
    // Flags instead of indexes make duplicates and out-of-range entries harmless. With 8 records,
    // caret 5 and selection 1, 3, 3, 9, two records in front are counted and the caret becomes 3.
    std::vector<char> remove(static_cast<size_t>(count), 0);
    for (int s : selected) {
        if (s >= 0 && s < count)
            remove[static_cast<size_t>(s)] = 1;
    }
    // The caret moves back by one for every deleted record in front of it, so it stays on its
    // record or lands on the one that followed it.
    int newCaret = caret;
    if (caret > 0) {
        const int before = std::min(caret, count);
        newCaret -= static_cast<int>(std::count(remove.begin(), remove.begin() + before, 1));
    }
    // The running index matches the records because removeRecordsIf asks about each record once
    // and in order.
    size_t i = 0;
    removeRecordsIf([&](const CRecordItem&) { return remove[i++] != 0; });
    addPlaceholderIfEmpty();
    if (newCaret < 0)
        newCaret = 0;
    if (newCaret > GetCount() - 1)
        newCaret = GetCount() - 1;
    return newCaret;
}

int RecordList::removeRecordsIf(const std::function<bool(const CRecordItem&)>& remove) {
    const int count = GetCount();
    // Decide first, so that the predicate sees every record exactly once and in order.
    std::vector<char> gone(static_cast<size_t>(count), 0);
    int removed = 0;
    for (int i = 0; i < count; ++i) {
        if (remove(m_records[static_cast<size_t>(i)])) {
            gone[static_cast<size_t>(i)] = 1;
            ++removed;
        }
    }
    // Returns before the observer is told, so a call that removes nothing causes no reset.
    if (removed == 0)
        return 0;

    if (m_observer)
        m_observer->beginResetRecords();
    if (m_sendCursor >= 0) {
        // The cursor drops by the number of removed records in front of it, and by one more if its
        // own record goes. With records 1 and 4 removed and the cursor on 4, it becomes 3 and then
        // 2; nextRecord goes on at 3, which is the old record 5.
        const int cursor = std::min(m_sendCursor, count - 1);
        int before = 0;
        for (int i = 0; i < cursor; ++i)
            before += gone[static_cast<size_t>(i)];
        m_sendCursor = cursor - before;
        if (gone[static_cast<size_t>(cursor)]) {
            --m_sendCursor;
            m_cursorRecordGone = true;
        }
    }
    if (!m_tickets.empty()) {
        moveTickets([&gone](int i) {
            if (gone[static_cast<size_t>(i)])
                return -1;
            return i - static_cast<int>(std::count(gone.begin(), gone.begin() + i, 1));
        });
    }
    // Closes the gaps in one pass and keeps the order: out is the next place to fill and does not
    // overtake in. The resize then cuts off the leftover tail.
    size_t out = 0;
    for (size_t in = 0; in < m_records.size(); ++in) {
        if (!gone[in])
            m_records[out++] = std::move(m_records[in]);
    }
    m_records.resize(out);
    if (m_observer)
        m_observer->endResetRecords();
    return removed;
}

// order[to] is the old index of the record that goes to place to: 2, 0, 1 turns A, B, C into C, A,
// B. A list that is not a complete permutation is ignored before anything is changed or announced.
void RecordList::reorderRecords(const std::vector<int>& order) {
    const size_t count = m_records.size();
    if (order.size() != count)
        return;
    std::vector<char> seen(count, 0);
    for (int from : order) {
        if (from < 0 || static_cast<size_t>(from) >= count || seen[static_cast<size_t>(from)])
            return;
        seen[static_cast<size_t>(from)] = 1;
    }
    if (m_observer)
        m_observer->beginResetRecords();
    // The cursor follows its record: with the order 2, 0, 1 a cursor on 0 becomes 1. A cursor of
    // -1 matches no entry and stays.
    int newCursor = m_sendCursor;
    for (size_t to = 0; to < count; ++to) {
        if (!m_cursorRecordGone && order[to] == m_sendCursor)
            newCursor = static_cast<int>(to);
    }
    if (!m_tickets.empty()) {
        // Tickets need the opposite direction, from old index to new, so the old index is looked
        // up in order. The check above guarantees that it is found.
        moveTickets([&order](int i) {
            return static_cast<int>(std::find(order.begin(), order.end(), i) - order.begin());
        });
    }
    // In place, one cycle of the permutation at a time: each record moves once, and no second
    // array of records is held.
    seen.assign(count, 0);
    // For 2, 0, 1 the walk holds A, moves C to place 0 and B to place 2, then meets the start
    // again and puts A in place 1. Without held, A would be overwritten by the first move.
    for (size_t start = 0; start < count; ++start) {
        if (seen[start])
            continue;
        CRecordItem held = std::move(m_records[start]);
        size_t to = start;
        for (;;) {
            seen[to] = 1;
            const auto from = static_cast<size_t>(order[to]);
            if (from == start) {
                m_records[to] = std::move(held);
                break;
            }
            m_records[to] = std::move(m_records[from]);
            to = from;
        }
    }
    if (m_cursorRecordGone) {
        // The gap the cursor stood in has no place in the new order: start the walk over.
        resetCursorState();
    } else {
        m_sendCursor = newCursor;
    }
    if (m_observer)
        m_observer->endResetRecords();
}

// Goes through InsertRecord, so the observer hears of the new row like any other.
bool RecordList::addPlaceholderIfEmpty() {
    if (!m_records.empty())
        return false;
    InsertRecord(std::make_unique<CRecordItem>(), GetCount());
    return true;
}

void RecordList::recordsChanged(int first, int last) {
    if (m_observer && first <= last && first >= 0 && last < GetCount())
        m_observer->recordsChanged(first, last);
}

void RecordList::markModified() {
    if (m_observer)
        m_observer->markDocumentModified();
}

CRecordItem* RecordList::nextRecord() {
    // Cleared first because the cursor now leaves the gap: it ends on an existing record or at -1.
    m_cursorRecordGone = false;
    const int count = GetCount();
    for (int i = m_sendCursor + 1; i < count; ++i) {
        CRecordItem& record = m_records[static_cast<size_t>(i)];
        if (record.m_active != 0 && !record.m_text.empty()) {
            m_sendCursor = i;
            return &record;
        }
    }
    // The end of the list rewinds the walk, so a further call would start at the top again. A
    // sending loop has to stop at the null.
    m_sendCursor = -1;
    return nullptr;
}

// Uses the same test as nextRecord, and the two must stay alike for the preview to match the
// record handed out next. Neither the cursor nor the gone mark is touched.
const CRecordItem* RecordList::peekNextRecord() const {
    const int count = GetCount();
    for (int i = m_sendCursor + 1; i < count; ++i) {
        const CRecordItem& record = m_records[static_cast<size_t>(i)];
        if (record.m_active != 0 && !record.m_text.empty())
            return &record;
    }
    return nullptr;
}

void RecordList::resetCursor() {
    resetCursorState();
}

CRecordItem* RecordList::recordAtCursor() {
    // After a deletion the cursor's index names the record before the gap. Without the gone test,
    // setMarkedAtCursor and setActiveAtCursor would change that record instead.
    if (m_cursorRecordGone || m_sendCursor < 0 || m_sendCursor >= GetCount())
        return nullptr;
    return &m_records[static_cast<size_t>(m_sendCursor)];
}

void RecordList::setMarkedAtCursor(bool marked) {
    if (CRecordItem* record = recordAtCursor()) {
        record->m_marked = marked ? 1 : 0;
        recordsChanged(m_sendCursor, m_sendCursor);
    }
}

void RecordList::setActiveAtCursor(bool active) {
    if (CRecordItem* record = recordAtCursor()) {
        record->m_active = active ? 1 : 0;
        recordsChanged(m_sendCursor, m_sendCursor);
    }
}

// Only parks the records: the list and the observer see nothing of them until
// TransferLoadedRecords. A second call replaces what was parked before.
void RecordList::setLoadBuffer(std::vector<CRecordItem> records) {
    m_pLoadBuffer = std::make_unique<std::vector<CRecordItem>>(std::move(records));
}

void RecordList::TransferLoadedRecords() {
    if (m_pLoadBuffer && !m_pLoadBuffer->empty()) {
        const int first = GetCount();
        // Both ends are inclusive: 5 records loaded behind 3 present ones are announced as 3 to 7.
        // Appending shifts no earlier index, so the cursor and tickets need no change.
        const int last = first + static_cast<int>(m_pLoadBuffer->size()) - 1;
        if (m_observer)
            m_observer->beginInsertRecords(first, last);
        // An empty list takes over the whole array instead of moving the records one by one.
        if (m_records.empty()) {
            m_records = std::move(*m_pLoadBuffer);
        } else {
            m_records.reserve(m_records.size() + m_pLoadBuffer->size());
            for (CRecordItem& record : *m_pLoadBuffer)
                m_records.push_back(std::move(record));
        }
        if (m_observer)
            m_observer->endInsertRecords();
    }
    // Dropped even when it was empty, so a repeated call appends nothing twice.
    m_pLoadBuffer.reset();
    addPlaceholderIfEmpty();
}

std::vector<CRecordItem> RecordList::copyRecords() const {
    return m_records;
}

std::vector<CRecordItem> RecordList::takeRecords() {
    if (m_observer)
        m_observer->beginResetRecords();
    moveTickets(nullptr);
    std::vector<CRecordItem> taken = std::move(m_records);
    // A fresh array leaves the list empty and without the old storage. No placeholder is added
    // here; a caller that needs one adds it or puts records back.
    m_records = std::vector<CRecordItem>();
    resetCursorState();
    if (m_observer)
        m_observer->endResetRecords();
    return taken;
}

void RecordList::resetCursorState() {
    m_sendCursor = -1;
    m_cursorRecordGone = false;
}

LPARAM RecordList::ticketFor(const CRecordItem* record) {
    const int index = indexOf(record);
    if (index < 0)
        return 0;
    // Numbers are unique across every list of the run, so a ticket never finds another list's
    // record.
    static std::atomic<LPARAM> next{0};
    // Numbers start at 1, which leaves 0 to mean "no record".
    const LPARAM ticket = ++next;
    // New tickets go to the back, so the front one is the oldest. Whoever still holds it gets null
    // from recordForTicket.
    if (m_tickets.size() >= kMaxTickets)
        m_tickets.erase(m_tickets.begin());
    m_tickets.emplace_back(ticket, index);
    return ticket;
}

CRecordItem* RecordList::recordForTicket(LPARAM ticket) {
    const auto it = std::find_if(m_tickets.begin(), m_tickets.end(),
                                 [ticket](const auto& t) { return t.first == ticket; });
    if (ticket == 0 || it == m_tickets.end())
        return nullptr;
    const int index = it->second;
    // A ticket is good for one use: asking again with the same number gives null.
    m_tickets.erase(it);
    return recordPtr(index);
}

void RecordList::moveTickets(const std::function<int(int)>& newIndex) {
    // An empty function means that no old position carries over, as when the whole list is
    // replaced or taken, so all tickets go.
    if (!newIndex) {
        m_tickets.clear();
        return;
    }
    // newIndex has to return the record's place after the change, or a negative number for a
    // record that is gone.
    for (auto& ticket : m_tickets)
        ticket.second = newIndex(ticket.second);
    std::erase_if(m_tickets, [](const auto& t) { return t.second < 0; });
}

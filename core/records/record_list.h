#pragma once
// The record list model: the ordered records of one mailing, held side by side in one array
// (40 bytes a short record, see record_item.h), with the placeholder rule, the send cursor and the
// load buffer. No widgets: the record list control
// shows this model and forwards its edits to it, and the commands reach the records through it.
//
// Placeholder rule: outside an operation that empties and refills the list, the list holds at
// least one record. DeleteSelectedRecords, replaceAllRecords and TransferLoadedRecords add the
// placeholder (an empty, active, unmarked record) when they leave the list empty; the building
// blocks DeleteRecord, DeleteAllRecords and removeRecordsIf do not, and their callers (the
// operations of record_operations.h, the import) refill the list or call addPlaceholderIfEmpty.
// A new list is empty until TransferLoadedRecords runs (the destinations view's initial update).
//
// The send cursor (m_sendCursor) is the index of the record last handed out by nextRecord, -1 when
// idle. It follows its record when records are inserted or deleted in front of it, so that a
// record state set after the user edited the list reaches the record that was handed out; when
// that record itself is deleted the walk goes on with the record that followed it and
// setMarkedAtCursor and setActiveAtCursor do nothing until the next nextRecord. When every record
// goes at once (DeleteAllRecords, replaceAllRecords: import, clear) the cursor goes idle, so a
// running walk goes on from the first record of the new list.
//
// Everything here runs on the thread that owns the list (the user-interface thread); the send
// worker reaches it only through its host (mailing/send_host.h), whose calls run there.
#include "core/platform/win_types.h"
#include "core/records/record_item.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Told about every change, in the pairs an item model needs (Begin before the change, End after).
// recordsChanged covers text or flag changes of records first..last. markDocumentModified is asked
// for by the operations that the user should be prompted to save after.
class RecordListObserver {
public:
    virtual ~RecordListObserver() = default;
    virtual void beginInsertRecords(int /*first*/, int /*last*/) {}
    virtual void endInsertRecords() {}
    virtual void beginRemoveRecords(int /*first*/, int /*last*/) {}
    virtual void endRemoveRecords() {}
    virtual void beginResetRecords() {}
    virtual void endResetRecords() {}
    virtual void recordsChanged(int /*first*/, int /*last*/) {}
    virtual void markDocumentModified() {}
};

class RecordList {
public:
    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    // The observer is not owned; null for none.
    void setObserver(RecordListObserver* observer) { m_observer = observer; }

    int GetCount() const { return static_cast<int>(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }
    // 0 <= index < GetCount(). Announce changes made through it with RecordsChanged.
    // The reference (and any pointer to a record) stays valid until records are added, deleted
    // or reordered: the records are held in one array.
    CRecordItem& GetRecord(int index) { return m_records[static_cast<size_t>(index)]; }
    const CRecordItem& GetRecord(int index) const { return m_records[static_cast<size_t>(index)]; }
    // Null outside the list.
    CRecordItem* recordPtr(int index);
    // Position of a record of this list, -1 when the pointer is not to one of its records.
    int indexOf(const CRecordItem* record) const;
    // Every record in list order, read only (storing the mailing without a copy).
    const std::vector<CRecordItem>& records() const { return m_records; }

    // Appends the record; the list takes it over. A null record is ignored.
    void AddRecord(std::unique_ptr<CRecordItem> record);
    // Inserts before index; an index at or past the end (or below 0) appends.
    void InsertRecord(std::unique_ptr<CRecordItem> record, int index);
    // Deletes the record at index; an index outside the list does nothing.
    void DeleteRecord(int index);
    // Deletes every record and leaves the list empty (no placeholder); resets the send cursor.
    void DeleteAllRecords();
    // Replaces every record at once (import); adds the placeholder when records is empty and resets
    // the send cursor. Null entries are dropped.
    void replaceAllRecords(std::vector<std::unique_ptr<CRecordItem>> records);
    void replaceRecords(std::vector<CRecordItem> records);
    // Deletes the records at the selected indexes (any order; duplicates and indexes outside the
    // list are ignored), adds the placeholder if the list became empty, and returns the new caret:
    // the record the caret was on, or the one that followed it when that one was deleted, or the
    // last record when nothing followed it; 0 when the caret was below 0.
    int DeleteSelectedRecords(std::vector<int> selected, int caret);
    // Deletes every record for which remove(record) is true, in one pass; returns how many went.
    // Does not add the placeholder.
    int removeRecordsIf(const std::function<bool(const CRecordItem&)>& remove);
    // Puts the records into a new order: position i receives the record that was at order[i].
    // order must be a permutation of 0..count-1; anything else is ignored. The send cursor moves
    // with its record.
    void reorderRecords(const std::vector<int>& order);
    // Adds the placeholder when the list is empty; true when it did.
    bool addPlaceholderIfEmpty();

    // Announces that records first..last changed (text or flags), e.g. after GetRecord edits.
    void recordsChanged(int first, int last);
    // Asks the owner to mark the document modified.
    void markModified();

    // The send cursor (WM_NEXT_RECORD 0): moves to the next active record with a non-empty text
    // and returns it; returns null and goes idle when none is left. An idle walk starts at record
    // 0. Changes no record and does not mark the document modified.
    CRecordItem* nextRecord();
    // The record nextRecord would hand out now, without moving the cursor; null when none.
    const CRecordItem* peekNextRecord() const;
    // WM_NEXT_RECORD with a non-zero wParam: back to idle.
    void resetCursor();
    // The record at the cursor becomes marked or unmarked (WM_SET_RECORD_STATE 1, v), active or
    // inactive (WM_SET_RECORD_STATE 0, v). Each does nothing outside a walk, announces the change
    // (repaint) and does not mark the document modified.
    void setMarkedAtCursor(bool marked);
    void setActiveAtCursor(bool active);
    // The cursor's index, -1 when idle.
    int GetSendCursor() const { return m_sendCursor; }

    // Load buffer: records read from a file before the list is shown. setLoadBuffer replaces any
    // earlier buffer; TransferLoadedRecords appends the buffered records in order behind the
    // records already in the list, drops the buffer and adds the placeholder if the list is empty.
    // An empty list takes the buffer's array itself, so the records are never held twice.
    void setLoadBuffer(std::vector<CRecordItem> records);
    bool hasLoadBuffer() const { return m_pLoadBuffer != nullptr; }
    void TransferLoadedRecords();

    // A copy of every record in list order (storing the mailing).
    std::vector<CRecordItem> copyRecords() const;
    // Every record in list order, moved out of a list that is done with: the list is left empty
    // (no placeholder) with its cursor reset. The array itself is handed over, so the records are
    // never held twice (a console run of a large mailing that stores them back).
    std::vector<CRecordItem> takeRecords();

    // A record named in a posted message (WM_PREVIEW_RECORD) travels as a ticket, which fits in
    // an LPARAM. recordForTicket looks the record up again when the message is handled and gives
    // null when it has been deleted since (or the ticket is not this list's, or was used), so a
    // record deleted between the posting and the handling is never touched. A ticket is good for
    // one lookup; the list keeps only its last kMaxTickets unused tickets. Tickets are never 0.
    LPARAM ticketFor(const CRecordItem* record);
    CRecordItem* recordForTicket(LPARAM ticket);
    static constexpr std::size_t kMaxTickets = 16;

private:
    void resetCursorState();
    // The record at the cursor while a walk is on it; null otherwise.
    CRecordItem* recordAtCursor();
    // The tickets follow their records as the send cursor does: newIndex gives a record's new
    // position, -1 when it is deleted (its ticket goes). Null: every ticket goes.
    void moveTickets(const std::function<int(int)>& newIndex);

    std::vector<CRecordItem> m_records;
    std::unique_ptr<std::vector<CRecordItem>> m_pLoadBuffer;
    int m_sendCursor = -1;
    // The record last handed out was deleted; m_sendCursor is the one before the gap.
    bool m_cursorRecordGone = false;
    RecordListObserver* m_observer = nullptr;
    std::vector<std::pair<LPARAM, int>> m_tickets; // ticket, index of its record
};

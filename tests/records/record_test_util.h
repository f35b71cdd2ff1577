/*
 * Fills record lists from literals, reads their texts back for comparison, and watches the
 * notifications a list sends. The fill helpers hand over one newly allocated item per entry, in
 * order, and the list becomes its owner. The observer reads the list's count inside each callback,
 * so it relies on the begin call coming before the change and the end call after it.
 */
#pragma once
// Building and reading record lists in tests.
#include "core/records/record_list.h"

#include <memory>
#include <string>
#include <vector>

struct RecordSpec {
    std::string text;
    int active = 1;
    int marked = 0;
};

inline void Fill(RecordList& list, const std::vector<RecordSpec>& records) {
    for (const RecordSpec& r : records)
        list.AddRecord(std::make_unique<CRecordItem>(r.text, r.active, r.marked));
}

inline void FillTexts(RecordList& list, const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        list.AddRecord(std::make_unique<CRecordItem>(t, 1, 0));
}

inline std::vector<std::string> Texts(const RecordList& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts.push_back(list.GetRecord(i).m_text.str());
    return texts;
}

// The texts of records held outside a list (an import's).
inline std::vector<std::string> Texts(const std::vector<CRecordItem>& records) {
    std::vector<std::string> texts;
    for (const CRecordItem& r : records)
        texts.push_back(r.m_text.str());
    return texts;
}

inline bool IsOnlyPlaceholder(const RecordList& list) {
    return list.GetCount() == 1 && list.GetRecord(0) == CRecordItem{};
}

// Counts the modification requests and checks that every change comes in a matched pair with the
// record count that the pair announces.
class CheckingObserver : public RecordListObserver {
public:
    explicit CheckingObserver(const RecordList& list) : m_list(list) {}

    void beginInsertRecords(int first, int last) override {
        Begin();
        // Taken before the change: with 3 records, announcing 3 to 4 expects 3 + 2 = 5 at the end
        // call.
        m_expected = m_list.GetCount() + (last - first + 1);
        // first may equal the count, which is an insertion at the end; a removal has to name
        // existing records.
        ok = ok && first >= 0 && first <= m_list.GetCount() && last >= first;
    }
    void endInsertRecords() override { End(); }
    void beginRemoveRecords(int first, int last) override {
        Begin();
        m_expected = m_list.GetCount() - (last - first + 1);
        ok = ok && first >= 0 && last < m_list.GetCount() && last >= first;
    }
    void endRemoveRecords() override { End(); }
    void beginResetRecords() override {
        Begin();
        // A reset may leave any number of records, so -1 switches off the count comparison in
        // End().
        m_expected = -1;
    }
    void endResetRecords() override { End(); }
    void recordsChanged(int first, int last) override {
        ok = ok && !m_open && first >= 0 && first <= last && last < m_list.GetCount();
        ++changes;
    }
    void markDocumentModified() override { ++modified; }

    // Once false it stays false, so a test can look at it once at the end.
    bool ok = true;
    int modified = 0;
    int changes = 0;

private:
    void Begin() {
        ok = ok && !m_open;
        m_open = true;
    }
    void End() {
        ok = ok && m_open && (m_expected < 0 || m_expected == m_list.GetCount());
        m_open = false;
    }
    const RecordList& m_list;
    bool m_open = false;
    int m_expected = -1;
};

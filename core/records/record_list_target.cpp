/*
 * Turns two window messages into send-cursor calls: WM_NEXT_RECORD advances or resets the cursor,
 * and WM_SET_RECORD_STATE then changes the record it stopped at.
 */
#include "core/records/record_list_target.h"

#include "core/platform/messages.h"

#include <string>

RecordListTarget::RecordListTarget(RecordList& list)
    : m_list(list), m_target([this](UINT msg, WPARAM wParam, LPARAM lParam) {
          // m_list is declared before m_target, so it is bound before this can run.
          return handleMessage(m_list, msg, wParam, lParam);
      }) {}

LRESULT RecordListTarget::handleMessage(RecordList& list, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NEXT_RECORD) {
        if (wParam != 0) {
            list.resetCursor();
            return 0;
        }
        const CRecordItem* record = list.nextRecord();
        if (record == nullptr)
            return 0;
        if (lParam != 0)
            *reinterpret_cast<std::string*>(lParam) = record->m_text;
        return 1;
    }
    if (msg == WM_SET_RECORD_STATE) {
        // lParam reads oppositely in the two branches: 1 marks the record here but deactivates it
        // below.
        if (wParam != 0)
            list.setMarkedAtCursor(lParam != 0);
        else
            list.setActiveAtCursor(lParam == 0);
        return 0;
    }
    return 0;
}

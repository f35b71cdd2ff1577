#pragma once
// The record list control of the destinations view: shows the mailing's records (the model in
// records/record_list.h), edits a record in place, and answers the send cursor's messages on its
// window handle.
#include "platform/window_message.h"
#include "records/record_list.h"

#include <QListView>

#include <memory>

class CRecordListTarget;

class CRecordListBox : public QListView {
    Q_OBJECT
public:
    explicit CRecordListBox(QWidget* parent = nullptr);
    ~CRecordListBox() override;

    CRecordList& model() { return m_list; }
    const CRecordList& model() const { return m_list; }

    // Commits and closes the in-place edit; returns the index of the record it edited, -1 when
    // none was open.
    int EndEdit();

    // Answers WM_NEXT_RECORD and WM_SET_RECORD_STATE.
    HWND hwnd() const;

private:
    CRecordList m_list;
    std::unique_ptr<CRecordListTarget> m_target;
};

#pragma once
// The record pane (bottom left of a mailing window): the record list control with the record
// commands that work on the whole list.
#include "frame/form_view.h"

class CRecordListBox;

class CDestinationsView : public CFormView {
    Q_OBJECT
public:
    CDestinationsView(CBrevolinDoc* doc, QWidget* parent);
    ~CDestinationsView() override;

    CRecordListBox& recordList() { return *m_recordList; }

    void ClearRecords();
    void SetAllActive(int active);
    void InvertAll();
    void DeactivateDuplicates();

    // Moves the loaded records into the list.
    void OnInitialUpdate() override;

private:
    CRecordListBox* m_recordList = nullptr;
};

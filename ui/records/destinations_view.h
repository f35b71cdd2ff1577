#pragma once
// The record pane (form 131, bottom left of a mailing window): the bold "Records:" label above the
// record list control, which fills the pane with equal margins. The view owns the records; the
// document stores and loads them through recordList().model(), the Send command takes
// recordList().hwnd(), and the Records menu calls the whole-list operations below.
//
// A click on a record's magnifier posts WM_PREVIEW_RECORD to hwnd(); OnPreviewRecord validates and
// merges the message for that record with RecordMerger, exactly as a send would, and shows it in
// CMessagePreviewDlg.
#include "core/platform/window_message.h"
#include "ui/frame/form_view.h"
#include "ui/res/dialog_template.h"

#include <memory>

class CRecordListBox;
class QLabel;

// Template 131 and its control ids.
inline constexpr int IDD_DESTINATIONS_VIEW = 131;
inline constexpr int IDC_DESTINATIONS_RECORD_LIST = 1006;
inline constexpr int IDC_DESTINATIONS_RECORDS_LABEL = 1030;

class CDestinationsView : public CFormView {
    Q_OBJECT
public:
    CDestinationsView(CBrevolinDoc* doc, QWidget* parent);
    ~CDestinationsView() override;

    CRecordListBox& recordList() { return *m_recordList; }
    // Receives WM_PREVIEW_RECORD.
    HWND hwnd() const { return m_target->hwnd(); }

    // Marks the mailing modified.
    void SetModified();

    void ClearRecords();
    void SetAllActive(int active);
    void InvertAll();
    void DeactivateDuplicates();

    // Moves the loaded records into the list and points it at the data field pane's separator and
    // e-mail field and at the document's field list.
    void OnInitialUpdate() override;
    // Closes the in-place edit whenever the pane becomes or stops being the active one.
    void OnActivateView(bool activate);
    // WM_PREVIEW_RECORD: lParam is the record whose magnifier was clicked. Result 0.
    LRESULT OnPreviewRecord(WPARAM wParam, LPARAM lParam);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    CRecordListBox* m_recordList = nullptr;
    QLabel* m_label = nullptr;
    std::unique_ptr<MessageTarget> m_target;
};

extern const DlgTemplate kDestinationsForm;

#pragma once
// The record list control of the destinations view: every record of the mailing in one 16-pixel
// row, its text with the e-mail field in blue, and three cells at the right edge: the preview
// button (posts WM_PREVIEW_RECORD to the view), the active light (green or red) and the marked
// box. Records are edited in place (InPlaceListBox), selected in ranges with Shift and one by
// one with Ctrl, and deleted with Delete.
//
// The records live in the RecordList that model() returns; every change made there shows at
// once. hwnd() is the handle the send's window host (for the worker) and the field preview send
// WM_NEXT_RECORD and WM_SET_RECORD_STATE to, on this thread (answered by RecordListTarget).
//
//   CRecordListBox list(parent);
//   list.setReferences(&separator, &emailField, &fieldList);   // not owned; must outlive it
//   list.setPreviewTarget(view's handle);
//   list.model().setLoadBuffer(records); list.TransferLoadedRecords();
#include "core/platform/win_types.h"
#include "core/records/record_list.h"
#include "core/records/record_list_target.h"
#include "ui/records/in_place_list_box.h"
#include "ui/records/record_list_model.h"

#include <memory>
#include <string>
#include <vector>

class CRecordListBox : public InPlaceListBox {
    Q_OBJECT
public:
    explicit CRecordListBox(QWidget* parent = nullptr);
    ~CRecordListBox() override;

    // The records. (The Qt item model is itemModel().)
    RecordList& model() { return m_list; }
    const RecordList& model() const { return m_list; }
    RecordListModel* itemModel() const { return m_model.get(); }

    HWND hwnd() const { return m_target.hwnd(); }

    // The database view's separator and e-mail field name and the document's field list, which
    // decide the e-mail field's colour. Null until the view's initial update.
    void setReferences(const std::string* separator, const std::string* emailField,
                       const std::vector<std::string>* fieldList);
    // Where WM_PREVIEW_RECORD goes (the destinations view's handle).
    void setPreviewTarget(HWND target) { m_previewTarget = target; }

    // The row whose preview is open, -1 when none; setting it repaints the magnifiers.
    int previewIndex() const { return m_previewIndex; }
    void setPreviewIndex(int row);

    // Moves the loaded records into the list (one empty record when none) and puts the caret on
    // the first row.
    void TransferLoadedRecords();
    // Deletes the selected records (the placeholder if none is left); the caret stays on its
    // record or on the one that followed it.
    void DeleteSelectedRecords();

    // The caret row: the list's current row, the first row when there is none yet.
    int currentRow() const override;
    int GetCurSel() const { return m_list.GetCount() > 0 ? currentRow() : -1; }
    // Makes row the caret row and the only selected one, scrolled into view.
    void SetCurSel(int row);
    // Rows that are selected, in ascending order.
    std::vector<int> selectedRows() const;

protected:
    int itemCount() const override { return m_list.GetCount(); }
    std::string itemText(int row) const override;
    void setItemText(int row, const std::string& text) override;
    void deleteItem(int row) override;
    void insertItem(int row, const std::string& text) override;
    void deleteSelectedItems() override { DeleteSelectedRecords(); }
    void cellClicked(int row, int cell) override;
    RowLook rowLook(int row) const override;
    void setCurrentRow(int row) override;
    void editOpened() override { markModified(); }
    void itemSplit() override { markModified(); }

private:
    RecordList m_list;
    std::unique_ptr<RecordListModel> m_model;
    RecordListTarget m_target;

    int m_previewIndex = -1;
    HWND m_previewTarget = 0;
    const std::string* m_pSeparator = nullptr;
    const std::string* m_pEmailField = nullptr;
    const std::vector<std::string>* m_pFieldList = nullptr;
};

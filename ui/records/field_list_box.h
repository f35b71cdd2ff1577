#pragma once
// The field list control of the database view: the data field names in record order, edited in
// place like the record list (InPlaceListBox) with single selection, each with a magnifier that
// posts WM_PREVIEW_FIELD (the field's index) to the view. The name of the e-mail field shows in
// blue. Empty names are allowed (they take no record field); the control always holds at least one
// item once its view has been set up.
//
// What follows a change is the view's: fieldsChanged() after a split or a deletion,
// editCommitted() after an edit has been closed (the view then rebuilds its field list).
#include "core/platform/win_types.h"
#include "ui/records/in_place_list_box.h"

#include <memory>
#include <string>
#include <vector>

class FieldNameModel;

class CFieldListBox : public InPlaceListBox {
    Q_OBJECT
public:
    explicit CFieldListBox(QWidget* parent = nullptr);
    ~CFieldListBox() override;

    void AddField(const std::string& name);
    // Inserts before index; an index at or past the end appends.
    void InsertField(const std::string& name, int index);
    void DeleteField(int index);
    void DeleteAllFields();
    // Deletes the selected field, keeps one empty name when none is left and selects the field
    // that took its place (or the last one). Does nothing when no field is selected.
    void DeleteSelectedField();
    // The name; empty for an empty name or an index outside the list.
    std::string GetFieldName(int index) const;
    int GetCount() const;
    // Every item's name in order, empty names included (storing the mailing).
    std::vector<std::string> copyFields() const;

    // Names read from a file before the view is set up; TransferLoadedFields appends them (one
    // empty name when the control is still empty) and drops the buffer.
    void setLoadBuffer(std::vector<std::string> names);
    bool hasLoadBuffer() const { return m_pLoadBuffer != nullptr; }
    void TransferLoadedFields();

    // The view's e-mail field name (not owned), which decides the blue name.
    void setEmailField(const std::string* emailField);
    void setPreviewTarget(HWND target) { m_previewTarget = target; }
    int previewIndex() const { return m_previewIndex; }
    void setPreviewIndex(int row);

    // The selected item, -1 when none.
    int currentRow() const override;
    int GetCurSel() const { return currentRow(); }
    // Selects the row (none for an index outside the list) and scrolls it into view.
    void SetCurSel(int row);
    // Renames an item; an index outside the list does nothing.
    void setFieldName(int index, const std::string& name);

signals:
    void fieldsChanged();
    void editCommitted();
    // A name was changed in place (before the edit closes and editCommitted follows).
    void fieldRenamed(const std::string& before, const std::string& after);

protected:
    int itemCount() const override { return GetCount(); }
    std::string itemText(int row) const override { return GetFieldName(row); }
    void setItemText(int row, const std::string& text) override;
    void deleteItem(int row) override { DeleteField(row); }
    void insertItem(int row, const std::string& text) override { InsertField(text, row); }
    void deleteSelectedItems() override;
    void cellClicked(int row, int cell) override;
    RowLook rowLook(int row) const override;
    void setCurrentRow(int row) override;
    void editClosed() override { emit editCommitted(); }
    void itemEdited(int, const std::string& before, const std::string& after) override {
        emit fieldRenamed(before, after);
    }
    void itemSplit() override { emit fieldsChanged(); }
    void editAlreadyOpen() override;
    void editLostFocus() override { EndEdit(); }

private:
    std::unique_ptr<FieldNameModel> m_names;
    std::unique_ptr<std::vector<std::string>> m_pLoadBuffer;
    const std::string* m_pEmailField = nullptr;
    int m_previewIndex = -1;
    HWND m_previewTarget = 0;
};

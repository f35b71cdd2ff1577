#pragma once
// The data field list control of the database view: one data field name per item, edited in
// place, with the load buffer that holds the names read from a file until the view shows them.
#include <QListView>

#include <memory>
#include <string>
#include <vector>

class CFieldListBox : public QListView {
    Q_OBJECT
public:
    explicit CFieldListBox(QWidget* parent = nullptr);
    ~CFieldListBox() override;

    // Names read from a file, shown by TransferLoadedFields (the view's initial update).
    void SetLoadBuffer(std::vector<std::string> names);
    bool HasLoadBuffer() const { return m_pLoadBuffer != nullptr; }
    // Appends the buffered names and drops the buffer; an empty list gets one empty name.
    void TransferLoadedFields();

    // Every item in order, the empty placeholder included (storing the mailing).
    std::vector<std::string> CopyFields() const;
    // The name of item i, empty outside the list.
    std::string GetFieldName(int index) const;
    int GetCount() const;
    // The selected item, -1 when none is.
    int GetCurSel() const;

    // Commits and closes the in-place edit; returns the item it edited, -1 when none was open.
    int EndEdit();

private:
    std::vector<std::string> m_items;
    std::unique_ptr<std::vector<std::string>> m_pLoadBuffer;
};

/*
 * Keeps the data field names in a one-column model and supplies the in-place list with the
 * operations it needs on them. Every change to the names passes through the model, which announces
 * it to the view, so selection and painting follow. The list checks the indexes; the model trusts
 * its callers. Setting up the control and deleting the selected field both put one empty name back
 * when none is left, while DeleteAllFields leaves the list empty.
 */
#include "ui/records/field_list_box.h"

#include "core/platform/messages.h"
#include "core/platform/qt_text.h"
#include "core/platform/window_message.h"
#include "ui/records/notify_edit.h"
#include "ui/res/list_bitmaps.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>

// The names behind the field list, one row each.
class FieldNameModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_names.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
            return QVariant();
        return qtFromCore(m_names[static_cast<size_t>(index.row())]);
    }

    // The row is not checked here: callers must pass one from 0 to rowCount() - 1.
    const std::string& name(int row) const { return m_names[static_cast<size_t>(row)]; }
    const std::vector<std::string>& names() const { return m_names; }

    // The begin and end calls must enclose the change to the vector, or the view's selection and
    // row count would no longer match the names. The same holds for remove() and clear().
    void insert(int row, const std::string& name) {
        beginInsertRows(QModelIndex(), row, row);
        m_names.insert(m_names.begin() + row, name);
        endInsertRows();
    }
    void remove(int row) {
        beginRemoveRows(QModelIndex(), row, row);
        m_names.erase(m_names.begin() + row);
        endRemoveRows();
    }
    void clear() {
        beginResetModel();
        m_names.clear();
        endResetModel();
    }
    void setName(int row, const std::string& name) {
        m_names[static_cast<size_t>(row)] = name;
        emit dataChanged(index(row), index(row));
    }

private:
    std::vector<std::string> m_names;
};

CFieldListBox::CFieldListBox(QWidget* parent)
    : InPlaceListBox(1, parent), m_names(std::make_unique<FieldNameModel>()) {
    setObjectName(QStringLiteral("IDC_1007"));
    setModel(m_names.get());
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// m_names is destroyed before the base class view, so the view lets go of the model first.
CFieldListBox::~CFieldListBox() {
    setModel(nullptr);
}

void CFieldListBox::AddField(const std::string& name) {
    InsertField(name, GetCount());
}

// A negative index appends too: with three names, both -1 and 7 insert at 3.
void CFieldListBox::InsertField(const std::string& name, int index) {
    if (index < 0 || index > GetCount())
        index = GetCount();
    m_names->insert(index, name);
}

void CFieldListBox::DeleteField(int index) {
    if (index < 0 || index >= GetCount())
        return;
    m_names->remove(index);
}

void CFieldListBox::DeleteAllFields() {
    m_names->clear();
}

// Deleting row 2 of three leaves two names, so the selection moves to row 1. Deleting the only
// name puts an empty one in its place and selects row 0.
void CFieldListBox::DeleteSelectedField() {
    int row = currentRow();
    if (row < 0)
        return;
    DeleteField(row);
    if (GetCount() == 0)
        AddField(std::string());
    if (row > GetCount() - 1)
        row = GetCount() - 1;
    setCurrentRow(row);
}

std::string CFieldListBox::GetFieldName(int index) const {
    if (index < 0 || index >= GetCount())
        return std::string();
    return m_names->name(index);
}

int CFieldListBox::GetCount() const {
    return m_names->rowCount();
}

std::vector<std::string> CFieldListBox::copyFields() const {
    return m_names->names();
}

void CFieldListBox::setLoadBuffer(std::vector<std::string> names) {
    m_pLoadBuffer = std::make_unique<std::vector<std::string>>(std::move(names));
}

// The buffer is dropped after the transfer, so a second call does not append the names again.
void CFieldListBox::TransferLoadedFields() {
    if (m_pLoadBuffer) {
        for (const std::string& name : *m_pLoadBuffer)
            AddField(name);
        m_pLoadBuffer.reset();
    }
    if (GetCount() == 0)
        AddField(std::string());
}

// Only the pointer is kept, so the string must outlive its use here. A later change of its text is
// not noticed by the list; the owner has to have it repainted.
void CFieldListBox::setEmailField(const std::string* emailField) {
    m_pEmailField = emailField;
    viewport()->update();
}

void CFieldListBox::setPreviewIndex(int row) {
    if (row == m_previewIndex)
        return;
    repaintStateColumn(m_previewIndex);
    m_previewIndex = row;
    repaintStateColumn(m_previewIndex);
}

// Goes by the selection and not by the view's current index, which can remain set after the
// selection has been cleared.
int CFieldListBox::currentRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CFieldListBox::setCurrentRow(int row) {
    if (row < 0 || row >= GetCount()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(m_names->index(row), QItemSelectionModel::ClearAndSelect);
}

void CFieldListBox::SetCurSel(int row) {
    setCurrentRow(row);
    if (row >= 0 && row < GetCount())
        scrollTo(m_names->index(row));
}

void CFieldListBox::setFieldName(int index, const std::string& name) {
    if (index >= 0 && index < GetCount())
        setItemText(index, name);
}

void CFieldListBox::setItemText(int row, const std::string& text) {
    if (m_names->name(row) != text)
        m_names->setName(row, text);
}

void CFieldListBox::deleteSelectedItems() {
    DeleteSelectedField();
    emit fieldsChanged();
}

// The message is posted, not sent, so the click is finished and the magnifier's repaint requested
// before the preview begins.
void CFieldListBox::cellClicked(int row, int) {
    setPreviewIndex(row);
    PostMessage(m_previewTarget, WM_PREVIEW_FIELD, 0, row);
}

void CFieldListBox::editAlreadyOpen() {
    inPlaceEdit()->setNotify(1);
}

// The comparison is on the exact bytes, so if several fields share the e-mail field's name, they
// are all blue.
InPlaceListBox::RowLook CFieldListBox::rowLook(int row) const {
    RowLook look;
    const std::string& name = m_names->name(row);
    const bool isEmail = m_pEmailField && name == *m_pEmailField;
    look.runs.push_back({name, isEmail ? kListEmailText : kListText});
    look.cellBitmaps = {IDB_PREVIEW};
    if (row == m_previewIndex)
        look.invertedCell = 0;
    return look;
}

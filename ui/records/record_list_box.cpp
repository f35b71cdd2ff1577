/*
 * Shows records as rows of a table view and turns clicks and edits on them into changes of the
 * records. The base class calls the hooks here, which read or change m_list, while the Qt model
 * built on the same list keeps the view's rows in step. Painting bypasses that model: rowLook()
 * reads the record from m_list and picks the text colours with the strings given to
 * setReferences(). A preview click leaves as a posted message, and m_previewIndex remembers which
 * row shows its preview cell inverted.
 */
#include "ui/records/record_list_box.h"

#include "core/platform/messages.h"
#include "core/platform/window_message.h"
#include "core/records/record_fields.h"
#include "ui/res/list_bitmaps.h"

#include <QItemSelectionModel>

namespace {

// Cell positions from the left. They must match the order of cellBitmaps in rowLook() and the cell
// count of 3 passed to the base class.
enum RecordCell { PreviewCell = 0, ActiveCell = 1, MarkedCell = 2 };

} // namespace

// m_list has to stay declared before m_model and m_target: both are built on it, and reverse
// destruction order lets it outlive them.
CRecordListBox::CRecordListBox(QWidget* parent)
    : InPlaceListBox(3, parent), m_model(std::make_unique<RecordListModel>(m_list)),
      m_target(m_list) {
    setObjectName(QStringLiteral("IDC_1006"));
    setModel(m_model.get());
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_model.get(), &RecordListModel::documentModified, this, &CRecordListBox::modified);
    // A list that was emptied and refilled starts again with the caret on its first row.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] {
        // Connected after setModel(), so the view's own reset handling, which drops the current
        // index, has already run. An empty list has no row 0 to go to.
        if (m_list.GetCount() > 0)
            selectionModel()->setCurrentIndex(m_model->index(0), QItemSelectionModel::NoUpdate);
    });
}

CRecordListBox::~CRecordListBox() {
    // The view goes before the model it shows.
    setModel(nullptr);
}

void CRecordListBox::setReferences(const std::string* separator, const std::string* emailField,
                                   const std::vector<std::string>* fieldList) {
    m_pSeparator = separator;
    m_pEmailField = emailField;
    m_pFieldList = fieldList;
    viewport()->update();
}

void CRecordListBox::setPreviewIndex(int row) {
    if (row == m_previewIndex)
        return;
    // rowLook() compares its row with m_previewIndex, so both the row losing the inverted cell and
    // the one gaining it need a repaint.
    repaintStateColumn(m_previewIndex);
    m_previewIndex = row;
    repaintStateColumn(m_previewIndex);
}

void CRecordListBox::TransferLoadedRecords() {
    m_list.TransferLoadedRecords();
    // A caret already in place is kept; otherwise row 0 gets it, and NoUpdate leaves that row
    // unselected.
    if (m_list.GetCount() > 0 && !currentIndex().isValid())
        selectionModel()->setCurrentIndex(m_model->index(0), QItemSelectionModel::NoUpdate);
}

std::vector<int> CRecordListBox::selectedRows() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // Ranges can come in the order they were selected: rows 5 to 6 picked before row 2 give 5, 6,
    // 2, which becomes 2, 5, 6.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CRecordListBox::DeleteSelectedRecords() {
    // The list takes the selected rows and the caret as they stand before the deletion and returns
    // the caret's row after it. NoUpdate then places the caret without selecting anything.
    const int caret = m_list.DeleteSelectedRecords(selectedRows(), currentRow());
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(m_model->index(caret), QItemSelectionModel::NoUpdate);
}

int CRecordListBox::currentRow() const {
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.row();
    return m_list.GetCount() > 0 ? 0 : -1;
}

void CRecordListBox::setCurrentRow(int row) {
    if (row < 0 || row >= m_list.GetCount())
        return;
    selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
}

void CRecordListBox::SetCurSel(int row) {
    if (row < 0 || row >= m_list.GetCount())
        return;
    setCurrentRow(row);
    scrollTo(m_model->index(row));
}

std::string CRecordListBox::itemText(int row) const {
    return m_list.GetRecord(row).m_text.str();
}

void CRecordListBox::setItemText(int row, const std::string& text) {
    CRecordItem& record = m_list.GetRecord(row);
    // Text that did not change is not reported as a change.
    if (record.m_text == text)
        return;
    record.m_text = text;
    m_list.recordsChanged(row, row);
}

void CRecordListBox::deleteItem(int row) {
    m_list.DeleteRecord(row);
}

void CRecordListBox::insertItem(int row, const std::string& text) {
    m_list.InsertRecord(std::make_unique<CRecordItem>(text, 1, 0), row);
}

void CRecordListBox::cellClicked(int row, int cell) {
    CRecordItem& record = m_list.GetRecord(row);
    switch (cell) {
    case MarkedCell:
        record.m_marked = !record.m_marked;
        m_list.recordsChanged(row, row);
        markModified();
        break;
    case ActiveCell:
        record.m_active = !record.m_active;
        m_list.recordsChanged(row, row);
        markModified();
        break;
    default:
        // The record travels as a ticket that the view redeems: the list may change before the
        // posted message arrives.
        PostMessage(m_previewTarget, WM_PREVIEW_RECORD, 0, m_list.ticketFor(&record));
        setPreviewIndex(row);
        break;
    }
}

InPlaceListBox::RowLook CRecordListBox::rowLook(int row) const {
    RowLook look;
    const CRecordItem& record = m_list.GetRecord(row);
    // This also guards the dereferences below, since the pointers are null until setReferences()
    // has been called.
    const bool haveFields = m_pSeparator && !m_pSeparator->empty() && m_pFieldList &&
                            !m_pFieldList->empty() && m_pEmailField && !m_pEmailField->empty();
    if (haveFields) {
        const EmailFieldSplitView parts =
            splitAroundEmailFieldView(record.m_text, *m_pSeparator, *m_pFieldList, *m_pEmailField);
        look.runs.push_back({std::string(parts.before), kListText});
        look.runs.push_back({std::string(parts.email), kListEmailText});
        look.runs.push_back({std::string(parts.after), kListText});
    } else {
        // With no data fields the whole record is the address.
        look.runs.push_back({record.m_text.str(), kListEmailText});
    }
    look.cellBitmaps = {IDB_PREVIEW, record.m_active ? IDB_ACTIVE : IDB_INACTIVE,
                        record.m_marked ? IDB_MARKED : IDB_UNMARKED};
    if (row == m_previewIndex)
        look.invertedCell = PreviewCell;
    return look;
}

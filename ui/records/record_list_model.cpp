/*
 * Translates the record list's change notices into Qt's item model signals. The list calls the
 * begin function before it changes its records and the matching end function afterwards, as Qt
 * requires of a model. The model keeps no copy of the records, so row counts and texts are read
 * from the list on each request.
 */
#include "ui/records/record_list_model.h"

#include "core/platform/qt_text.h"

RecordListModel::RecordListModel(RecordList& list, QObject* parent)
    : QAbstractListModel(parent), m_list(list) {
    m_list.setObserver(this);
}

RecordListModel::~RecordListModel() {
    // The list may live longer than this model and must not keep calling it.
    m_list.setObserver(nullptr);
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.GetCount();
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_list.GetCount() || role != Qt::DisplayRole)
        return QVariant();
    return qtFromCore(m_list.GetRecord(index.row()).m_text);
}

void RecordListModel::beginInsertRecords(int first, int last) {
    beginInsertRows(QModelIndex(), first, last);
}
void RecordListModel::endInsertRecords() {
    endInsertRows();
}
void RecordListModel::beginRemoveRecords(int first, int last) {
    beginRemoveRows(QModelIndex(), first, last);
}
void RecordListModel::endRemoveRecords() {
    endRemoveRows();
}
void RecordListModel::beginResetRecords() {
    beginResetModel();
}
void RecordListModel::endResetRecords() {
    endResetModel();
}

void RecordListModel::recordsChanged(int first, int last) {
    if (first < 0 || last < first || first >= m_list.GetCount())
        return;
    // With 5 records, a change of rows 3 to 9 is announced as 3 to 4.
    emit dataChanged(index(first), index(std::min(last, m_list.GetCount() - 1)));
}

void RecordListModel::markDocumentModified() {
    emit documentModified();
}

#include "ui/records/record_list_model.h"

#include "core/platform/qt_text.h"

CRecordListModel::CRecordListModel(CRecordList& list, QObject* parent)
    : QAbstractListModel(parent), m_list(list) {
    m_list.SetObserver(this);
}

CRecordListModel::~CRecordListModel() {
    m_list.SetObserver(nullptr);
}

int CRecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.GetCount();
}

QVariant CRecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_list.GetCount() || role != Qt::DisplayRole)
        return QVariant();
    return QtFromCore(m_list.GetRecord(index.row()).m_text);
}

void CRecordListModel::BeginInsertRecords(int first, int last) {
    beginInsertRows(QModelIndex(), first, last);
}
void CRecordListModel::EndInsertRecords() {
    endInsertRows();
}
void CRecordListModel::BeginRemoveRecords(int first, int last) {
    beginRemoveRows(QModelIndex(), first, last);
}
void CRecordListModel::EndRemoveRecords() {
    endRemoveRows();
}
void CRecordListModel::BeginResetRecords() {
    beginResetModel();
}
void CRecordListModel::EndResetRecords() {
    endResetModel();
}

void CRecordListModel::RecordsChanged(int first, int last) {
    if (first < 0 || last < first || first >= m_list.GetCount())
        return;
    emit dataChanged(index(first), index(std::min(last, m_list.GetCount() - 1)));
}

void CRecordListModel::DocumentModified() {
    emit documentModified();
}

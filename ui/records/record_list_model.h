#pragma once
// The record list model seen as a Qt item model, so that a list view can show it: one row per
// record, told about every change of the records through RecordListObserver. The view reads the
// records themselves (RecordList) to paint them; the model's data() gives the record line for
// accessibility and tests.
#include "core/records/record_list.h"

#include <QAbstractListModel>

class RecordListModel : public QAbstractListModel, private RecordListObserver {
    Q_OBJECT
public:
    // Becomes the list's observer; the list must outlive the model.
    explicit RecordListModel(RecordList& list, QObject* parent = nullptr);
    ~RecordListModel() override;

    RecordList& list() const { return m_list; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // An operation of the list asked for the document to be marked modified.
    void documentModified();

private:
    void beginInsertRecords(int first, int last) override;
    void endInsertRecords() override;
    void beginRemoveRecords(int first, int last) override;
    void endRemoveRecords() override;
    void beginResetRecords() override;
    void endResetRecords() override;
    void recordsChanged(int first, int last) override;
    void markDocumentModified() override;

    RecordList& m_list;
};

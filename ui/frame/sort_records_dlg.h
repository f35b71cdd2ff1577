#pragma once
// The Sort Records dialog (template 160): the field to sort by, offered from the field name table
// in table order, and the Descending switch. sortRecords (records/record_operations.h) sorts.
#include "ui/res/dialog_template.h"

#include <QDialog>

#include <string>

inline constexpr int IDD_SORT_RECORDS = 160;
inline constexpr int IDC_SORT_FIELD = 1049;
inline constexpr int IDC_SORT_DESCENDING = 1065;

extern const DlgTemplate kSortRecordsTemplate;

class CSortRecordsDlg : public QDialog {
    Q_OBJECT
public:
    // Reads the field name table (g_fieldNames), which the caller fills first.
    explicit CSortRecordsDlg(QWidget* parent = nullptr);

    int m_descending = 0;
    std::string m_sortField;

    void accept() override;

private:
    void DoDataExchange(bool saveAndValidate);
};

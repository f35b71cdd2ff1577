#pragma once
// Insert Field (dialog 164): one of the mailing's data fields, offered from the field name table
// (records/field_name_table.h) in a sorted list, the table's first name chosen at first.
#include "ui/res/dialog_template.h"

#include <QDialog>
#include <QString>

class QComboBox;

// Template 164 and its control ids.
inline constexpr int IDD_INSERT_FIELD = 164;
inline constexpr int IDC_INSERT_FIELD_NAME = 1073;

class CInsertFieldDlg : public QDialog {
    Q_OBJECT
public:
    explicit CInsertFieldDlg(QWidget* parent = nullptr);

    // Valid after OK.
    QString m_fieldName;

    void accept() override;

private:
    QComboBox* m_fieldBox = nullptr;
};

// The template CInsertFieldDlg is built from.
extern const DlgTemplate kInsertFieldDlg;

// The token for a field: "<%FIELD_" name "%>".
QString fieldToken(const QString& fieldName);

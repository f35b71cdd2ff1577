/*
 * Lets the user pick one field name and provides the function that turns a name into its merge
 * token. The list is filled once, in the constructor, from the shared field name table, so that
 * table must be current before the dialog is created.
 */
#include "ui/message/insert_field_dlg.h"

#include "core/platform/qt_text.h"
#include "core/records/field_name_table.h"
#include "ui/res/dialog_builder.h"

#include <QComboBox>
#include <QPushButton>

namespace {

constexpr DlgItem kInsertFieldItems[] = {
    {DlgKind::Static, IDC_STATIC, "Field", 7, 7, 40, 8, DlgStyle::NoWrap},
    {DlgKind::DropList, IDC_INSERT_FIELD_NAME, nullptr, 7, 18, 110, 80,
     DlgStyle::Sort | DlgStyle::VScroll},
    {DlgKind::DefPushButton, 1, "OK", 129, 7, 50, 14},
    {DlgKind::PushButton, 2, "Cancel", 129, 24, 50, 14},
};

} // namespace

const DlgTemplate kInsertFieldDlg{IDD_INSERT_FIELD, "Insert Field", 186, 44, kInsertFieldItems};

// The name is joined on without spaces or quotes: City becomes <%FIELD_City%>.
QString fieldToken(const QString& fieldName) {
    return QStringLiteral("<%") + QStringLiteral("FIELD_") + fieldName + QStringLiteral("%>");
}

CInsertFieldDlg::CInsertFieldDlg(QWidget* parent) : QDialog(parent) {
    buildDialog(this, kInsertFieldDlg);
    m_fieldBox = dlgControl<QComboBox>(this, IDC_INSERT_FIELD_NAME);
    for (const std::string& name : g_fieldNames)
        dlgAddString(m_fieldBox, qtFromCore(name));
    // front() needs a non-empty table. With no names, nothing is selected and m_fieldName stays
    // empty.
    if (!g_fieldNames.empty()) {
        m_fieldName = qtFromCore(g_fieldNames.front());
        // Found by text because sorting can move the table's first name away from index 0.
        m_fieldBox->setCurrentIndex(m_fieldBox->findText(m_fieldName, Qt::MatchExactly));
    }
    connect(dlgControl<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(dlgControl<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
}

void CInsertFieldDlg::accept() {
    m_fieldName = m_fieldBox->currentText();
    QDialog::accept();
}

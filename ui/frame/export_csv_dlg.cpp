/*
 * Builds the dialog from its template and copies the two check boxes into the members when OK is
 * pressed.
 */
#include "ui/frame/export_csv_dlg.h"

#include "core/platform/message_box.h"
#include "ui/res/dialog_builder.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

constexpr DlgItem kExportCsvDlgItems[] = {
    {DlgKind::CheckBox, IDC_EXPORT_CSV_ACTIVE, "Active records only", 14, 14, 110, 10},
    {DlgKind::CheckBox, IDC_EXPORT_CSV_STATUS, "Add the result of the last send (Status, Reason)",
     14, 28, 180, 10},
    {DlgKind::DefPushButton, IDOK, "OK", 14, 50, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "Cancel", 74, 50, 50, 14},
};

} // namespace

const DlgTemplate kExportCsvTemplate{IDD_EXPORT_CSV, "Export CSV", 200, 72, kExportCsvDlgItems};

ExportCsvDlg::ExportCsvDlg(QWidget* parent) : QDialog(parent) {
    buildDialog(this, kExportCsvTemplate);
    connect(dlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(dlgControl<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
}

// OK is wired to QDialog::accept, which is virtual, so the press arrives here. The boxes are read
// before the base call ends the dialog; Cancel leaves both members as they were.
void ExportCsvDlg::accept() {
    m_activeOnly = dlgControl<QCheckBox>(this, IDC_EXPORT_CSV_ACTIVE)->isChecked() ? 1 : 0;
    m_withStatus = dlgControl<QCheckBox>(this, IDC_EXPORT_CSV_STATUS)->isChecked() ? 1 : 0;
    QDialog::accept();
}

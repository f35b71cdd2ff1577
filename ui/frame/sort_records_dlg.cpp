/*
 * Builds the dialog from a template and lets the user pick a field name and a sort direction. The
 * constructor shows the members in the controls, and accept() reads the controls back before
 * closing, so Cancel leaves the members unchanged. Combo box indexes are used directly as
 * g_fieldNames indexes, so the table must not change while the dialog is open.
 */
#include "ui/frame/sort_records_dlg.h"

#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "core/records/field_name_table.h"
#include "ui/res/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

constexpr DlgItem kSortRecordsDlgItems[] = {
    {DlgKind::Static, IDC_STATIC, "Field", 51, 21, 16, 8},
    {DlgKind::DropList, IDC_SORT_FIELD, nullptr, 26, 33, 63, 55, DlgStyle::VScroll},
    {DlgKind::CheckBox, IDC_SORT_DESCENDING, "Descending", 106, 35, 54, 9},
    {DlgKind::DefPushButton, IDOK, "OK", 31, 74, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "Cancel", 105, 74, 50, 14},
};

} // namespace

const DlgTemplate kSortRecordsTemplate{IDD_SORT_RECORDS, "Sort Records", 186, 95,
                                       kSortRecordsDlgItems};

CSortRecordsDlg::CSortRecordsDlg(QWidget* parent)
    : QDialog(parent), m_sortField(g_fieldNames.empty() ? std::string() : g_fieldNames.front()) {
    buildDialog(this, kSortRecordsTemplate);
    connect(dlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(dlgControl<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    auto* box = dlgControl<QComboBox>(this, IDC_SORT_FIELD);
    // Added in table order, so that entry i of the box is g_fieldNames[i].
    for (const std::string& name : g_fieldNames)
        box->addItem(qtFromCore(name));
    DoDataExchange(false);
}

void CSortRecordsDlg::DoDataExchange(bool saveAndValidate) {
    auto* box = dlgControl<QComboBox>(this, IDC_SORT_FIELD);
    auto* descending = dlgControl<QCheckBox>(this, IDC_SORT_DESCENDING);
    if (saveAndValidate) {
        // The entry's own bytes, not its shown text: two names may show alike.
        const int i = box->currentIndex();
        // With nothing selected the index is -1 and the field becomes an empty string.
        m_sortField =
            i >= 0 && i < fieldNameCount() ? g_fieldNames[static_cast<size_t>(i)] : std::string();
        m_descending = descending->isChecked() ? 1 : 0;
    } else {
        // The first equal name wins: with the names A, B, A and the field A, entry 0 is selected.
        // Without a match, -1 clears the selection.
        int index = -1;
        for (int i = 0; i < fieldNameCount(); ++i) {
            if (g_fieldNames[static_cast<size_t>(i)] == m_sortField) {
                index = i;
                break;
            }
        }
        box->setCurrentIndex(index);
        descending->setChecked(m_descending != 0);
    }
}

void CSortRecordsDlg::accept() {
    DoDataExchange(true);
    QDialog::accept();
}

/*
 * Moves three export options between members and controls. The constructor builds the controls,
 * then OnInitDialog fills the field list, sets the starting values and pushes them out through
 * DoDataExchange(false). OK reads them back through DoDataExchange(true) in accept(), which ends
 * the dialog only when the separator passes. The field names are read during construction and not
 * again, so later changes to the table do not reach an open dialog.
 */
#include "ui/frame/export_records_dlg.h"

#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/records/field_name_table.h"
#include "core/records/record_fields.h"
#include "core/records/record_text_formats.h"
#include "ui/records/separator_edit.h"
#include "ui/res/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr DlgItem kExportRecordsDlgItems[] = {
    {DlgKind::Static, IDC_STATIC, "Email Field", 24, 20, 34, 8},
    {DlgKind::DropList, IDC_EXPORT_EMAIL_FIELD, nullptr, 88, 17, 48, 50,
     DlgStyle::Sort | DlgStyle::VScroll},
    {DlgKind::Static, IDC_STATIC, "Field Separator", 24, 49, 48, 8},
    {DlgKind::Edit, IDC_EXPORT_SEPARATOR, nullptr, 87, 47, 25, 13},
    {DlgKind::Static, IDC_STATIC, "Include Header", 24, 77, 50, 8},
    {DlgKind::CheckBox, IDC_EXPORT_HEADER, nullptr, 90, 77, 10, 8},
    {DlgKind::DefPushButton, IDOK, "OK", 23, 99, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "Cancel", 85, 99, 50, 14},
};

} // namespace

const DlgTemplate kExportRecordsTemplate{IDD_EXPORT_RECORDS, "Export Records", 158, 130,
                                         kExportRecordsDlgItems};

CExportRecordsDlg::CExportRecordsDlg(QWidget* parent, const std::string& emailField)
    : QDialog(parent) {
    buildDialog(this, kExportRecordsTemplate);
    connect(dlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(dlgControl<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(dlgControl<QCheckBox>(this, IDC_EXPORT_HEADER), &QCheckBox::toggled, this,
            [this](bool checked) { m_includeHeader = checked ? 1 : 0; });
    installSeparatorValidator(dlgControl<QLineEdit>(this, IDC_EXPORT_SEPARATOR));
    OnInitDialog(emailField);
}

void CExportRecordsDlg::OnInitDialog(const std::string& emailField) {
    auto* box = dlgControl<QComboBox>(this, IDC_EXPORT_EMAIL_FIELD);
    // "(none)" sorts before every name that begins with a letter or a digit.
    dlgAddString(box, qtFromCore(noEmailFieldName()));
    // Blank entries are left out, and so is an entry equal to the "(none)" text, which is already
    // in the list.
    for (const std::string& name : g_fieldNames)
        if (!name.empty() && name != noEmailFieldName())
            dlgAddString(box, qtFromCore(name));
    // A mailing's field that the table lacks falls back to "(none)", as does an empty one, even if
    // the table has a blank entry it could match.
    const bool known = FindFieldIndex(g_fieldNames, emailField) >= 0;
    m_exportEmailField = known && !emailField.empty() ? emailField : noEmailFieldName();
    m_exportSeparator.assign(1, ';');
    dlgControl<QCheckBox>(this, IDC_EXPORT_HEADER)->setChecked(false);
    m_includeHeader = 0;
    DoDataExchange(false);
}

void CExportRecordsDlg::DoDataExchange(bool saveAndValidate) {
    auto* box = dlgControl<QComboBox>(this, IDC_EXPORT_EMAIL_FIELD);
    auto* separator = dlgControl<QLineEdit>(this, IDC_EXPORT_SEPARATOR);
    if (saveAndValidate) {
        // A box with no choice gives an empty name, whereas choosing "(none)" gives that text
        // itself, so a reader of the member can meet either.
        m_exportEmailField =
            box->currentIndex() < 0 ? std::string() : coreFromQt(box->currentText());
        m_exportSeparator = separatorFromTyped(coreFromQt(separator->text()));
        m_includeHeader = dlgControl<QCheckBox>(this, IDC_EXPORT_HEADER)->isChecked() ? 1 : 0;
    } else {
        // The list is sorted, so the row is found by its text and not by the order of adding; a
        // name that is not found gives -1, which leaves the box without a choice.
        box->setCurrentIndex(box->findText(qtFromCore(m_exportEmailField), Qt::MatchExactly));
        separator->setText(qtFromCore(separatorForDisplay(m_exportSeparator)));
    }
}

// A refused separator leaves the dialog open with the members already overwritten; the next OK
// reads all the controls afresh.
void CExportRecordsDlg::accept() {
    DoDataExchange(true);
    // An empty box is refused after the dialog (the export's own message); anything else the
    // box holds is one of the separators the file carries back.
    if (!m_exportSeparator.empty() && !isCarriableSeparator(m_exportSeparator)) {
        showBoxById(IDS_SEPARATOR_REFUSED);
        return;
    }
    QDialog::accept();
}

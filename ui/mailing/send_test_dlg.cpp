/*
 * Shows which record is merged and who receives it, and lets the user edit the address the test
 * goes to. The constructor builds the controls from the template and fills them. Send stores the
 * edited address in m_address, which the caller reads once the dialog is accepted; nothing is sent
 * from here.
 */
#include "ui/mailing/send_test_dlg.h"

#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "ui/res/dialog_builder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr DlgItem kSendTestDlgItems[] = {
    {DlgKind::Static, IDC_SEND_TEST_RECORD, nullptr, 7, 7, 206, 18},
    {DlgKind::Static, IDC_STATIC, "Send it, with \"[Test] \" before the subject, to:", 7, 29, 206,
     9, DlgStyle::NoWrap},
    {DlgKind::Edit, IDC_SEND_TEST_ADDRESS, nullptr, 7, 40, 206, 12},
    {DlgKind::DefPushButton, IDOK, "Send", 104, 60, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "Cancel", 163, 60, 50, 14},
};

} // namespace

const DlgTemplate kSendTestTemplate{IDD_SEND_TEST, "Send Test Message", 220, 81, kSendTestDlgItems};

SendTestDlg::SendTestDlg(QWidget* parent, int record, const std::string& recipient,
                         const std::string& address)
    : QDialog(parent) {
    // Creates the controls, so it has to run before the dlgControl lookups below.
    buildDialog(this, kSendTestTemplate);
    // A static shows plain text: the recipient comes from the records.
    dlgControl<QLabel>(this, IDC_SEND_TEST_RECORD)
        ->setText(qtFromCore(formatString(
            LoadString(IDS_TEST_DIALOG_RECORD).c_str(), record,
            recipient.empty() ? LoadString(IDS_TEST_NO_RECIPIENT).c_str() : recipient.c_str())));
    dlgControl<QLineEdit>(this, IDC_SEND_TEST_ADDRESS)->setText(qtFromCore(address));
    // accept is virtual, so this connection reaches the override below and the address is read
    // before the dialog closes.
    connect(dlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(dlgControl<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
}

// Trims surrounding blanks but checks nothing else, so the caller can receive an empty address.
// After Cancel m_address stays empty, whatever was typed.
void SendTestDlg::accept() {
    m_address = coreFromQt(dlgControl<QLineEdit>(this, IDC_SEND_TEST_ADDRESS)->text().trimmed());
    QDialog::accept();
}

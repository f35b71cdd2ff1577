/*
 * Asks whether a send goes on after a failed record and gives the default answer itself when a
 * count-down runs out. The installed prompt carries the address and the reason to the
 * user-interface thread, where a new dialog is filled and run. DoModal prepares the default button
 * and the time before the event loop starts. Each tick then reads the time back from its label,
 * and the last one clicks the default button, so a timed-out answer takes the same path as a
 * pressed one.
 */
#include "ui/mailing/send_exception_dlg.h"

#include "core/mailing/send_exception_prompt.h"
#include "core/platform/message_box.h"
#include "core/platform/profile_table.h"
#include "core/platform/qt_text.h"
#include "core/platform/ui_thread.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/icons.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

#include <cstdlib>

namespace {

// Why the record failed stands under the address, in a band of its own: the rows below it move
// down by its height.
constexpr int kWhyHeight = 24;

constexpr DlgItem kSendExceptionItems[] = {
    {DlgKind::DefPushButton, IDOK, "Yes", 32, 85 + kWhyHeight, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "No", 101, 85 + kWhyHeight, 50, 14},
    {DlgKind::Static, IDC_SEND_EXCEPTION_MESSAGE, "Error while sending to '%s'.", 7, 15, 173, 28,
     DlgStyle::Center},
    {DlgKind::Static, IDC_SEND_EXCEPTION_WHY, "", 7, 43, 173, kWhyHeight, DlgStyle::Center},
    {DlgKind::Static, IDC_STATIC, "Continue?", 77, 45 + kWhyHeight, 33, 8, DlgStyle::Center},
    {DlgKind::Static, IDC_STATIC, "Default:", 63, 57 + kWhyHeight, 26, 10},
    {DlgKind::Static, IDC_SEND_EXCEPTION_DEFAULT, "Static", 98, 57 + kWhyHeight, 69, 10},
    {DlgKind::Static, IDC_STATIC, "Time left:", 58, 68 + kWhyHeight, 30, 8, DlgStyle::Right},
    {DlgKind::Static, IDC_SEND_EXCEPTION_TIME_LEFT, "Static", 98, 68 + kWhyHeight, 69, 10},
};

} // namespace

// The height grows by the band as the rows do: the buttons start at 85 + 24 = 109 and end at 123,
// inside 106 + 24 = 130.
const DlgTemplate kSendExceptionDlg{IDD_SEND_EXCEPTION, "Send Exception", 187, 106 + kWhyHeight,
                                    kSendExceptionItems};

CSendExceptionDlg::CSendExceptionDlg(QWidget* parent) : QDialog(parent) {
    buildDialog(this, kSendExceptionDlg);
    m_yes = dlgControl<QPushButton>(this, IDOK);
    m_no = dlgControl<QPushButton>(this, IDCANCEL);
    m_message = dlgControl<QLabel>(this, IDC_SEND_EXCEPTION_MESSAGE);
    m_whyLabel = dlgControl<QLabel>(this, IDC_SEND_EXCEPTION_WHY);
    m_defaultLabel = dlgControl<QLabel>(this, IDC_SEND_EXCEPTION_DEFAULT);
    m_timeLeftLabel = dlgControl<QLabel>(this, IDC_SEND_EXCEPTION_TIME_LEFT);

    connect(m_yes, &QPushButton::clicked, this, &CSendExceptionDlg::accept);
    connect(m_no, &QPushButton::clicked, this, &CSendExceptionDlg::reject);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
}

void CSendExceptionDlg::OnInitDialog() {
    setDialogIcon(this);

    m_default = GetProfileInt(profile::ExceptionDialogDefault);
    keepProfileInt(profile::ExceptionDialogDefault, m_default);

    int timeout = GetProfileInt(profile::ExceptionDialogTimeoutForDialog);
    // At least one tick passes before the dialog answers itself; the raised value is also the one
    // kept in the profile.
    if (timeout < 1)
        timeout = 1;
    keepProfileInt(profile::ExceptionDialogTimeoutForDialog, timeout);
    m_timeLeft = std::to_string(timeout);

    // 1 stands for Yes and 2 for No; a stored default other than 0, negative ones included, means
    // No.
    m_defaultButton = m_default == 0 ? 1 : 2;
    QPushButton* def = m_defaultButton == 1 ? m_yes : m_no;
    m_defaultText = coreFromQt(def->text());

    // The label holds the "%s" template; the address goes in its place, whatever it contains.
    QString text = m_message->text();
    text.replace(QStringLiteral("%s"), qtFromCore(m_address));
    m_message->setText(text);
    m_whyLabel->setText(qtFromCore(m_why));

    // Enter gives the default answer: only the default button is an auto-default button.
    m_yes->setAutoDefault(false);
    m_no->setAutoDefault(false);
    m_yes->setDefault(def == m_yes);
    m_no->setDefault(def == m_no);
    def->setFocus();

    m_timer.start();
    // Must fill the labels before the first tick, which can come only once exec runs: read back as
    // a number, the placeholder "Static" would give 0 and end the dialog.
    UpdateData(false);
}

void CSendExceptionDlg::UpdateData(bool save) {
    if (save) {
        m_defaultText = coreFromQt(m_defaultLabel->text());
        m_timeLeft = coreFromQt(m_timeLeftLabel->text());
    } else {
        m_defaultLabel->setText(qtFromCore(m_defaultText));
        m_timeLeftLabel->setText(qtFromCore(m_timeLeft));
    }
}

// With a time-out of 3 the ticks show 2, 1 and 0, and the third one gives the answer. The timer
// itself is stopped by accept or reject, which the click reaches through the constructor's
// connections.
void CSendExceptionDlg::OnTimer(int timerId) {
    if (timerId != kTimerId)
        return;
    UpdateData(true);
    long n = std::strtol(m_timeLeft.c_str(), nullptr, 10) - 1;
    if (n < 0)
        n = 0;
    m_timeLeft = std::to_string(n);
    UpdateData(false);
    if (n == 0) {
        // As if the default button had been pressed, once the current event has been handled.
        QPushButton* def = m_defaultButton == 1 ? m_yes : m_no;
        QMetaObject::invokeMethod(def, &QPushButton::click, Qt::QueuedConnection);
    }
}

int CSendExceptionDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CSendExceptionDlg::accept() {
    m_timer.stop();
    UpdateData(true);
    QDialog::accept();
}

void CSendExceptionDlg::reject() {
    m_timer.stop();
    QDialog::reject();
}

void installSendExceptionDialog() {
    setSendExceptionPrompt([](const std::string& address, const std::string& why) {
        int answer = IDCANCEL;
        // The lambda writes to locals by reference and the answer is returned right after, so this
        // call has to wait until the dialog has closed.
        runOnUiThread([&] {
            CSendExceptionDlg dlg;
            dlg.m_address = address;
            dlg.m_why = why;
            answer = dlg.DoModal();
        });
        return answer;
    });
}

/*
 * Asks whether to continue after an address failed, and answers for the user when the countdown
 * ends. The installed prompt builds one dialog per question on the user-interface thread, sets
 * m_address, then calls DoModal, which fills in the controls before it enters the event loop.
 * Expiry clicks the default button, so a timeout ends through accept or reject just as a key or
 * mouse press does.
 */
#include "mailing/send_exception_dlg.h"

#include "mailing/send_exception_prompt.h"
#include "platform/message_box.h"
#include "platform/profile_table.h"
#include "platform/ui_thread.h"
#include "res/dialog_units.h"
#include "res/icons.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

#include <cstdlib>

CSendExceptionDlg::CSendExceptionDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send Exception"));
    setFont(DialogFont());
    const DialogUnits du(font());
    setFixedSize(du.size(187, 106));

    m_yes = new QPushButton(QStringLiteral("Yes"), this);
    du.place(m_yes, 32, 85, 50, 14);
    m_no = new QPushButton(QStringLiteral("No"), this);
    du.place(m_no, 101, 85, 50, 14);

    m_message = new QLabel(QStringLiteral("Error while sending to '%s'."), this);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setWordWrap(true);
    du.place(m_message, 7, 15, 173, 28);

    auto* question = new QLabel(QStringLiteral("Continue?"), this);
    question->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    du.place(question, 77, 45, 33, 8);

    du.place(new QLabel(QStringLiteral("Default:"), this), 63, 57, 26, 10);
    m_defaultLabel = new QLabel(QStringLiteral("Static"), this);
    du.place(m_defaultLabel, 98, 57, 69, 10);

    auto* timeLeft = new QLabel(QStringLiteral("Time left:"), this);
    timeLeft->setAlignment(Qt::AlignRight | Qt::AlignTop);
    du.place(timeLeft, 58, 68, 30, 8);
    m_timeLeftLabel = new QLabel(QStringLiteral("Static"), this);
    du.place(m_timeLeftLabel, 98, 68, 69, 10);

    connect(m_yes, &QPushButton::clicked, this, &CSendExceptionDlg::accept);
    connect(m_no, &QPushButton::clicked, this, &CSendExceptionDlg::reject);
    // One tick a second, so the number shown counts in seconds.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
}

void CSendExceptionDlg::OnInitDialog() {
    SetDialogIcon(this);

    m_default = GetProfileInt(profile::ExceptionDialogDefault);
    WriteProfileInt(profile::ExceptionDialogDefault, m_default);

    int timeout = GetProfileInt(profile::ExceptionDialogTimeoutForDialog);
    // A stored timeout of 0 or less counts as 1 and is written back as 1.
    if (timeout < 1)
        timeout = 1;
    WriteProfileInt(profile::ExceptionDialogTimeoutForDialog, timeout);
    m_timeLeft = std::to_string(timeout);

    // 0 makes Yes (1) the default; any other value makes it No (2).
    m_defaultButton = m_default == 0 ? 1 : 2;
    QPushButton* def = m_defaultButton == 1 ? m_yes : m_no;
    m_defaultText = def->text().toStdString();

    // The label holds the "%s" template; the address goes in its place, whatever it contains.
    QString text = m_message->text();
    // The label's own text is the template and is overwritten here, so m_address must be set
    // before this runs, and a dialog object serves one address.
    text.replace(QStringLiteral("%s"), QString::fromStdString(m_address));
    m_message->setText(text);

    // Enter gives the default answer: only the default button is an auto-default button.
    m_yes->setAutoDefault(false);
    m_no->setAutoDefault(false);
    m_yes->setDefault(def == m_yes);
    m_no->setDefault(def == m_no);
    def->setFocus();

    m_timer.start();
    UpdateData(false);
}

void CSendExceptionDlg::UpdateData(bool save) {
    if (save) {
        m_defaultText = m_defaultLabel->text().toStdString();
        m_timeLeft = m_timeLeftLabel->text().toStdString();
    } else {
        m_defaultLabel->setText(QString::fromStdString(m_defaultText));
        m_timeLeftLabel->setText(QString::fromStdString(m_timeLeft));
    }
}

// The count lives in the label between ticks: it is read back, lowered by one and shown again. A
// timeout of 3 shows 2, 1, 0, and the third tick gives the default answer.
void CSendExceptionDlg::OnTimer(int timerId) {
    if (timerId != kTimerId)
        return;
    UpdateData(true);
    long n = std::strtol(m_timeLeft.c_str(), nullptr, 10) - 1;
    // strtol gives 0 for text without a number, which would become -1 here; it ends the countdown
    // instead.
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

// Whatever ends the dialog other than accept, such as Esc or closing the window, counts as
// IDCANCEL.
int CSendExceptionDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CSendExceptionDlg::accept() {
    // Stopped first, so no further tick can queue another click once an answer is given.
    m_timer.stop();
    UpdateData(true);
    QDialog::accept();
}

void CSendExceptionDlg::reject() {
    m_timer.stop();
    QDialog::reject();
}

void InstallSendExceptionDialog() {
    SetSendExceptionPrompt([](const std::string& address) {
        // Filled in by reference from the user-interface thread and read right after, so
        // RunOnUiThread has to return only when the dialog has closed.
        int answer = IDCANCEL;
        RunOnUiThread([&] {
            CSendExceptionDlg dlg;
            dlg.m_address = address;
            answer = dlg.DoModal();
        });
        return answer;
    });
}

#pragma once
// The question after a record could not be delivered: "Error while sending to '...'. Continue?"
// with Yes and No, the default answer and a count-down of seconds after which the default answer
// is given by itself, so that an unattended run never stays blocked.
#include "ui/res/dialog_template.h"

#include <QDialog>
#include <QTimer>

#include <string>

class QLabel;
class QPushButton;

extern const DlgTemplate kSendExceptionDlg;

// Template 133 and its control ids.
inline constexpr int IDD_SEND_EXCEPTION = 133;
inline constexpr int IDC_SEND_EXCEPTION_MESSAGE = 1012;
inline constexpr int IDC_SEND_EXCEPTION_DEFAULT = 1009;
inline constexpr int IDC_SEND_EXCEPTION_TIME_LEFT = 1008;
inline constexpr int IDC_SEND_EXCEPTION_WHY = 1013;

class CSendExceptionDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSendExceptionDlg(QWidget* parent = nullptr);

    // Reads the default answer and time-out, starts the count-down and runs the dialog:
    // IDOK (1) = Yes, continue; IDCANCEL (2) = No, stop.
    int DoModal();

    // One tick of the count-down timer; ends the dialog with the default answer at 0.
    void OnTimer(int timerId);

    std::string m_defaultText; // caption of the default button, shown in 1009
    std::string m_timeLeft;    // seconds left, shown in 1008
    int m_default = 0;         // 0 = Yes, else No
    std::string m_address;     // recipient of the failed message, set before DoModal
    std::string m_why;         // why its last attempt failed, shown under it

    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* whyLabel() const { return m_whyLabel; }
    QLabel* defaultLabel() const { return m_defaultLabel; }
    QLabel* timeLeftLabel() const { return m_timeLeftLabel; }

    static constexpr int kTimerId = 1000;

    void accept() override; // OnOK: Yes
    void reject() override; // OnCancel: No, Escape, the close box

private:
    void OnInitDialog();
    void UpdateData(bool save);

    QPushButton* m_yes;
    QPushButton* m_no;
    QLabel* m_message;
    QLabel* m_whyLabel;
    QLabel* m_defaultLabel;
    QLabel* m_timeLeftLabel;
    QTimer m_timer;
    int m_defaultButton = 1;
};

// Makes the send worker ask its question with this dialog, shown on the user-interface thread.
void installSendExceptionDialog();

#pragma once
// The Send Test Message dialog: the address the test message of one record goes to, the sender's
// own at first. It shows which record is merged and only collects the address; the sending is
// onSendTest's (mailing/send_test_commands.h).
#include "ui/res/dialog_template.h"

#include <QDialog>

#include <string>

inline constexpr int IDD_SEND_TEST = 172;
inline constexpr int IDC_SEND_TEST_RECORD = 1121;
inline constexpr int IDC_SEND_TEST_ADDRESS = 1122;

extern const DlgTemplate kSendTestTemplate;

class SendTestDlg : public QDialog {
    Q_OBJECT
public:
    // record: the record's number as the list shows it (from 1) and its recipient.
    SendTestDlg(QWidget* parent, int record, const std::string& recipient,
                const std::string& address);

    // Set when Send is pressed.
    std::string m_address;

    void accept() override;
};

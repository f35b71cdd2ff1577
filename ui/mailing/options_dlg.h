#pragma once
// The Options dialog (template 132): every setting of the send path in one place. The mail server,
// the sender, the security, the user name and the CA file live in the registry store
// (smtp/mail_settings.h), the password in the password store (smtp/password_store.h: the
// desktop's key store, or a file only the user can read, which the dialog says); the retry count,
// the pause, the send exception dialog's default answer and time-out, the log file name, the line
// width, the tool-tip switch and the pace limit (messages per minute) live in the profile
// (platform/profile_table.h).
//
// The dialog only exchanges its members with its controls; RunOptionsDialog reads the settings
// into the members before it runs the dialog and stores them after OK:
//
//     COptionsDlg dlg;
//     dlg.m_retryCount = ...;                  // and the other members
//     if (dlg.DoModal() == IDOK) { ... dlg.m_retryCount ... }
//
// The number fields are checked when OK is pressed, as a dialog's data exchange does: a field
// that holds no number, or text after it, shows "Please enter an integer." (the sleep time) or
// "Please enter a positive integer." (the others), takes the focus and keeps the dialog open.
// Blanks around the number are allowed; a leading minus passes, also in the unsigned fields,
// where it wraps as the profile's 32-bit entries do.
#include "ui/res/dialog_template.h"

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

// Template 132, the dialog's layout. Rows for more settings go below the last group, growing the
// dialog and moving the buttons down.
extern const DlgTemplate kOptionsDlg;

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids of template 132.
    enum : int {
        IDC_DEFAULT = 1007,
        IDC_LOGFILE_BROWSE = 1008,
        IDC_SERVER = 1014,
        IDC_SENDER = 1015,
        IDC_RETRY_COUNT = 1016,
        IDC_SLEEP_TIME = 1017,
        IDC_TIMEOUT = 1018,
        IDC_LOGFILE = 1019,
        IDC_TOOLTIPS = 1022,
        IDC_CHARS_PER_LINE = 1024,
        IDC_MESSAGES_PER_MINUTE = 1025,
        IDC_MESSAGES_PER_CONNECTION = 1026,
        IDC_SECURITY = 1030,
        IDC_USER_NAME = 1031,
        IDC_PASSWORD = 1032,
        IDC_CA_FILE = 1033,
        IDC_CA_FILE_BROWSE = 1034,
        IDC_PASSWORD_PLACE = 1035,
    };

    explicit COptionsDlg(QWidget* parent = nullptr);
    ~COptionsDlg() override;

    // Moves the members into the controls and runs the dialog: IDOK (the controls have been moved
    // into the members) or IDCANCEL.
    int DoModal();

    // saveAndValidate: controls into members, false (with the message shown and the focus on the
    // field) when a number field does not hold a number; else members into controls.
    bool UpdateData(bool saveAndValidate = true);

    // Button 1008 "...": asks for the log file to write.
    void OnLogFileBrowse();
    // Button 1034 "...": asks for the CA file to trust.
    void OnCaFileBrowse();

    // The control built for an id of the template.
    QWidget* control(int id) const;

    std::string m_server;
    std::string m_sender;
    long m_sleepTime = 0;
    unsigned m_retryCount = 0;
    int m_exceptionDefault = -1;
    unsigned m_exceptionTimeout = 0;
    std::string m_logFile;
    unsigned m_charsPerLine = 0;
    int m_toolTips = 0;
    // "Send Options", "Messages per minute": the pace limit of the send worker, 0 for none.
    unsigned m_messagesPerMinute = 0;
    unsigned m_messagesPerConnection = 0;
    int m_security = 0; // index of the security list: none, STARTTLS, TLS
    std::string m_userName;
    std::string m_caFile;
    // A new password typed into the dialog; empty keeps the one already kept. The field is never
    // filled with a kept password: it only says that one is kept.
    std::string m_password;
    bool m_passwordKept = false;
    // Where a password goes: the desktop's key store (true) or the file (false).
    bool m_keyStoreRuns = false;

    void accept() override; // OK: validates and keeps the values, or stays open

protected:
    virtual void OnInitDialog();

private:
    QLineEdit* edit(int id) const;
};

// Send Options: reads every setting into the dialog and writes each one back at once, so that the
// profile holds all of them after the first use; runs the dialog; on OK stores the server, the
// sender, the security, the user name and the CA file in the registry store, a new password in
// the password store (a kept one moves with a changed user or server, and goes with an emptied
// user name) and the rest in the profile. Re-applies the tool-tip setting
// on OK and Cancel alike. IDOK or IDCANCEL.
int RunOptionsDialog();

// Parses the text of a number field as the dialog's data exchange does: blanks around an
// optional sign and decimal digits, nothing else. nullopt when it is no number or does not fit
// 32 bits (for unsigned fields a leading minus is let through and wraps).
std::optional<long> ParseSignedField(const std::string& text);
std::optional<unsigned> ParseUnsignedField(const std::string& text);

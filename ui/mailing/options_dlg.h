#pragma once
// The Options dialog (template 132): every setting of the send path in one place. The mail server,
// the sender, the security, the user name and the CA file live in the registry store
// (smtp/mail_settings.h), the password in the password store (smtp/password_store.h: the
// desktop's key store, or a file only the user can read, which the dialog says); the retry count,
// the pause, the send exception dialog's default answer and time-out, the log file name, the line
// width, the tool-tip switch and the pace limit (messages per minute) live in the profile
// (platform/profile_table.h).
//
// The dialog only exchanges its members with its controls; runOptionsDialog reads the settings
// into the members before it runs the dialog and stores them after OK:
//
//     COptionsDlg dlg;
//     dlg.setRetryCount(...);                  // and the other values
//     if (dlg.DoModal() == IDOK) { ... dlg.retryCount() ... }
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
#include <utility>

class QLineEdit;

// Template 132 and its control ids.
inline constexpr int IDD_OPTIONS = 132;
inline constexpr int IDC_OPTIONS_DEFAULT = 1007;
inline constexpr int IDC_OPTIONS_LOGFILE_BROWSE = 1008;
inline constexpr int IDC_OPTIONS_SERVER = 1014;
inline constexpr int IDC_OPTIONS_SENDER = 1015;
inline constexpr int IDC_OPTIONS_RETRY_COUNT = 1016;
inline constexpr int IDC_OPTIONS_SLEEP_TIME = 1017;
inline constexpr int IDC_OPTIONS_TIMEOUT = 1018;
inline constexpr int IDC_OPTIONS_LOGFILE = 1019;
inline constexpr int IDC_OPTIONS_TOOLTIPS = 1022;
inline constexpr int IDC_OPTIONS_CHARS_PER_LINE = 1024;
inline constexpr int IDC_OPTIONS_MESSAGES_PER_MINUTE = 1025;
inline constexpr int IDC_OPTIONS_MESSAGES_PER_CONNECTION = 1026;
inline constexpr int IDC_OPTIONS_SECURITY = 1030;
inline constexpr int IDC_OPTIONS_USER_NAME = 1031;
inline constexpr int IDC_OPTIONS_PASSWORD = 1032;
inline constexpr int IDC_OPTIONS_CA_FILE = 1033;
inline constexpr int IDC_OPTIONS_CA_FILE_BROWSE = 1034;
inline constexpr int IDC_OPTIONS_PASSWORD_PLACE = 1035;

// Template 132, the dialog's layout. Rows for more settings go below the last group, growing the
// dialog and moving the buttons down.
extern const DlgTemplate kOptionsDlg;

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);
    ~COptionsDlg() override;

    // Moves the members into the controls and runs the dialog: IDOK (the controls have been moved
    // into the members) or IDCANCEL.
    int DoModal();

    // saveAndValidate: controls into members, false (with the message shown and the focus on the
    // field) when a number field does not hold a number; else members into controls.
    bool UpdateData(bool saveAndValidate = true);

    // Button 1008 "...": asks for the log file to write.
    void onLogFileBrowse();
    // Button 1034 "...": asks for the CA file to trust.
    void onCaFileBrowse();

    // The control built for an id of the template.
    QWidget* control(int id) const;

    // The values the dialog edits, exchanged with its controls by UpdateData.
    const std::string& server() const { return m_server; }
    void setServer(std::string server) { m_server = std::move(server); }
    const std::string& sender() const { return m_sender; }
    void setSender(std::string sender) { m_sender = std::move(sender); }
    long sleepTime() const { return m_sleepTime; }
    void setSleepTime(long seconds) { m_sleepTime = seconds; }
    unsigned retryCount() const { return m_retryCount; }
    void setRetryCount(unsigned count) { m_retryCount = count; }
    // Index of the send exception dialog's default answer: 0 Yes, 1 No, -1 none.
    int exceptionDefault() const { return m_exceptionDefault; }
    void setExceptionDefault(int index) { m_exceptionDefault = index; }
    unsigned exceptionTimeout() const { return m_exceptionTimeout; }
    void setExceptionTimeout(unsigned seconds) { m_exceptionTimeout = seconds; }
    const std::string& logFile() const { return m_logFile; }
    void setLogFile(std::string path) { m_logFile = std::move(path); }
    unsigned charsPerLine() const { return m_charsPerLine; }
    void setCharsPerLine(unsigned chars) { m_charsPerLine = chars; }
    int toolTips() const { return m_toolTips; } // 0 or 1
    void setToolTips(int on) { m_toolTips = on; }
    // "Send Options", "Messages per minute": the pace limit of the send worker, 0 for none.
    unsigned messagesPerMinute() const { return m_messagesPerMinute; }
    void setMessagesPerMinute(unsigned rate) { m_messagesPerMinute = rate; }
    unsigned messagesPerConnection() const { return m_messagesPerConnection; }
    void setMessagesPerConnection(unsigned count) { m_messagesPerConnection = count; }
    int security() const { return m_security; } // index of the security list: none, STARTTLS, TLS
    void setSecurity(int index) { m_security = index; }
    const std::string& userName() const { return m_userName; }
    void setUserName(std::string name) { m_userName = std::move(name); }
    const std::string& caFile() const { return m_caFile; }
    void setCaFile(std::string path) { m_caFile = std::move(path); }
    // A new password typed into the dialog; empty keeps the one already kept. The field is never
    // filled with a kept password: it only says that one is kept.
    const std::string& password() const { return m_password; }
    void setPassword(std::string password) { m_password = std::move(password); }
    bool passwordKept() const { return m_passwordKept; }
    void setPasswordKept(bool kept) { m_passwordKept = kept; }
    // Where a password goes: the desktop's key store (true) or the file (false).
    bool keyStoreRuns() const { return m_keyStoreRuns; }
    void setKeyStoreRuns(bool runs) { m_keyStoreRuns = runs; }

    void accept() override; // OK: validates and keeps the values, or stays open

protected:
    virtual void OnInitDialog();

private:
    QLineEdit* edit(int id) const;

    std::string m_server;
    std::string m_sender;
    long m_sleepTime = 0;
    unsigned m_retryCount = 0;
    int m_exceptionDefault = -1;
    unsigned m_exceptionTimeout = 0;
    std::string m_logFile;
    unsigned m_charsPerLine = 0;
    int m_toolTips = 0;
    unsigned m_messagesPerMinute = 0;
    unsigned m_messagesPerConnection = 0;
    int m_security = 0;
    std::string m_userName;
    std::string m_caFile;
    std::string m_password;
    bool m_passwordKept = false;
    bool m_keyStoreRuns = false;
};

// Send Options: reads every setting into the dialog and writes each one back at once, so that the
// profile holds all of them after the first use; runs the dialog; on OK stores the server, the
// sender, the security, the user name and the CA file in the registry store, a new password in
// the password store (a kept one moves with a changed user or server, and goes with an emptied
// user name) and the rest in the profile. Re-applies the tool-tip setting
// on OK and Cancel alike. IDOK or IDCANCEL.
int runOptionsDialog();

// Parses the text of a number field as the dialog's data exchange does: blanks around an
// optional sign and decimal digits, nothing else. nullopt when it is no number or does not fit
// 32 bits (for unsigned fields a leading minus is let through and wraps).
std::optional<long> parseSignedField(const std::string& text);
std::optional<unsigned> parseUnsignedField(const std::string& text);

/*
 * Builds the Options dialog from a table of controls, checks what the user entered and moves the
 * settings between the stores and the screen. Control starts in runOptionsDialog: it takes a
 * snapshot of the stored settings, fills the dialog's members, and calls DoModal, which copies the
 * members into the controls. OK goes through accept to UpdateData, which reads the controls back
 * and keeps the dialog open if a check fails. Only after IDOK are the members written to the
 * stores. The snapshot must outlive the dialog, because storePassword compares the old account
 * with the new one.
 */
#include "ui/mailing/options_dlg.h"

#include "core/mailing/send_worker.h"
#include "core/platform/message_box.h"
#include "core/platform/profile_table.h"
#include "core/platform/qt_text.h"
#include "core/platform/secret_memory.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "core/smtp/mail_address.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/password_store.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/file_dialogs.h"
#include "ui/res/icons.h"
#include "ui/shell/modal_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <iterator>

namespace {

// Labels to the left of their fields.
constexpr unsigned kLabel = DlgStyle::Right | DlgStyle::NoWrap;

// Labels stand right-aligned to the left of their fields.
constexpr DlgItem kOptionsItems[] = {
    {DlgKind::GroupBox, IDC_STATIC, "Server options", 7, 4, 247, 44},
    {DlgKind::Static, IDC_STATIC, "&Mail Server (SMTP):", 13, 18, 72, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_SERVER, nullptr, 89, 16, 158, 12},
    {DlgKind::Static, IDC_STATIC, "Sender &address:", 13, 32, 72, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_SENDER, nullptr, 89, 30, 158, 12},

    {DlgKind::GroupBox, IDC_STATIC, "Send options", 7, 51, 120, 51},
    {DlgKind::Static, IDC_STATIC, "&Retry count:", 13, 67, 60, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_RETRY_COUNT, nullptr, 77, 65, 42, 12},
    {DlgKind::Static, IDC_STATIC, "Sleep &time (sec):", 13, 84, 60, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_SLEEP_TIME, nullptr, 77, 82, 42, 12},

    {DlgKind::GroupBox, IDC_STATIC, "Formatting", 134, 51, 120, 26},
    {DlgKind::Edit, IDC_OPTIONS_CHARS_PER_LINE, nullptr, 140, 62, 30, 12},
    {DlgKind::Static, IDC_STATIC, "chars per line", 174, 64, 74, 8, DlgStyle::NoWrap},

    {DlgKind::GroupBox, IDC_STATIC, "Custom", 134, 78, 120, 24},
    {DlgKind::CheckBox, IDC_OPTIONS_TOOLTIPS, "Enable tool tips", 140, 89, 108, 10},

    {DlgKind::GroupBox, IDC_STATIC, "Exception dialog options", 7, 105, 247, 48},
    {DlgKind::Static, IDC_STATIC, "Default:", 13, 120, 40, 8, kLabel},
    {DlgKind::DropList, IDC_OPTIONS_DEFAULT, nullptr, 57, 118, 70, 50},
    {DlgKind::Static, IDC_STATIC, "Timeout (sec):", 134, 120, 55, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_TIMEOUT, nullptr, 193, 118, 42, 12},
    {DlgKind::Static, IDC_STATIC, "Log file:", 13, 136, 40, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_LOGFILE, nullptr, 57, 134, 170, 12},
    {DlgKind::PushButton, IDC_OPTIONS_LOGFILE_BROWSE, "...", 231, 134, 16, 12},

    {DlgKind::GroupBox, IDC_STATIC, "Security and login", 7, 156, 247, 100},
    {DlgKind::Static, IDC_STATIC, "S&ecurity:", 13, 171, 72, 8, kLabel},
    {DlgKind::DropList, IDC_OPTIONS_SECURITY, nullptr, 89, 169, 158, 50},
    {DlgKind::Static, IDC_STATIC, "&User name:", 13, 187, 72, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_USER_NAME, nullptr, 89, 185, 158, 12},
    {DlgKind::Static, IDC_STATIC, "&Password:", 13, 203, 72, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_PASSWORD, nullptr, 89, 201, 158, 12, DlgStyle::Password},
    {DlgKind::Static, IDC_STATIC, "&CA file:", 13, 219, 72, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_CA_FILE, nullptr, 89, 217, 138, 12},
    {DlgKind::PushButton, IDC_OPTIONS_CA_FILE_BROWSE, "...", 231, 217, 16, 12},
    {DlgKind::Static, IDC_OPTIONS_PASSWORD_PLACE, nullptr, 13, 234, 234, 18},

    {DlgKind::GroupBox, IDC_STATIC, "Pace limit", 7, 259, 247, 42},
    {DlgKind::Static, IDC_STATIC, "Messages &per minute:", 13, 272, 72, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_MESSAGES_PER_MINUTE, nullptr, 89, 270, 42, 12},
    {DlgKind::Static, IDC_STATIC, "(0 = no limit)", 135, 272, 100, 8, DlgStyle::NoWrap},
    {DlgKind::Static, IDC_STATIC, "Per c&onnection:", 13, 288, 72, 8, kLabel},
    {DlgKind::Edit, IDC_OPTIONS_MESSAGES_PER_CONNECTION, nullptr, 89, 286, 42, 12},
    {DlgKind::Static, IDC_STATIC, "messages (1: one each)", 135, 288, 100, 8, DlgStyle::NoWrap},

    {DlgKind::DefPushButton, IDOK, "OK", 73, 308, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "Cancel", 137, 308, 50, 14},
};

// The security list's items, in the order of kSecurityValues.
constexpr UINT kSecurityItems[] = {IDS_SECURITY_NONE, IDS_SECURITY_STARTTLS, IDS_SECURITY_TLS};
// The index in this array is the number that m_security and the drop-down list carry, so both
// arrays must change together and keep the same order. The bound of 3 in runOptionsDialog has to
// follow as well.
constexpr MailSecurity kSecurityValues[] = {MailSecurity::None, MailSecurity::StartTls,
                                            MailSecurity::Tls};

// Blanks, then an optional sign and at least one digit, then blanks only.
std::optional<long long> parseInteger(const std::string& text) {
    // A single index walks the text once: blanks, sign, digits, blanks. The text is a number only
    // if the walk ends exactly at its end, so "12 " gives 12 while "12x" and "1 2" give nullopt.
    std::size_t i = 0;
    // The bounds test comes first, so the loops below may ask about the position past the end. The
    // cast matters because isspace is undefined for negative char values.
    const auto blank = [&](std::size_t at) {
        return at < text.size() && std::isspace(static_cast<unsigned char>(text[at]));
    };
    while (blank(i))
        ++i;
    // The sign is remembered and applied at the end, so the digit loop only deals with growing
    // positive values.
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Marks where the digits begin; comparing it with the index after the loop shows whether there
    // were any.
    const std::size_t digits = i;
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Anything beyond 32 bits is refused by the callers; stop growing long before overflow.
        if (value <= 0xFFFFFFFFLL)
            value = value * 10 + (text[i] - '0');
        // The index moves on even when the digit is no longer added. For "99999999999" the value
        // stays at 9999999999 after ten digits, which is already above 4294967295, so both callers
        // refuse it whatever follows.
        ++i;
    }
    // Catches empty text, blanks only, and a sign with no digit behind it, such as "-" or "+ 5".
    if (i == digits)
        return std::nullopt;
    while (blank(i))
        ++i;
    // Anything left over is text after the number, and the whole field is refused rather than cut
    // short.
    if (i != text.size())
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

// Accepts -2147483648 to 2147483647, so "2147483648" gives nullopt. The limits are those of int
// even where long is wider, because the value is later cast to int for the profile.
std::optional<long> parseSignedField(const std::string& text) {
    const std::optional<long long> value = parseInteger(text);
    if (!value || *value < INT_MIN || *value > INT_MAX)
        return std::nullopt;
    return static_cast<long>(*value);
}

// Accepts -2147483648 to 4294967295. A negative value is let through on purpose and wraps modulo
// 2^32 in the cast: "-1" becomes 4294967295.
std::optional<unsigned> parseUnsignedField(const std::string& text) {
    const std::optional<long long> value = parseInteger(text);
    if (!value || *value < INT_MIN || *value > static_cast<long long>(UINT_MAX))
        return std::nullopt;
    return static_cast<unsigned>(*value);
}

// The size follows from the items: the groups are 247 wide with a margin of 7 on each side, which
// makes 261, and the buttons end at 308 + 14 = 322, which with 7 below makes 329. A new row at the
// bottom means changing both the buttons and this height.
const DlgTemplate kOptionsDlg{IDD_OPTIONS, "Options", 261, 329, kOptionsItems};

// The controls must be built before anything else here, since every later line looks one up by its
// id. The lists are filled here and not in UpdateData, so that an index can be selected in them
// when the members are copied in. The values themselves are not set until OnInitDialog.
COptionsDlg::COptionsDlg(QWidget* parent) : QDialog(parent) {
    buildDialog(this, kOptionsDlg);
    // Yes is added before No because the position in the list is the value stored for the default
    // answer: 0 for Yes, 1 for No.
    if (auto* defaultList = dlgControl<QComboBox>(this, IDC_OPTIONS_DEFAULT)) {
        defaultList->addItem(qtFromCore(LoadString(IDS_EXCEPTION_DEFAULT_YES)));
        defaultList->addItem(qtFromCore(LoadString(IDS_EXCEPTION_DEFAULT_NO)));
    }
    if (auto* security = dlgControl<QComboBox>(this, IDC_OPTIONS_SECURITY))
        for (const UINT item : kSecurityItems)
            security->addItem(qtFromCore(LoadString(item)));
    // One less than the buffer size, which agrees with UpdateData refusing sizes equal to or above
    // it. This limit counts characters of the field, while UpdateData measures the converted
    // string in bytes, so text that fits here can still be refused there.
    edit(IDC_OPTIONS_SERVER)->setMaxLength(static_cast<int>(kMailSettingBufferSize) - 1);
    edit(IDC_OPTIONS_SENDER)->setMaxLength(static_cast<int>(kMailSettingBufferSize) - 1);
    edit(IDC_OPTIONS_USER_NAME)->setMaxLength(static_cast<int>(kMailSettingBufferSize) - 1);
    edit(IDC_OPTIONS_CA_FILE)->setMaxLength(static_cast<int>(kMailSettingPathBufferSize) - 1);
    // The note names a file path: plain text, whatever it holds.
    if (auto* place = dlgControl<QLabel>(this, IDC_OPTIONS_PASSWORD_PLACE)) {
        place->setTextFormat(Qt::PlainText);
        // The text can hold a whole path, and the label has room for more than one row: 18 units
        // against 8 for the single-line labels.
        place->setWordWrap(true);
    }
    // A password typed here is in this process's memory from the first key on.
    connect(edit(IDC_OPTIONS_PASSWORD), &QLineEdit::textEdited, this,
            [] { keepSecretsOutOfDumps(); });
    if (auto* browseCa = qobject_cast<QPushButton*>(control(IDC_OPTIONS_CA_FILE_BROWSE)))
        connect(browseCa, &QPushButton::clicked, this, &COptionsDlg::onCaFileBrowse);
    if (auto* ok = qobject_cast<QPushButton*>(control(IDOK)))
        connect(ok, &QPushButton::clicked, this, &COptionsDlg::accept);
    if (auto* cancel = qobject_cast<QPushButton*>(control(IDCANCEL)))
        connect(cancel, &QPushButton::clicked, this, &COptionsDlg::reject);
    if (auto* browse = qobject_cast<QPushButton*>(control(IDC_OPTIONS_LOGFILE_BROWSE)))
        connect(browse, &QPushButton::clicked, this, &COptionsDlg::onLogFileBrowse);
}

COptionsDlg::~COptionsDlg() = default;

// Finds the control by its template id, as the rest of the class does; nothing is cached.
QWidget* COptionsDlg::control(int id) const {
    return dlgControl<QWidget>(this, id);
}

// Most callers use the result without a null test, so the id has to be that of an Edit item in
// kOptionsItems.
QLineEdit* COptionsDlg::edit(int id) const {
    return dlgControl<QLineEdit>(this, id);
}

// Copies the members into the controls, so the caller's setters must have run before this. A value
// set later does not show until UpdateData(false) is called again.
void COptionsDlg::OnInitDialog() {
    UpdateData(false);
    setDialogIcon(this);
    // The first field takes the focus, as in a dialog whose initialisation keeps the default.
    edit(IDC_OPTIONS_SERVER)->setFocus();
}

// The controls are filled here and not in the constructor, which lets the caller set the members
// in between. Running the dialog without going through DoModal would show empty fields.
int COptionsDlg::DoModal() {
    OnInitDialog();
    return runModalDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

// With false it fills every control and cannot fail. With true it first checks the lengths and the
// sender, then takes the fields one by one and stops at the first number that does not parse.
// After a false return the members may therefore be a mix of new and old values, which is harmless
// to the stores because runOptionsDialog writes only after IDOK.
bool COptionsDlg::UpdateData(bool saveAndValidate) {
    auto* defaultList = dlgControl<QComboBox>(this, IDC_OPTIONS_DEFAULT);
    auto* toolTips = dlgControl<QCheckBox>(this, IDC_OPTIONS_TOOLTIPS);
    if (!saveAndValidate) {
        edit(IDC_OPTIONS_SERVER)->setText(qtFromCore(m_server));
        edit(IDC_OPTIONS_SENDER)->setText(qtFromCore(m_sender));
        edit(IDC_OPTIONS_SLEEP_TIME)->setText(QString::number(m_sleepTime));
        edit(IDC_OPTIONS_RETRY_COUNT)->setText(QString::number(m_retryCount));
        // An index of -1 leaves the list without a selection, which stands for no default answer.
        defaultList->setCurrentIndex(m_exceptionDefault);
        edit(IDC_OPTIONS_TIMEOUT)->setText(QString::number(m_exceptionTimeout));
        edit(IDC_OPTIONS_LOGFILE)->setText(qtFromCore(m_logFile));
        edit(IDC_OPTIONS_CHARS_PER_LINE)->setText(QString::number(m_charsPerLine));
        edit(IDC_OPTIONS_MESSAGES_PER_MINUTE)->setText(QString::number(m_messagesPerMinute));
        edit(IDC_OPTIONS_MESSAGES_PER_CONNECTION)
            ->setText(QString::number(m_messagesPerConnection));
        toolTips->setChecked(m_toolTips != 0);
        dlgControl<QComboBox>(this, IDC_OPTIONS_SECURITY)->setCurrentIndex(m_security);
        edit(IDC_OPTIONS_USER_NAME)->setText(qtFromCore(m_userName));
        edit(IDC_OPTIONS_PASSWORD)->setText(qtFromCore(m_password));
        // A placeholder shows only while the field is empty, so the user learns that a password is
        // kept without the dialog holding it. Leaving the field empty gives an empty m_password,
        // which storePassword takes as no new password.
        edit(IDC_OPTIONS_PASSWORD)
            ->setPlaceholderText(m_passwordKept ? qtFromCore(LoadString(IDS_OPTIONS_PASSWORD_KEPT))
                                                : QString());
        edit(IDC_OPTIONS_CA_FILE)->setText(qtFromCore(m_caFile));
        if (auto* place = dlgControl<QLabel>(this, IDC_OPTIONS_PASSWORD_PLACE))
            place->setText(qtFromCore(
                m_keyStoreRuns ? LoadString(IDS_OPTIONS_PASSWORD_IN_KEY_STORE)
                               : formatString(LoadString(IDS_OPTIONS_PASSWORD_IN_FILE).c_str(),
                                              FilePasswordStore::path().c_str())));
        return true;
    }

    // A field that holds no number keeps the dialog open with the focus on it; the fields before
    // it have been taken already, as a dialog's data exchange does.
    const auto refuse = [this](int id, const std::string& text) {
        // The box comes first and the focus after it, so that the user returns to the refused
        // field with its text selected and the next key replaces it. The constant false lets the
        // checks below report and leave in one statement.
        showBox(text, MB_ICONEXCLAMATION);
        QLineEdit* field = edit(id);
        field->setFocus();
        field->selectAll();
        return false;
    };
    const auto number = [this](int id) { return coreFromQt(edit(id)->text()); };

    // The mail settings are kept in buffers of a fixed size; a longer value would be refused
    // by every later read.
    for (int id : {IDC_OPTIONS_SERVER, IDC_OPTIONS_SENDER})
        if (coreFromQt(edit(id)->text()).size() >= kMailSettingBufferSize)
            return refuse(id, LoadString(IDS_OPTIONS_SETTING_TOO_LONG));
    // The sender reaches MAIL FROM and the header: an address, with a name before it or not.
    if (const std::string sender = coreFromQt(edit(IDC_OPTIONS_SENDER)->text()); !sender.empty())
        if (const Status checked = checkSenderSetting(sender); !checked)
            return refuse(IDC_OPTIONS_SENDER,
                          formatString(LoadString(IDS_SENDER_FIELD_REFUSED).c_str(),
                                       checked.error().c_str()));
    // The same limit as for the server and the sender, kept apart because it has its own message.
    if (coreFromQt(edit(IDC_OPTIONS_USER_NAME)->text()).size() >= kMailSettingBufferSize)
        return refuse(IDC_OPTIONS_USER_NAME, LoadString(IDS_OPTIONS_USER_NAME_TOO_LONG));
    // Members change only from here on, so a refusal by the length or sender checks above leaves
    // all of them as they were.
    m_server = coreFromQt(edit(IDC_OPTIONS_SERVER)->text());
    m_sender = coreFromQt(edit(IDC_OPTIONS_SENDER)->text());
    // The one signed number of the dialog, hence the other parser and the other message: "-5" is
    // taken as -5 and does not wrap.
    const std::optional<long> sleepTime = parseSignedField(number(IDC_OPTIONS_SLEEP_TIME));
    if (!sleepTime)
        return refuse(IDC_OPTIONS_SLEEP_TIME, LoadString(AFX_IDP_PARSE_INT));
    m_sleepTime = *sleepTime;
    // A "-1" is taken as 4294967295 here. runOptionsDialog casts that to int when it saves, and
    // casts the profile's int back to unsigned when it loads, so an entry of -1 shows as
    // 4294967295.
    const std::optional<unsigned> retryCount = parseUnsignedField(number(IDC_OPTIONS_RETRY_COUNT));
    if (!retryCount)
        return refuse(IDC_OPTIONS_RETRY_COUNT, LoadString(AFX_IDP_PARSE_UINT));
    m_retryCount = *retryCount;
    m_exceptionDefault = defaultList->currentIndex();
    const std::optional<unsigned> timeout = parseUnsignedField(number(IDC_OPTIONS_TIMEOUT));
    if (!timeout)
        return refuse(IDC_OPTIONS_TIMEOUT, LoadString(AFX_IDP_PARSE_UINT));
    m_exceptionTimeout = *timeout;
    m_logFile = coreFromQt(edit(IDC_OPTIONS_LOGFILE)->text());
    const std::optional<unsigned> chars = parseUnsignedField(number(IDC_OPTIONS_CHARS_PER_LINE));
    if (!chars)
        return refuse(IDC_OPTIONS_CHARS_PER_LINE, LoadString(AFX_IDP_PARSE_UINT));
    m_charsPerLine = *chars;
    const std::optional<unsigned> rate =
        parseUnsignedField(number(IDC_OPTIONS_MESSAGES_PER_MINUTE));
    if (!rate)
        return refuse(IDC_OPTIONS_MESSAGES_PER_MINUTE, LoadString(AFX_IDP_PARSE_UINT));
    m_messagesPerMinute = *rate;
    const std::optional<unsigned> perConnection =
        parseUnsignedField(number(IDC_OPTIONS_MESSAGES_PER_CONNECTION));
    if (!perConnection)
        return refuse(IDC_OPTIONS_MESSAGES_PER_CONNECTION, LoadString(AFX_IDP_PARSE_UINT));
    m_messagesPerConnection = *perConnection;
    m_toolTips = toolTips->isChecked() ? 1 : 0;
    // This can be -1 when nothing is selected; runOptionsDialog checks the range before using it
    // as an index.
    m_security = dlgControl<QComboBox>(this, IDC_OPTIONS_SECURITY)->currentIndex();
    m_userName = coreFromQt(edit(IDC_OPTIONS_USER_NAME)->text());
    m_password = coreFromQt(edit(IDC_OPTIONS_PASSWORD)->text());
    m_caFile = coreFromQt(edit(IDC_OPTIONS_CA_FILE)->text());
    return true;
}

// The base class closes the dialog with Accepted only after every check has passed, so an IDOK
// from DoModal means that the members hold a complete set of values.
void COptionsDlg::accept() {
    if (UpdateData(true))
        QDialog::accept();
}

void COptionsDlg::onLogFileBrowse() {
    QFileDialog dialog(this, qtFromCore(LoadString(IDS_LOG_FILE_TITLE)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({qtFromCore(LoadString(IDS_FILTER_LOG_FILES)),
                           qtFromCore(LoadString(IDS_FILTER_TEXT_FILES)),
                           qtFromCore(LoadString(IDS_FILTER_ALL_FILES_DOT))});
    // Added to a typed name that has no suffix: "send" becomes "send.txt", while "send.log" stays
    // as it is.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The same dialog on every desktop, and one that tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Called before the dialog runs; its counterpart rememberFileFolder is called only after a
    // file was chosen, so cancelling does not change the remembered folder.
    prepareFileDialog(dialog, FileFolder::LogFiles);
    if (runModalDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        rememberFileFolder(dialog, FileFolder::LogFiles);
        // Made absolute so that the stored path does not depend on the current directory of a
        // later run.
        const QString path = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
        m_logFile = coreFromQt(path);
        edit(IDC_OPTIONS_LOGFILE)->setText(path);
        // Takes all fields into the members at once, with the same checks as OK, so a bad number
        // elsewhere is reported right here. The result is not needed: the dialog stays open either
        // way, and m_logFile was already set above.
        UpdateData(true);
    }
}

void COptionsDlg::onCaFileBrowse() {
    QFileDialog dialog(this, qtFromCore(LoadString(IDS_CA_FILE_TITLE)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The CA file is read and not written, so unlike the log file it has to exist already.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({qtFromCore(LoadString(IDS_FILTER_CERTIFICATES)),
                           qtFromCore(LoadString(IDS_FILTER_ALL_FILES))});
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    prepareFileDialog(dialog, FileFolder::CaFiles);
    if (runModalDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        rememberFileFolder(dialog, FileFolder::CaFiles);
        // Only the field changes here; m_caFile follows when OK runs UpdateData, and Cancel drops
        // the choice.
        edit(IDC_OPTIONS_CA_FILE)
            ->setText(QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
    }
}

namespace {

// The reverse of indexing kSecurityValues: StartTls gives 1, for instance. A value that is not in
// the table gives 0, so the list has a selection in any case.
int securityIndex(MailSecurity security) {
    for (int i = 0; i < static_cast<int>(std::size(kSecurityValues)); ++i)
        if (kSecurityValues[i] == security)
            return i;
    return 0;
}

// The password after OK: a new one is kept for the account; a kept one follows a changed user
// name or server and goes with an emptied user name. A failure says whether the new password was
// not kept or the old one not removed.
Status storePassword(const MailSettings& before, const COptionsDlg& dlg,
                     const std::string& server) {
    PasswordStore& store = passwordStore();
    // The password is filed under user name and server together, so changing either one makes a
    // new account. The old pair comes from the snapshot taken before the dialog, since the stored
    // settings have been overwritten by the time this runs.
    const std::string oldAccount = passwordAccount(before.userName, before.server);
    const std::string newAccount = passwordAccount(dlg.userName(), server);
    // The message names the old user and server, because that is the entry still in the store.
    const auto removeOld = [&] {
        if (store.remove(oldAccount))
            return Status::success();
        return Status::failure(formatString(LoadString(IDS_PASSWORD_NOT_REMOVED).c_str(),
                                            before.userName.c_str(), before.server.c_str()));
    };
    // Without a user name there is no account to file a password under, so one typed in the dialog
    // is not stored. If there was no user name before either, there is nothing to remove.
    if (dlg.userName().empty())
        return before.userName.empty() ? Status::success() : removeOld();
    std::string password = dlg.password();
    if (password.empty()) {
        // Nothing was typed. With the same account the kept password stays where it is, and
        // without an earlier user name there is none to carry over.
        if (newAccount == oldAccount || before.userName.empty())
            return Status::success();
        // The account changed but no password was typed, so the old one is fetched to move with
        // it. For example, if only the server changes from A to B, the password is read under A,
        // written under B and then removed under A. If none was kept, there is nothing to move.
        const std::optional<std::string> kept = store.read(oldAccount);
        if (!kept)
            return Status::success();
        password = *kept;
    }
    // The new entry is written before the old one is removed, so a failed write leaves the old
    // password in place. Any result other than Failed counts as stored.
    if (store.write(newAccount, password) == PasswordStore::Place::Failed)
        return Status::failure(LoadString(IDS_PASSWORD_NOT_STORED));
    // The comparison is essential: with an unchanged account, removing the old entry would delete
    // the password just written.
    if (newAccount != oldAccount && !before.userName.empty())
        return removeOld();
    return Status::success();
}

} // namespace

// Works in four steps: load into the members, write the profile entries back, run the dialog,
// store after OK. The result is that of DoModal, and a failed save is reported in a box but does
// not change it.
int runOptionsDialog() {
    const MailSettings mail = currentMailSettings();
    COptionsDlg dlg;
    dlg.setServer(mail.server);
    dlg.setSender(mail.sender);
    dlg.setSecurity(securityIndex(mail.security));
    dlg.setUserName(mail.userName);
    dlg.setCaFile(mail.caFile);
    dlg.setKeyStoreRuns(passwordStore().keyStoreRuns());
    // Only the fact that a password exists reaches the dialog; the password read here is dropped
    // at once. The store is not asked when there is no user name.
    dlg.setPasswordKept(!mail.userName.empty() &&
                        passwordStore().read(passwordAccount(mail.userName, mail.server)));

    dlg.setRetryCount(static_cast<unsigned>(GetProfileInt(profile::RetryCount)));
    dlg.setSleepTime(GetProfileInt(profile::SleepTime));
    dlg.setExceptionDefault(GetProfileInt(profile::ExceptionDialogDefault));
    dlg.setExceptionTimeout(static_cast<unsigned>(GetProfileInt(profile::ExceptionDialogTimeout)));
    dlg.setLogFile(GetProfileString(profile::LogFileName));
    dlg.setCharsPerLine(static_cast<unsigned>(GetCharsPerLine()));
    // Reduced to 0 or 1, so any other nonzero entry is also written back as 1 below.
    dlg.setToolTips(GetProfileInt(profile::IsToolTipsActive) != 0 ? 1 : 0);
    dlg.setMessagesPerMinute(static_cast<unsigned>(GetProfileInt(profile::MessagesPerMinute)));
    dlg.setMessagesPerConnection(
        static_cast<unsigned>(GetProfileInt(profile::MessagesPerConnection)));

    // Unchanged, so that every entry exists once the dialog has been opened (GetCharsPerLine has
    // written its own).
    keepProfileInt(profile::RetryCount, static_cast<int>(dlg.retryCount()));
    keepProfileInt(profile::SleepTime, static_cast<int>(dlg.sleepTime()));
    keepProfileInt(profile::ExceptionDialogDefault, dlg.exceptionDefault());
    keepProfileInt(profile::ExceptionDialogTimeout, static_cast<int>(dlg.exceptionTimeout()));
    keepProfileString(profile::LogFileName, dlg.logFile());
    keepProfileInt(profile::IsToolTipsActive, dlg.toolTips());
    keepProfileInt(profile::MessagesPerMinute, static_cast<int>(dlg.messagesPerMinute()));
    keepProfileInt(profile::MessagesPerConnection, static_cast<int>(dlg.messagesPerConnection()));

    const int result = dlg.DoModal();
    if (result == IDOK) {
        // A store that cannot be written leaves the settings as they were, and says so; Send
        // asks again.
        MailSettings stored(dlg.server(), dlg.sender());
        // An index outside 0 to 2, such as -1 for no selection, falls back to the first entry and
        // does not read past the array.
        stored.security =
            kSecurityValues[dlg.security() >= 0 && dlg.security() < 3 ? dlg.security() : 0];
        stored.userName = dlg.userName();
        stored.caFile = dlg.caFile();
        // A failure is shown and the function goes on: the password and the profile are stored
        // separately, each with its own box.
        if (const Status saved = saveMailSettings(stored); !saved)
            showBox(saved.error(), MB_ICONEXCLAMATION);
        // Passes the snapshot from before the dialog together with the new values, which is how a
        // changed or emptied account is noticed.
        if (const Status kept = storePassword(mail, dlg, dlg.server()); !kept)
            showBox(kept.error(), MB_ICONEXCLAMATION);
        // One box for the lot: the same file refused them all.
        const Status written = firstFailure(
            {saveProfileInt(profile::RetryCount, static_cast<int>(dlg.retryCount())),
             saveProfileInt(profile::SleepTime, static_cast<int>(dlg.sleepTime())),
             saveProfileInt(profile::ExceptionDialogDefault, dlg.exceptionDefault()),
             saveProfileInt(profile::ExceptionDialogTimeout,
                            static_cast<int>(dlg.exceptionTimeout())),
             saveProfileString(profile::LogFileName, dlg.logFile()),
             saveProfileInt(profile::CharsPerLine, static_cast<int>(dlg.charsPerLine())),
             saveProfileInt(profile::IsToolTipsActive, dlg.toolTips()),
             saveProfileInt(profile::MessagesPerMinute, static_cast<int>(dlg.messagesPerMinute())),
             saveProfileInt(profile::MessagesPerConnection,
                            static_cast<int>(dlg.messagesPerConnection()))});
        // All the saves have been tried by now, since every element of the braced list is
        // evaluated, in order, before firstFailure gets them. One failed entry therefore does not
        // keep the others from being written.
        if (!written)
            showBox(written.error(), MB_ICONEXCLAMATION);
    }
    // Has to stay after the saves, since the call gets no value passed and a changed switch must
    // be stored before it runs.
    ApplyToolTipSetting();
    return result;
}

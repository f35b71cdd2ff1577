// The Options dialog: its controls, where each value comes from and goes to, the number checks,
// the log file button and the tool-tip switch.
#include "ui/mailing/options_dlg.h"

#include "core/platform/profile.h"
#include "core/platform/profile_table.h"
#include "core/platform/registry.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/password_store.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/test_env.h"
#include "ui/res/dialog_builder.h"
#include "ui/shell/main_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Most callers use the result without a null check; HasEveryControlOfTemplate132 and
// SecurityAndLoginControls are the tests that compare these ids with nullptr.
QLineEdit* edit(QWidget* dlg, int id) {
    return dlgControl<QLineEdit>(dlg, id);
}

// Runs the Options dialog through runOptionsDialog, doing `inside` with it once it shows.
int runOptions(std::function<void(COptionsDlg*)> inside) {
    // The callback has to be registered before the dialog runs, because runOptionsDialog returns
    // only once the dialog is closed. Every `inside` therefore ends with pressOk or pressCancel;
    // after an OK that is refused, a Cancel must follow.
    OnNextModal([inside](QWidget* modal) {
        auto* dlg = qobject_cast<COptionsDlg*>(modal);
        // ASSERT_NE leaves only this lambda, not the test: with another kind of window `inside` is
        // skipped, the failure is recorded and the caller goes on.
        ASSERT_NE(dlg, nullptr);
        inside(dlg);
    });
    return runOptionsDialog();
}

// A real click, so the dialog's own checks run. The dialog may still be open afterwards; the tests
// of refused input read isVisible() right after this call.
void pressOk(COptionsDlg* dlg) {
    QTest::mouseClick(dlgControl<QPushButton>(dlg, IDOK), Qt::LeftButton);
}
// Also the way out after a refused OK: it ends the modal run, and runOptions then returns
// IDCANCEL.
void pressCancel(COptionsDlg* dlg) {
    QTest::mouseClick(dlgControl<QPushButton>(dlg, IDCANCEL), Qt::LeftButton);
}

// OK with a server and a sender typed, the least the dialog stores.
int okWithServerAndSender() {
    // Both values pass the dialog's checks, so the one box the callers expect is the report about
    // the file that cannot be written.
    return runOptions([](COptionsDlg* dlg) {
        edit(dlg, 1014)->setText("127.0.0.1:2525");
        edit(dlg, 1015)->setText("me@example.test");
        pressOk(dlg);
    });
}

// An entry of the profile file as text; "(missing)" when it is not there.
std::string profileEntry(const char* section, const char* entry) {
    // The fallback differs from every default, so a comparison with a value such as "0" cannot
    // pass just because the entry was never written.
    return GetProfileString(section, entry, "(missing)");
}

// The dialog is built but not run, so this covers what is there before any user action. The
// numbers are fixed on purpose: a change to the template has to be made here as well.
TEST(OptionsDlg, HasEveryControlOfTemplate132) {
    COptionsDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Options");
    EXPECT_EQ(kOptionsDlg.id, 132);
    EXPECT_EQ(kOptionsDlg.cx, 261);
    // Below the server, send, formatting and exception options: the security and login group
    // and the pace limit with the messages per connection, then the buttons.
    EXPECT_EQ(kOptionsDlg.cy, 329);
    // The ids, as OkStoresEveryValueWhereItBelongs ties them to settings: 1014 server, 1015
    // sender, 1016 retry count, 1017 sleep time, 1018 exception dialog timeout, 1019 log file,
    // 1024 characters per line, 1025 messages per minute, 1026 messages per connection.
    for (int id : {1014, 1015, 1016, 1017, 1018, 1019, 1024, 1025, 1026})
        EXPECT_NE(edit(&dlg, id), nullptr) << id;
    auto* list = dlgControl<QComboBox>(&dlg, 1007);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    // The index in this list is the value stored in the profile, 0 for "Yes (continue)" and 1 for
    // "No (stop)". Swapping the texts would turn the meaning of settings already stored.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "Yes (continue)");
    EXPECT_EQ(list->itemText(1), "No (stop)");
    ASSERT_NE(dlgControl<QCheckBox>(&dlg, 1022), nullptr);
    EXPECT_EQ(dlgControl<QCheckBox>(&dlg, 1022)->text(), "Enable tool tips");
    EXPECT_EQ(dlgControl<QPushButton>(&dlg, 1008)->text(), "...");
    EXPECT_EQ(dlgControl<QPushButton>(&dlg, IDOK)->text(), "OK");
    EXPECT_TRUE(dlgControl<QPushButton>(&dlg, IDOK)->isDefault());
    EXPECT_EQ(dlgControl<QPushButton>(&dlg, IDCANCEL)->text(), "Cancel");

    QStringList groups;
    for (auto* group : dlg.findChildren<QGroupBox*>())
        groups << group->title();
    // The whole list is compared, order included, so a group box that is added, renamed or moved
    // fails here.
    EXPECT_EQ(groups,
              QStringList({"Server options", "Send options", "Formatting", "Custom",
                           "Exception dialog options", "Security and login", "Pace limit"}));
    QStringList labels;
    for (auto* label : dlg.findChildren<QLabel*>())
        labels << label->text();
    // Only presence counts here, not order or number, so further labels such as the note on where
    // the password goes do no harm. The '&' is part of the compared text, which pins the mnemonics
    // too.
    for (const char* text :
         {"&Mail Server (SMTP):", "Sender &address:", "&Retry count:", "Sleep &time (sec):",
          "Default:", "Timeout (sec):", "Log file:", "chars per line", "S&ecurity:", "&User name:",
          "&Password:", "&CA file:", "Messages &per minute:", "(0 = no limit)",
          "Per c&onnection:", "messages (1: one each)"})
        EXPECT_TRUE(labels.contains(text)) << text;
}

TEST(OptionsDlg, SecurityAndLoginControls) {
    COptionsDlg dlg;
    auto* security = dlgControl<QComboBox>(&dlg, IDC_OPTIONS_SECURITY);
    ASSERT_NE(security, nullptr);
    EXPECT_FALSE(security->isEditable());
    // The position matters beyond the look: the login test below picks index 1 and expects
    // MailSecurity::StartTls to be stored.
    ASSERT_EQ(security->count(), 3);
    EXPECT_EQ(security->itemText(0), "None");
    EXPECT_EQ(security->itemText(1), "STARTTLS (submission port 587)");
    EXPECT_EQ(security->itemText(2), "TLS from the first byte (port 465)");
    for (int id : {IDC_OPTIONS_USER_NAME, IDC_OPTIONS_PASSWORD, IDC_OPTIONS_CA_FILE})
        EXPECT_NE(edit(&dlg, id), nullptr) << id;
    EXPECT_EQ(edit(&dlg, IDC_OPTIONS_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlgControl<QPushButton>(&dlg, IDC_OPTIONS_CA_FILE_BROWSE)->text(), "...");
    auto* place = dlgControl<QLabel>(&dlg, IDC_OPTIONS_PASSWORD_PLACE);
    ASSERT_NE(place, nullptr);
    // The note holds the path of the password file. As plain text, a '<' or '&' in that path is
    // shown as it is and not read as markup.
    EXPECT_EQ(place->textFormat(), Qt::PlainText);
}

// Both readers must use up the whole text: blanks around the number and one sign are skipped, but
// "12x" and "1 2" fail on what is left over, and "0x10" fails because only decimal digits count.
// No digits at all gives nullopt, never 0, so an empty field can be told from a typed zero.
TEST(OptionsDlg, NumberFieldsTakeBlanksAndASignButNothingElse) {
    struct Case {
        const char* text;
        std::optional<long> asSigned;
        std::optional<unsigned> asUnsigned;
    };
    // Range cases: 4294967295 fits the unsigned reader but is refused by the signed one, even
    // where long has 64 bits. A minus sign is accepted by the unsigned reader as well and wraps
    // around, so "-3" becomes 4294967293.
    const Case cases[] = {
        {"3", 3, 3u},
        {"  12  ", 12, 12u},
        {"\t7", 7, 7u},
        {"+5", 5, 5u},
        {"-3", -3, static_cast<unsigned>(-3)},
        {"0", 0, 0u},
        {"4294967295", std::nullopt, 4294967295u},
        {"2147483647", 2147483647L, 2147483647u},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"12x", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseSignedField(c.text), c.asSigned) << '"' << c.text << '"';
        EXPECT_EQ(parseUnsignedField(c.text), c.asUnsigned) << '"' << c.text << '"';
    }
}

class OptionsDialogTest : public ShellTest {};

TEST_F(OptionsDialogTest, CancelOnAFreshProfileLeavesTheSevenEntriesAndNoRegistry) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Start() leaves a profile file behind, so the removal has to come after it; otherwise the
    // dialog would not meet an empty profile.
    QFile::remove(QString::fromStdString(profilePath()));
    std::map<int, QString> shown;
    EXPECT_EQ(runOptions([&](COptionsDlg* dlg) {
                  // The values are copied out while the dialog is open and compared after it has
                  // closed. The messages per connection, 1026, are covered by the profile entry
                  // "100" further down.
                  for (int id : {1014, 1015, 1016, 1017, 1018, 1019, 1024, 1025})
                      shown[id] = edit(dlg, id)->text();
                  shown[1007] = dlgControl<QComboBox>(dlg, 1007)->currentText();
                  shown[1022] = dlgControl<QCheckBox>(dlg, 1022)->isChecked() ? "1" : "0";
                  EXPECT_FALSE(dlg->windowIcon().isNull());
                  EXPECT_EQ(dlg->focusWidget(), edit(dlg, 1014));
                  // Each label's mnemonic reaches its field.
                  for (auto* label : dlg->findChildren<QLabel*>()) {
                      // Labels without a mnemonic, such as "Default:", need no buddy and are
                      // passed over.
                      if (label->text().contains('&')) {
                          EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
                      }
                  }
                  pressCancel(dlg);
              }),
              IDCANCEL);
    const std::map<int, QString> expectedShown = {
        {1014, ""},   {1015, ""},
        {1016, "3"},  {1017, "10"},
        {1018, "10"}, {1019, "Brevolin.log"},
        {1024, "60"}, {1007, "Yes (continue)"},
        {1022, "1"},  {1025, "0"},
    };
    EXPECT_EQ(shown, expectedShown);
    struct Entry {
        const char* section;
        const char* entry;
        const char* value;
    };
    // The file was removed and OK was never pressed, so these nine entries come from running the
    // dialog itself: the defaults it shows are also written out, for example "3" for the retry
    // count. An entry that was not written would read "(missing)".
    const Entry expected[] = {
        {"Send Options", "Retry Count", "3"},
        {"Send Options", "Sleep Time", "10"},
        {"Send Options", "Exception Dialog Default", "0"},
        {"Send Options", "Exception Dialog Timeout", "10"},
        {"Log File", "File Name", "Brevolin.log"},
        {"Formatting", "CharsPerLine", "60"},
        {"Custom", "IsToolTipsActive", "1"},
        {"Send Options", "Messages per minute", "0"},
        {"Send Options", "Messages per connection", "100"},
    };
    for (const Entry& e : expected)
        EXPECT_EQ(profileEntry(e.section, e.entry), e.value) << e.section << "/" << e.entry;
    // Showing empty server and sender fields must not create the store of the mail settings; only
    // OK may write it.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(registryPath())));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(OptionsDialogTest, OkStoresEveryValueWhereItBelongs) {
    Start();
    // WriteMailSettings returns 0 on success. The old values are there to show that the dialog
    // loads the stored settings before they are replaced.
    EXPECT_EQ(WriteMailSettings("old.server", "old@sender"), 0);
    EXPECT_EQ(runOptions([&](COptionsDlg* dlg) {
                  EXPECT_EQ(edit(dlg, 1014)->text(), "old.server");
                  EXPECT_EQ(edit(dlg, 1015)->text(), "old@sender");
                  edit(dlg, 1014)->setText("127.0.0.1:2525");
                  edit(dlg, 1015)->setText("me@example.test");
                  // Blanks around a number are dropped on the way to the profile: " 5 " is stored
                  // as 5.
                  edit(dlg, 1016)->setText(" 5 ");
                  // The sleep time is read as a signed number, so "-2" is accepted and stored as
                  // -2.
                  edit(dlg, 1017)->setText("-2");
                  dlgControl<QComboBox>(dlg, 1007)->setCurrentIndex(1);
                  edit(dlg, 1018)->setText("7");
                  edit(dlg, 1019)->setText("/tmp/sends.log");
                  edit(dlg, 1024)->setText("72");
                  dlgControl<QCheckBox>(dlg, 1022)->setChecked(false);
                  edit(dlg, 1025)->setText("120");
                  edit(dlg, 1026)->setText("1");
                  pressOk(dlg);
              }),
              IDOK);
    EXPECT_EQ(currentMailSettings().server, "127.0.0.1:2525");
    EXPECT_EQ(currentMailSettings().sender, "me@example.test");
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 5);
    EXPECT_EQ(GetProfileInt(profile::SleepTime), -2);
    EXPECT_EQ(GetProfileInt(profile::ExceptionDialogDefault), 1);
    EXPECT_EQ(GetProfileInt(profile::ExceptionDialogTimeout), 7);
    EXPECT_EQ(GetProfileString(profile::LogFileName), "/tmp/sends.log");
    EXPECT_EQ(GetProfileInt(profile::CharsPerLine), 72);
    EXPECT_EQ(GetProfileInt(profile::IsToolTipsActive), 0);
    EXPECT_EQ(GetProfileInt(profile::MessagesPerMinute), 120);
    EXPECT_EQ(GetProfileInt(profile::MessagesPerConnection), 1);
    // The tool tips follow at once.
    EXPECT_EQ(AfxGetMainWnd()->m_bToolTipsActive, 0);
}

TEST_F(OptionsDialogTest, MailSettingsThatCannotBeWrittenAreReported) {
    Start();
    // A folder where the store's file should be: nothing can be written to it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(registryPath())));
    // A failed write is reported in a box but does not keep the dialog open: the result is still
    // IDOK. Only input that is refused does that.
    EXPECT_EQ(okWithServerAndSender(), IDOK);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"The mail settings could not be written to " +
                                                      registryPath() + "."});
    // The other settings are kept all the same.
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 3);
}

TEST_F(OptionsDialogTest, SettingsThatCannotBeWrittenAreReportedOnce) {
    Start();
    // A folder where the profile's file should be: none of the nine settings can be written.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(profilePath())));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(profilePath())));
    EXPECT_EQ(okWithServerAndSender(), IDOK);
    // The comparison takes in the whole list of boxes, so one report per setting, nine in a row,
    // would fail here.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"The settings could not be written to " +
                                                      profilePath() + "."});
    // The mail settings live elsewhere and are kept.
    EXPECT_EQ(currentMailSettings().server, "127.0.0.1:2525");
}

TEST_F(OptionsDialogTest, AFieldWithoutANumberKeepsTheDialogOpenWithTheFocusOnIt) {
    Start();
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    // The wording follows the reader behind the field: the sleep time, 1017, is signed and asks
    // for "an integer", the other fields here ask for "a positive integer". The texts cover words,
    // an empty field, a number with a letter after it and a number with a blank inside.
    const Case cases[] = {
        {1016, "three", "Please enter a positive integer."},
        {1016, "", "Please enter a positive integer."},
        {1017, "10s", "Please enter an integer."},
        {1018, "1 0", "Please enter a positive integer."},
        {1024, "sixty", "Please enter a positive integer."},
        {1025, "fast", "Please enter a positive integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The boxes add up over the cases and the profile lives on between them, so both are put
        // back to a known state before each run.
        boxes.clear();
        EXPECT_TRUE(WriteProfileInt(profile::RetryCount, 3));
        bool stayedOpen = false;
        bool focused = false;
        EXPECT_EQ(runOptions([&](COptionsDlg* dlg) {
                      // A valid change beside the faulty field: if the dialog stored anything
                      // before it had checked every field, the new sender would turn up in the
                      // mail settings.
                      edit(dlg, 1015)->setText("changed@sender");
                      edit(dlg, c.id)->setText(c.text);
                      pressOk(dlg);
                      // Read between OK and Cancel, because an accepted dialog would already be
                      // hidden and after Cancel it is hidden in any case.
                      stayedOpen = dlg->isVisible();
                      // The field the dialog gives the focus to when it is active.
                      focused = dlg->focusWidget() == edit(dlg, c.id);
                      pressCancel(dlg);
                  }),
                  IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>({c.message}));
        // Nothing was saved.
        EXPECT_EQ(GetProfileInt(profile::RetryCount), 3);
        EXPECT_NE(currentMailSettings().sender, "changed@sender");
    }
}

TEST_F(OptionsDialogTest, TheLogFileButtonPutsTheChosenFullPathInTheField) {
    Start();
    QTemporaryDir dir;
    // The name has a suffix of its own, so the dialog's default suffix "txt" is not added and the
    // field must show exactly this path.
    const QString chosen = QDir(dir.path()).filePath("run.log");
    // First the file dialog is dismissed, which must leave the field at its default
    // "Brevolin.log"; then a file is chosen. The Options dialog is cancelled both times, so the
    // first round stores nothing that the second could pick up.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        QString field;
        runOptions([&](COptionsDlg* dlg) {
            // A second callback, registered from within the first: onLogFileBrowse opens the file
            // dialog modally and returns only after this callback has closed it. It must therefore
            // be in place before that call, and the field can be read right after it.
            OnNextModal([&](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(files, nullptr);
                EXPECT_EQ(files->windowTitle(), "Log File");
                EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
                EXPECT_EQ(files->defaultSuffix(), "txt");
                EXPECT_EQ(
                    files->nameFilters(),
                    QStringList({"Log Files (*.log)", "Text Files (*.txt)", "All Files (*.*)"}));
                if (confirm) {
                    files->selectFile(chosen);
                    // QFileDialog declares accept() protected while it is public in QDialog, hence
                    // the cast. The call is virtual, so the file dialog's own accept() still runs.
                    static_cast<QDialog*>(files)->accept();
                } else {
                    files->reject();
                }
            });
            dlg->onLogFileBrowse();
            field = edit(dlg, 1019)->text();
            pressCancel(dlg);
        });
        EXPECT_EQ(field, confirm ? chosen : QString("Brevolin.log"));
    }
}

TEST_F(OptionsDialogTest, ChoosingNoStopMakesTheNextExceptionDialogDefaultToNo) {
    Start();
    // Server and sender are left untouched; the choice, index 1 for "No (stop)", is stored all the
    // same.
    runOptions([&](COptionsDlg* dlg) {
        dlgControl<QComboBox>(dlg, 1007)->setCurrentIndex(1);
        pressOk(dlg);
    });
    EXPECT_EQ(GetProfileInt(profile::ExceptionDialogDefault), 1);
}

// The sender goes into MAIL FROM and the header: the dialog takes an address, with a name
// before it or without, and keeps anything else from being stored.
TEST_F(OptionsDialogTest, ASenderThatIsNoAddressKeepsTheDialogOpenWithTheReason) {
    Start();
    // A valid sender is stored first, so that each refused case can be checked against a value
    // that must survive.
    EXPECT_EQ(WriteMailSettings("relay.test", "old@sender.test"), 0);
    struct Case {
        QString text;
        const char* reason;
    };
    // The order of the checks shows in the first case: it also holds a blank, '<' and '>', yet the
    // line break is the reason given. A text with several faults is reported with one reason only.
    const Case cases[] = {
        {"me@x.test>\r\nRCPT TO:<victim@evil.test>", "it holds a line break"},
        {"me @x.test", "it holds a blank"},
        {"me.x.test", "it has no '@'"},
        {"Team<me@x.test", "it holds '<' or '>'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        boxes.clear();
        bool stayedOpen = false;
        bool focused = false;
        runOptions([&](COptionsDlg* dlg) {
            edit(dlg, 1015)->setText(c.text);
            pressOk(dlg);
            stayedOpen = dlg->isVisible();
            focused = dlg->focusWidget() == edit(dlg, 1015);
            pressCancel(dlg);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        EXPECT_EQ(boxes.texts(),
                  std::vector<std::string>({std::string("The sender address is not an e-mail "
                                                        "address: ") +
                                            c.reason +
                                            ". Give it as name@example.org or as Name "
                                            "<name@example.org>."}));
        EXPECT_EQ(currentMailSettings().sender, "old@sender.test");
    }
    // Drops the box of the last refused case, so the empty list below speaks of the accepted
    // sender alone.
    boxes.clear();
    // The form with a name before the address is stored as typed, with its non-ASCII letters in
    // UTF-8.
    EXPECT_EQ(runOptions([&](COptionsDlg* dlg) {
                  edit(dlg, 1015)->setText(QString::fromUtf8("Zoë Example <zoe@example.org>"));
                  pressOk(dlg);
              }),
              IDOK);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(currentMailSettings().sender, "Zoë Example <zoe@example.org>");
}

TEST_F(OptionsDialogTest, AServerOrSenderLongerThanTheSettingsHoldIsRefused) {
    Start();
    bool stayedOpen = false;
    runOptions([&](COptionsDlg* dlg) {
        // The edit keeps no more than a setting holds; bytes count, not characters.
        edit(dlg, 1014)->setText(QString(300, QChar(u'x')));
        EXPECT_LE(edit(dlg, 1014)->text().size(), 255);
        // 200 characters stay below the field's limit of 255, but each 'é' takes two bytes in
        // UTF-8, which makes 400 bytes. The limit of the field alone can therefore not keep such a
        // text out.
        edit(dlg, 1015)->setText(QString(200, QChar(u'\u00e9')));
        pressOk(dlg);
        stayedOpen = dlg->isVisible();
        pressCancel(dlg);
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.texts().size(), 1u);
    // The file was never created, so the server, which had been cut to a length that fits, was not
    // stored on its own either.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(registryPath())));
}

} // namespace

// Three runs that build on one another: the first keeps a password for ann, the second moves it to
// bob, the third removes it. They cannot be reordered, since each expects what the one before left
// in the store.
TEST_F(OptionsDialogTest, LoginSettingsGoToTheRegistryStoreAndThePasswordToItsStore) {
    Start();
    EXPECT_EQ(WriteMailSettings("smtp.example.test:587", "me@example.test"), 0);
    // A password is filed under the user name together with the server. The server text must be
    // the one stored above, or the lookups would miss the entries the dialog makes.
    const std::string ann = passwordAccount("ann", "smtp.example.test:587");
    const std::string bob = passwordAccount("bob", "smtp.example.test:587");
    EXPECT_EQ(runOptions([&](COptionsDlg* dlg) {
                  const QString note = dlgControl<QLabel>(dlg, IDC_OPTIONS_PASSWORD_PLACE)->text();
                  // No key store in the tests: the dialog says where the password goes instead.
                  EXPECT_TRUE(note.contains("only you can read")) << note.toStdString();
                  EXPECT_TRUE(note.contains(QString::fromStdString(FilePasswordStore::path())));
                  // An empty placeholder means that no password is kept yet; the second run
                  // expects one that contains "kept".
                  EXPECT_EQ(edit(dlg, IDC_OPTIONS_PASSWORD)->placeholderText(), "");
                  dlgControl<QComboBox>(dlg, IDC_OPTIONS_SECURITY)->setCurrentIndex(1);
                  edit(dlg, IDC_OPTIONS_USER_NAME)->setText("ann");
                  edit(dlg, IDC_OPTIONS_PASSWORD)->setText("s3cret");
                  edit(dlg, IDC_OPTIONS_CA_FILE)->setText("/etc/company/ca.pem");
                  pressOk(dlg);
              }),
              IDOK);
    EXPECT_EQ(currentMailSettings().security, MailSecurity::StartTls);
    EXPECT_EQ(currentMailSettings().userName, "ann");
    EXPECT_EQ(currentMailSettings().caFile, "/etc/company/ca.pem");
    EXPECT_EQ(passwordStore().read(ann), "s3cret");
    // Searches the raw bytes of both settings files, so the password would be found under whatever
    // entry it had been written.
    EXPECT_EQ(readFileBytes(registryPath()).find("s3cret"), std::string::npos);
    EXPECT_EQ(readFileBytes(profilePath()).find("s3cret"), std::string::npos);

    // The kept password is never shown; it follows a new user name.
    EXPECT_EQ(runOptions([&](COptionsDlg* dlg) {
                  EXPECT_EQ(dlgControl<QComboBox>(dlg, IDC_OPTIONS_SECURITY)->currentIndex(), 1);
                  EXPECT_EQ(edit(dlg, IDC_OPTIONS_PASSWORD)->text(), "");
                  EXPECT_TRUE(edit(dlg, IDC_OPTIONS_PASSWORD)->placeholderText().contains("kept"));
                  // The password field stays empty, which means "leave it as it is" and not "no
                  // password": s3cret is filed under bob and the entry for ann goes.
                  edit(dlg, IDC_OPTIONS_USER_NAME)->setText("bob");
                  pressOk(dlg);
              }),
              IDOK);
    EXPECT_EQ(passwordStore().read(bob), "s3cret");
    EXPECT_FALSE(passwordStore().read(ann));

    // No user name: no login, and no password kept for one.
    EXPECT_EQ(runOptions([&](COptionsDlg* dlg) {
                  // Clearing the user name also deletes the password kept for it, so none stays
                  // behind without a login that uses it.
                  edit(dlg, IDC_OPTIONS_USER_NAME)->setText("");
                  pressOk(dlg);
              }),
              IDOK);
    EXPECT_FALSE(passwordStore().read(bob));
    EXPECT_EQ(currentMailSettings().userName, "");
    // The boxes are not cleared between the runs, so this covers all three.
    EXPECT_TRUE(boxes.texts().empty());
}

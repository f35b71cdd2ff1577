/*
 * Edits the message options of one mailing in a modal dialog. onMessageOptions opens it on copies
 * of the document's options and field names; the constructor fills the controls from them, and the
 * controls hold the user's changes until accept gathers them into a new set, checks it and stores
 * it in m_options. The document receives that set only after the dialog closes as accepted, so
 * cancelling leaves the mailing's options alone.
 */
#include "ui/mailing/message_options_dlg.h"

#include "core/mailing/send_setup.h"
#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/res/dialog_builder.h"
#include "ui/shell/modal_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The numbers are x, y, width and height within the 260 by 187 template. Full-width rows end at
// 253 (7 + 246, 130 + 123, 203 + 50), which leaves a margin of 7 on both sides.
constexpr DlgItem kMessageOptionsDlgItems[] = {
    {DlgKind::CheckBox, IDC_MO_FORMATTED, "&Formatted: written in Markdown, sent as text and HTML",
     7, 7, 246, 10},
    {DlgKind::Static, IDC_STATIC, "Files attached to &every message:", 7, 24, 190, 8},
    {DlgKind::ListBox, IDC_MO_ATTACHMENTS, nullptr, 7, 34, 190, 50, DlgStyle::VScroll},
    {DlgKind::PushButton, IDC_MO_ADD, "&Add...", 203, 34, 50, 14},
    {DlgKind::PushButton, IDC_MO_REMOVE, "&Remove", 203, 52, 50, 14},
    {DlgKind::Static, IDC_STATIC, "Each record's files in the &field:", 7, 94, 120, 8},
    {DlgKind::DropList, IDC_MO_ATTACHMENT_FIELD, nullptr, 130, 92, 123, 80, DlgStyle::VScroll},
    {DlgKind::Static, IDC_STATIC, "Re&ply-To address:", 7, 112, 120, 8},
    {DlgKind::Edit, IDC_MO_REPLY_TO, nullptr, 130, 110, 123, 12},
    {DlgKind::Static, IDC_STATIC, "&Cc addresses in the field:", 7, 130, 120, 8},
    {DlgKind::DropList, IDC_MO_CC_FIELD, nullptr, 130, 128, 123, 80, DlgStyle::VScroll},
    {DlgKind::Static, IDC_STATIC, "&Bcc addresses in the field:", 7, 148, 120, 8},
    {DlgKind::DropList, IDC_MO_BCC_FIELD, nullptr, 130, 146, 123, 80, DlgStyle::VScroll},
    {DlgKind::DefPushButton, IDOK, "OK", 142, 166, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "Cancel", 203, 166, 50, 14},
};

// The box's entries: "(none)" first, then the data fields; the chosen one is selected.
void fillFieldBox(QComboBox* box, const std::vector<std::string>& fields,
                  const std::string& chosen) {
    dlgAddString(box, qtFromCore(LoadString(IDS_NONE)));
    for (const std::string& field : fields)
        if (!field.empty())
            dlgAddString(box, qtFromCore(field));
    // Looked up by text, not by position in fields, because "(none)" and the skipped blank names
    // shift the entries. A name that is not among the fields gives -1 and falls back to entry 0.
    const int at = chosen.empty() ? 0 : box->findText(qtFromCore(chosen));
    box->setCurrentIndex(at < 0 ? 0 : at);
}

// Entry 0 is the "(none)" that fillFieldBox puts first, and -1 means no selection; both give an
// empty name, so the text of "(none)" never gets into the options.
std::string chosenField(const QComboBox* box) {
    return box->currentIndex() <= 0 ? std::string() : coreFromQt(box->currentText());
}

} // namespace

const DlgTemplate kMessageOptionsTemplate{IDD_MESSAGE_OPTIONS, "Message Options", 260, 187,
                                          kMessageOptionsDlgItems};

MessageOptionsDialog::MessageOptionsDialog(MessageOptions options, std::vector<std::string> fields,
                                           std::string folder, QWidget* parent)
    : QDialog(parent), m_options(std::move(options)), m_fields(std::move(fields)),
      m_folder(std::move(folder)) {
    // Has to come first: it makes the controls that the dlgControl calls below look up.
    buildDialog(this, kMessageOptionsTemplate);
    dlgControl<QCheckBox>(this, IDC_MO_FORMATTED)->setChecked(m_options.formatted);
    auto* list = dlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    for (const std::string& file : m_options.attachments)
        dlgAddString(list, qtFromCore(file));
    fillFieldBox(dlgControl<QComboBox>(this, IDC_MO_ATTACHMENT_FIELD), m_fields,
                 m_options.attachmentField);
    fillFieldBox(dlgControl<QComboBox>(this, IDC_MO_CC_FIELD), m_fields, m_options.ccField);
    fillFieldBox(dlgControl<QComboBox>(this, IDC_MO_BCC_FIELD), m_fields, m_options.bccField);
    dlgControl<QLineEdit>(this, IDC_MO_REPLY_TO)->setText(qtFromCore(m_options.replyTo));

    connect(dlgControl<QPushButton>(this, IDC_MO_ADD), &QPushButton::clicked, this,
            &MessageOptionsDialog::addFiles);
    connect(dlgControl<QPushButton>(this, IDC_MO_REMOVE), &QPushButton::clicked, this,
            &MessageOptionsDialog::removeFile);
    connect(list, &QListWidget::itemSelectionChanged, this, &MessageOptionsDialog::updateButtons);
    // QDialog::accept is virtual, so this reaches the accept below, and OK closes the dialog only
    // when the options pass its check.
    connect(dlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(dlgControl<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

void MessageOptionsDialog::addFiles() {
    const QDir folder(qtFromCore(m_folder));
    const QStringList files = QFileDialog::getOpenFileNames(
        this, qtFromCore(LoadString(IDS_ATTACH_TITLE)), folder.path());
    auto* list = dlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    for (const QString& file : files) {
        // A file in the mailing's folder is kept relative to it, so the mailing and its files
        // can move together.
        const QString relative = folder.relativeFilePath(file);
        // With the folder /data/news, the file /data/news/img/a.png is listed as img/a.png, while
        // /data/b.pdf would become ../b.pdf and is listed with its full path instead.
        dlgAddString(list, relative.startsWith("..") ? QDir::cleanPath(file) : relative);
    }
    updateButtons();
}

void MessageOptionsDialog::removeFile() {
    auto* list = dlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems returns a separate
    // list of pointers, so the deletions do not disturb the loop over it.
    qDeleteAll(list->selectedItems());
    updateButtons();
}

void MessageOptionsDialog::updateButtons() {
    const auto* list = dlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    dlgControl<QPushButton>(this, IDC_MO_REMOVE)->setEnabled(!list->selectedItems().isEmpty());
}

void MessageOptionsDialog::accept() {
    // A fresh set keeps m_options as it was if the check fails. A new option needs a line here as
    // well as in the constructor, or accepting would reset it to its default.
    MessageOptions options;
    options.formatted = dlgControl<QCheckBox>(this, IDC_MO_FORMATTED)->isChecked();
    const auto* list = dlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    for (int i = 0; i < list->count(); ++i)
        options.attachments.push_back(coreFromQt(list->item(i)->text()));
    options.attachmentField = chosenField(dlgControl<QComboBox>(this, IDC_MO_ATTACHMENT_FIELD));
    options.ccField = chosenField(dlgControl<QComboBox>(this, IDC_MO_CC_FIELD));
    options.bccField = chosenField(dlgControl<QComboBox>(this, IDC_MO_BCC_FIELD));
    options.replyTo = coreFromQt(dlgControl<QLineEdit>(this, IDC_MO_REPLY_TO)->text().trimmed());
    // Returning without QDialog::accept keeps the dialog open, with the entries still there to be
    // corrected.
    if (const Status ok = checkMessageOptions(options, m_fields); !ok) {
        MessageBox(ok.error(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_options = std::move(options);
    QDialog::accept();
}

void onMessageOptions(CBrevolinDoc& doc) {
    MessageOptionsDialog dialog(doc.messageOptions(), doc.fieldList(),
                                mailingFolder(coreFromQt(doc.pathName())),
                                QApplication::activeWindow());
    // setMessageOptions ignores a set equal to the current one, so accepting without a change does
    // not mark the mailing modified.
    if (runModalDialog(dialog) == QDialog::Accepted)
        doc.setMessageOptions(dialog.options());
}

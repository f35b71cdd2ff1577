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

constexpr DlgItem kItems[] = {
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
    DlgAddString(box, QtFromCore(LoadString(IDS_NONE)));
    for (const std::string& field : fields)
        if (!field.empty())
            DlgAddString(box, QtFromCore(field));
    const int at = chosen.empty() ? 0 : box->findText(QtFromCore(chosen));
    box->setCurrentIndex(at < 0 ? 0 : at);
}

std::string chosenField(const QComboBox* box) {
    return box->currentIndex() <= 0 ? std::string() : CoreFromQt(box->currentText());
}

} // namespace

const DlgTemplate kMessageOptionsTemplate{IDD_MESSAGE_OPTIONS, "Message Options", 260, 187, kItems};

MessageOptionsDialog::MessageOptionsDialog(MessageOptions options, std::vector<std::string> fields,
                                           std::string folder, QWidget* parent)
    : QDialog(parent), m_options(std::move(options)), m_fields(std::move(fields)),
      m_folder(std::move(folder)) {
    BuildDialog(this, kMessageOptionsTemplate);
    DlgControl<QCheckBox>(this, IDC_MO_FORMATTED)->setChecked(m_options.formatted);
    auto* list = DlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    for (const std::string& file : m_options.attachments)
        DlgAddString(list, QtFromCore(file));
    fillFieldBox(DlgControl<QComboBox>(this, IDC_MO_ATTACHMENT_FIELD), m_fields,
                 m_options.attachmentField);
    fillFieldBox(DlgControl<QComboBox>(this, IDC_MO_CC_FIELD), m_fields, m_options.ccField);
    fillFieldBox(DlgControl<QComboBox>(this, IDC_MO_BCC_FIELD), m_fields, m_options.bccField);
    DlgControl<QLineEdit>(this, IDC_MO_REPLY_TO)->setText(QtFromCore(m_options.replyTo));

    connect(DlgControl<QPushButton>(this, IDC_MO_ADD), &QPushButton::clicked, this,
            &MessageOptionsDialog::addFiles);
    connect(DlgControl<QPushButton>(this, IDC_MO_REMOVE), &QPushButton::clicked, this,
            &MessageOptionsDialog::removeFile);
    connect(list, &QListWidget::itemSelectionChanged, this, &MessageOptionsDialog::updateButtons);
    connect(DlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(DlgControl<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

void MessageOptionsDialog::addFiles() {
    const QDir folder(QtFromCore(m_folder));
    const QStringList files =
        QFileDialog::getOpenFileNames(this, tr("Attach to every message"), folder.path());
    auto* list = DlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    for (const QString& file : files) {
        // A file in the mailing's folder is kept relative to it, so the mailing and its files
        // can move together.
        const QString relative = folder.relativeFilePath(file);
        DlgAddString(list, relative.startsWith("..") ? QDir::cleanPath(file) : relative);
    }
    updateButtons();
}

void MessageOptionsDialog::removeFile() {
    auto* list = DlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    qDeleteAll(list->selectedItems());
    updateButtons();
}

void MessageOptionsDialog::updateButtons() {
    const auto* list = DlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    DlgControl<QPushButton>(this, IDC_MO_REMOVE)->setEnabled(!list->selectedItems().isEmpty());
}

void MessageOptionsDialog::accept() {
    MessageOptions options;
    options.formatted = DlgControl<QCheckBox>(this, IDC_MO_FORMATTED)->isChecked();
    const auto* list = DlgControl<QListWidget>(this, IDC_MO_ATTACHMENTS);
    for (int i = 0; i < list->count(); ++i)
        options.attachments.push_back(CoreFromQt(list->item(i)->text()));
    options.attachmentField = chosenField(DlgControl<QComboBox>(this, IDC_MO_ATTACHMENT_FIELD));
    options.ccField = chosenField(DlgControl<QComboBox>(this, IDC_MO_CC_FIELD));
    options.bccField = chosenField(DlgControl<QComboBox>(this, IDC_MO_BCC_FIELD));
    options.replyTo = CoreFromQt(DlgControl<QLineEdit>(this, IDC_MO_REPLY_TO)->text().trimmed());
    if (const Status ok = CheckMessageOptions(options, m_fields); !ok) {
        MessageBox(ok.error(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_options = std::move(options);
    QDialog::accept();
}

void OnMessageOptions(CBrevolinDoc& doc) {
    MessageOptionsDialog dialog(doc.messageOptions(), doc.fieldList(),
                                MailingFolder(CoreFromQt(doc.pathName())),
                                QApplication::activeWindow());
    if (RunModalDialog(dialog) == QDialog::Accepted)
        doc.setMessageOptions(dialog.options());
}

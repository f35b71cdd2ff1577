#pragma once
// The Message Options dialog (File menu and tool bar): what every message of the mailing carries
// beyond subject and text — the body written in Markdown and sent as text and HTML, files
// attached to every message, the data field that names each record's own files, Reply-To, and
// the data fields of each record's Cc and Bcc addresses. It edits a copy of the document's
// MessageOptions (core/mailing/message_options.h) and checks it with checkMessageOptions on OK.
#include "core/mailing/message_options.h"
#include "ui/res/dialog_template.h"

#include <QDialog>

#include <string>
#include <vector>

class CBrevolinDoc;

inline constexpr int IDD_MESSAGE_OPTIONS = 172;
inline constexpr int IDC_MO_FORMATTED = 1120;
inline constexpr int IDC_MO_ATTACHMENTS = 1121;
inline constexpr int IDC_MO_ADD = 1122;
inline constexpr int IDC_MO_REMOVE = 1123;
inline constexpr int IDC_MO_ATTACHMENT_FIELD = 1124;
inline constexpr int IDC_MO_REPLY_TO = 1125;
inline constexpr int IDC_MO_CC_FIELD = 1126;
inline constexpr int IDC_MO_BCC_FIELD = 1127;

extern const DlgTemplate kMessageOptionsTemplate;

class MessageOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // fields: the mailing's data field names; folder: where relative attachment paths start.
    MessageOptionsDialog(MessageOptions options, std::vector<std::string> fields,
                         std::string folder, QWidget* parent = nullptr);

    // The options as OK left them.
    const MessageOptions& options() const { return m_options; }

    void accept() override;

private:
    void addFiles();
    void removeFile();
    void updateButtons();

    MessageOptions m_options;
    std::vector<std::string> m_fields;
    std::string m_folder;
};

// The File menu's Message Options: runs the dialog over the document's options and stores what
// OK gives (the mailing is then modified).
void onMessageOptions(CBrevolinDoc& doc);

/*
 * Builds what a record's message carries beyond subject and text. The files common to all messages
 * are loaded once into m_common, and build copies them into each message before adding the
 * record's own, so loadCommonAttachments has to run before the first build. The field map is
 * shared working space: each split overwrites it, and valueOf reads whichever record was split
 * last.
 */
#include "core/mailing/record_extras.h"

#include "core/mime/markdown.h"

namespace {

std::string joinAddresses(const std::vector<std::string>& addresses) {
    std::string out;
    for (const std::string& address : addresses)
        out += (out.empty() ? "" : ", ") + address;
    return out;
}

} // namespace

RecordExtras::RecordExtras(MessageOptions options, std::string folder, FieldList fieldList,
                           std::string separator)
    : m_options(std::move(options)), m_folder(std::move(folder)), m_fieldList(std::move(fieldList)),
      m_separator(std::move(separator)) {
    ResetFieldMap(m_fieldList, m_fields);
}

// Clearing first keeps a second call from attaching the files twice. On failure the files read
// before the bad one stay in m_common, so the caller must not go on to build.
Status RecordExtras::loadCommonAttachments() {
    m_common.clear();
    for (const std::string& path : m_options.attachments) {
        Result<Attachment> file = loadAttachment(path, m_folder);
        if (!file)
            return file.status();
        m_common.push_back(std::move(*file));
    }
    return Status::success();
}

// An unused option has an empty name and must give an empty value, even if a data field has an
// empty name too.
std::string RecordExtras::valueOf(const std::string& field) const {
    if (field.empty())
        return {};
    const auto it = m_fields.find(field);
    return it == m_fields.end() ? std::string() : it->second;
}

Result<MessageExtras> RecordExtras::build(const MergedMessage& message,
                                          const std::string& recordLine) {
    MessageExtras extras;
    if (!m_options.used())
        return extras;
    SplitRecord(m_fields, m_fieldList, recordLine, m_separator);

    MessageContent content;
    // Copied, not moved: the next record needs the same files.
    content.attachments = m_common;
    for (const std::string& path : splitFileList(valueOf(m_options.attachmentField))) {
        Result<Attachment> file = loadAttachment(path, m_folder);
        if (!file)
            return file.status();
        content.attachments.push_back(std::move(*file));
    }
    if (m_options.formatted)
        content.html = markdownToHtml(message.markdown);
    // With only Cc, Bcc or Reply-To in use the entity stays unset and the message keeps its plain
    // body.
    if (!content.html.empty() || !content.attachments.empty()) {
        content.text = message.body;
        extras.entity = buildMimeEntity(content);
    }

    const std::vector<std::string> cc = parseAddressList(valueOf(m_options.ccField));
    const std::vector<std::string> bcc = parseAddressList(valueOf(m_options.bccField));
    extras.cc = joinAddresses(cc);
    extras.replyTo = m_options.replyTo;
    // Bcc addresses go into the recipients only, never into extras.cc. Cc a and b with Bcc c give
    // the header text "a, b" and the recipients a, b, c.
    extras.moreRecipients = cc;
    extras.moreRecipients.insert(extras.moreRecipients.end(), bcc.begin(), bcc.end());
    return extras;
}

std::vector<std::string> RecordExtras::missingCommonAttachments() const {
    std::vector<std::string> missing;
    for (const std::string& path : m_options.attachments)
        if (const Status file = checkAttachment(path, m_folder); !file)
            missing.push_back(file.error());
    return missing;
}

// A file missing for several records is listed once for each of them. The field map is left
// holding the last line.
std::vector<std::string>
RecordExtras::missingRecordAttachments(const std::vector<std::string>& recordLines) {
    std::vector<std::string> missing;
    if (m_options.attachmentField.empty())
        return missing;
    for (const std::string& line : recordLines) {
        SplitRecord(m_fields, m_fieldList, line, m_separator);
        for (const std::string& path : splitFileList(valueOf(m_options.attachmentField)))
            if (const Status file = checkAttachment(path, m_folder); !file)
                missing.push_back(file.error());
    }
    return missing;
}

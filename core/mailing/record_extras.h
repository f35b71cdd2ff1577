#pragma once
// What one record's message carries beyond its merged subject and text, from the mailing's
// message options (core/mailing/message_options.h): the HTML part of a formatted body, the
// attachments, Cc, Bcc and Reply-To, as the SMTP client takes them (MessageExtras,
// core/smtp/smtp_client.h).
//
//     RecordExtras extras(options, mailingFolder, fieldList, separator);
//     if (Status s = extras.loadCommonAttachments(); !s) ... stop before the first message
//     for each record:
//         MergedMessage m = merger.Merge(line);
//         Result<MessageExtras> e = extras.build(m, line);
//         if (!e) ... the record fails with e.error(), nothing is sent for it
//         deliverMessage(settings, m.recipient, m.subject, m.body, *e);
//
// A mailing that uses no option gives empty extras: its messages are the plain ones, byte for
// byte. The files attached to every message are read once a run; a record's own files (named by
// the attachment field, ';' or ',' between them) with its message. Relative paths start in the
// mailing's folder.
#include "core/mailing/message_options.h"
#include "core/mailing/record_merge.h"
#include "core/mime/mime_entity.h"
#include "core/platform/result.h"
#include "core/smtp/smtp_client.h"
#include "core/template/field_map.h"

#include <string>
#include <vector>

class RecordExtras {
public:
    RecordExtras(MessageOptions options, std::string folder, FieldList fieldList,
                 std::string separator);

    bool used() const { return m_options.used(); }

    Status loadCommonAttachments();
    Result<MessageExtras> build(const MergedMessage& message, const std::string& recordLine);

    // For the check before a send, each with its reason: the files for every message that
    // cannot be read, and the records' own files that cannot be read.
    std::vector<std::string> missingCommonAttachments() const;
    std::vector<std::string> missingRecordAttachments(const std::vector<std::string>& recordLines);

private:
    std::string valueOf(const std::string& field) const;

    MessageOptions m_options;
    std::string m_folder;
    FieldList m_fieldList;
    std::string m_separator;
    FieldMap m_fields;
    std::vector<Attachment> m_common;
};

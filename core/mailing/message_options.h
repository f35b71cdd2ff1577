#pragma once
// The message options of a mailing: what a message carries beyond its subject and plain text.
//
//     MessageOptions options;             // none used: a message is plain text, as always
//     options.formatted = true;           // the body is Markdown: text and HTML alternatives
//     options.attachments = {"price list.pdf"};  // attached to every message
//     options.attachmentField = "Files";  // per record: file names in that field
//     options.replyTo = "office@example.org";
//     options.ccField = "Manager";        // per record: Cc addresses (header and envelope)
//     options.bccField = "Archive";       // per record: Bcc addresses (envelope only)
//
// The mailing file keeps them in a section after the data field names, written only when one of
// them is used (core/mailing/bvl_file.h), so a mailing that uses none keeps its exact bytes.
// Relative attachment paths are read from the mailing's folder.
#include "core/platform/result.h"

#include <string>
#include <vector>

struct MessageOptions {
    bool formatted = false;
    std::vector<std::string> attachments;
    std::string attachmentField;
    std::string replyTo;
    std::string ccField;
    std::string bccField;

    // Whether any option differs from a plain message's.
    bool used() const {
        return formatted || !attachments.empty() || !attachmentField.empty() || !replyTo.empty() ||
               !ccField.empty() || !bccField.empty();
    }
    bool operator==(const MessageOptions&) const = default;
};

// The lines `brevolin-cli show` prints, one "name: value" a line; an option that is not used
// shows as "(none)" or "off".
std::string describeMessageOptions(const MessageOptions& options);

// Whether the options can be kept and used: each field option names one of the data fields, the
// Reply-To address is one address on one line, and no attachment path is empty. The message
// names the first fault ("The Cc field 'Boss' is not a data field of this mailing.").
Status checkMessageOptions(const MessageOptions& options, const std::vector<std::string>& fields);

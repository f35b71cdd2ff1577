#include "core/mailing/message_options.h"

#include <algorithm>

namespace {

std::string orNone(const std::string& value) {
    return value.empty() ? "(none)" : value;
}

} // namespace

std::string describeMessageOptions(const MessageOptions& options) {
    std::string out;
    out += "Formatted: " + std::string(options.formatted ? "on" : "off") + "\n";
    out += "Attachments:";
    if (options.attachments.empty())
        out += " (none)";
    out += "\n";
    for (const std::string& file : options.attachments)
        out += "  " + file + "\n";
    out += "Attachment field: " + orNone(options.attachmentField) + "\n";
    out += "Reply-To: " + orNone(options.replyTo) + "\n";
    out += "Cc field: " + orNone(options.ccField) + "\n";
    out += "Bcc field: " + orNone(options.bccField) + "\n";
    return out;
}

Status checkMessageOptions(const MessageOptions& options, const std::vector<std::string>& fields) {
    const auto isField = [&](const std::string& name) {
        return std::find(fields.begin(), fields.end(), name) != fields.end();
    };
    const struct {
        const char* what;
        const std::string& name;
    } named[] = {{"attachment field", options.attachmentField},
                 {"Cc field", options.ccField},
                 {"Bcc field", options.bccField}};
    for (const auto& field : named)
        if (!field.name.empty() && !isField(field.name))
            return Status::failure("The " + std::string(field.what) + " '" + field.name +
                                   "' is not a data field of this mailing.");
    const std::string& replyTo = options.replyTo;
    if (replyTo.find_first_of(std::string("\r\n\0<>, \t", 8)) != std::string::npos ||
        (!replyTo.empty() && std::count(replyTo.begin(), replyTo.end(), '@') != 1))
        return Status::failure("The Reply-To address '" + replyTo +
                               "' is not one e-mail address (name@domain, no blanks).");
    for (const std::string& file : options.attachments)
        if (file.empty())
            return Status::failure("An attachment has no file name.");
    return Status::success();
}

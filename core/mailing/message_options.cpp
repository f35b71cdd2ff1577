#include "core/mailing/message_options.h"

namespace {

std::string OrNone(const std::string& value) {
    return value.empty() ? "(none)" : value;
}

} // namespace

std::string DescribeMessageOptions(const MessageOptions& options) {
    std::string out;
    out += "Formatted: " + std::string(options.formatted ? "on" : "off") + "\n";
    out += "Attachments:";
    if (options.attachments.empty())
        out += " (none)";
    out += "\n";
    for (const std::string& file : options.attachments)
        out += "  " + file + "\n";
    out += "Attachment field: " + OrNone(options.attachmentField) + "\n";
    out += "Reply-To: " + OrNone(options.replyTo) + "\n";
    out += "Cc field: " + OrNone(options.ccField) + "\n";
    out += "Bcc field: " + OrNone(options.bccField) + "\n";
    return out;
}

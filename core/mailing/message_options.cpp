/*
 * Turns message options into text for display and checks whether they can be kept. Both functions
 * take an empty field name or Reply-To as an option not in use: the display shows the IDS_NONE
 * text for it, the check lets it pass. The check stops at its first fault, so the order of its
 * tests decides which message is given.
 */
#include "core/mailing/message_options.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <algorithm>

namespace {

std::string orNone(const std::string& value) {
    return value.empty() ? LoadString(IDS_NONE) : value;
}

std::string line(UINT id, const std::string& value) {
    return formatString(LoadString(id).c_str(), value.c_str()) + "\n";
}

} // namespace

std::string describeMessageOptions(const MessageOptions& options) {
    std::string out;
    out += LoadString(options.formatted ? IDS_SHOW_FORMATTED_ON : IDS_SHOW_FORMATTED_OFF) + "\n";
    out += LoadString(IDS_SHOW_ATTACHMENTS);
    if (options.attachments.empty())
        out += " " + LoadString(IDS_NONE);
    out += "\n";
    for (const std::string& file : options.attachments)
        out += "  " + file + "\n";
    out += line(IDS_SHOW_ATTACHMENT_FIELD, orNone(options.attachmentField));
    out += line(IDS_SHOW_REPLY_TO, orNone(options.replyTo));
    out += line(IDS_SHOW_CC_FIELD, orNone(options.ccField));
    out += line(IDS_SHOW_BCC_FIELD, orNone(options.bccField));
    return out;
}

Status checkMessageOptions(const MessageOptions& options, const std::vector<std::string>& fields) {
    const auto isField = [&](const std::string& name) {
        return std::find(fields.begin(), fields.end(), name) != fields.end();
    };
    const struct {
        UINT refusal;
        const std::string& name;
    } named[] = {{IDS_OPTIONS_NO_ATTACHMENT_FIELD, options.attachmentField},
                 {IDS_OPTIONS_NO_CC_FIELD, options.ccField},
                 {IDS_OPTIONS_NO_BCC_FIELD, options.bccField}};
    // The empty name is ruled out before the lookup, as the field list need not contain one.
    for (const auto& field : named)
        if (!field.name.empty() && !isField(field.name))
            return Status::failure(
                formatString(LoadString(field.refusal).c_str(), field.name.c_str()));
    // The length 8 keeps the NUL and what follows it in the set; without it the string would end
    // after CR LF and "<>, \t" would pass. "a@b@c" fails on its count of 2.
    const std::string& replyTo = options.replyTo;
    if (replyTo.find_first_of(std::string("\r\n\0<>, \t", 8)) != std::string::npos ||
        (!replyTo.empty() && std::count(replyTo.begin(), replyTo.end(), '@') != 1))
        return Status::failure(
            formatString(LoadString(IDS_OPTIONS_REPLY_TO_REFUSED).c_str(), replyTo.c_str()));
    for (const std::string& file : options.attachments)
        if (file.empty())
            return Status::failure(LoadString(IDS_OPTIONS_ATTACHMENT_UNNAMED));
    return Status::success();
}

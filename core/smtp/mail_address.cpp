#include "core/smtp/mail_address.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"
#include "core/smtp/mime_text.h"

#include <idn2.h>

namespace {

Status refused(UINT reason) {
    return Status::failure(LoadString(reason));
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The display name as typed, its quotes taken off; false when it cannot stand in a header.
bool displayName(std::string_view typed, std::string& name) {
    name.clear();
    const bool quoted = typed.size() >= 2 && typed.front() == '"' && typed.back() == '"';
    if (quoted)
        typed = typed.substr(1, typed.size() - 2);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (quoted && typed[i] == '\\' && i + 1 < typed.size())
            ++i; // an escaped character stands for itself
        else if (quoted && typed[i] == '"')
            return false; // a quote inside quotes must be escaped
        const auto c = static_cast<unsigned char>(typed[i]);
        if (isControl(c) || c == '<' || c == '>')
            return false;
        name += typed[i];
    }
    return isUtf8Text(name);
}

} // namespace

Status checkMailAddress(std::string_view address) {
    if (address.empty())
        return refused(IDS_MAILBOX_EMPTY);
    UINT reason = 0;
    int ats = 0;
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        UINT found = 0;
        if (c == '\r' || c == '\n')
            found = IDS_MAILBOX_LINE_BREAK;
        else if (c == 0)
            found = IDS_MAILBOX_NUL;
        else if (c == ' ' || c == '\t')
            found = IDS_MAILBOX_BLANK;
        else if (isControl(c))
            found = IDS_MAILBOX_CONTROL;
        else if (c == '<' || c == '>')
            found = IDS_MAILBOX_ANGLE;
        else if (c == '@')
            ++ats;
        // A line break is the worst of them: it is the one named when there are several.
        if (found != 0 && (reason == 0 || found == IDS_MAILBOX_LINE_BREAK))
            reason = found;
    }
    if (reason != 0)
        return refused(reason);
    if (ats == 0)
        return refused(IDS_MAILBOX_NO_AT);
    if (ats > 1)
        return refused(IDS_MAILBOX_MANY_AT);
    if (address.front() == '@' || address.back() == '@')
        return refused(IDS_MAILBOX_EMPTY_PART);
    if (!isUtf8Text(address))
        return refused(IDS_MAILBOX_NOT_UTF8);
    // What a path of MAIL FROM or RCPT TO may hold between its brackets.
    if (address.size() > kMaxMailAddressBytes)
        return refused(IDS_MAILBOX_TOO_LONG);
    return Status::success();
}

Result<std::string> wireAddress(std::string_view address, bool smtpUtf8) {
    if (isAscii(std::string(address)) || smtpUtf8)
        return std::string(address);
    const std::size_t at = address.rfind('@');
    const std::string local(address.substr(0, at));
    const std::string domain(address.substr(at + 1));
    if (!isAscii(local))
        return Result<std::string>::failure(LoadString(IDS_MAILBOX_NEEDS_SMTPUTF8));
    char* ascii = nullptr;
    const int rc =
        ::idn2_to_ascii_8z(domain.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc != IDN2_OK) {
        ::idn2_free(ascii);
        return Result<std::string>::failure(
            formatString(LoadString(IDS_MAILBOX_BAD_DOMAIN).c_str(), ::idn2_strerror(rc)));
    }
    std::string wire = local + "@" + ascii;
    ::idn2_free(ascii);
    return wire;
}

Result<SenderAddress> parseSender(std::string_view text) {
    // A line break or a NUL is named first wherever it stands, in the name or the address.
    for (const char c : text)
        if (c == '\r' || c == '\n')
            return Result<SenderAddress>::failure(LoadString(IDS_MAILBOX_LINE_BREAK));
    if (text.find('\0') != std::string_view::npos)
        return Result<SenderAddress>::failure(LoadString(IDS_MAILBOX_NUL));
    SenderAddress sender;
    const std::string_view trimmed = trimmedBlanks(text);
    const std::size_t open = trimmed.rfind('<');
    if (trimmed.empty() || trimmed.back() != '>' || open == std::string_view::npos) {
        // A bare address; a stray bracket in it is refused with the rest.
        if (Status s = checkMailAddress(text); !s)
            return Result<SenderAddress>::failure(s.error());
        sender.address = std::string(text);
        return sender;
    }
    // "Name <address>": the address is what the brackets at the end hold.
    const std::string_view address = trimmed.substr(open + 1, trimmed.size() - open - 2);
    if (Status s = checkMailAddress(address); !s)
        return Result<SenderAddress>::failure(s.error());
    if (!displayName(trimmedBlanks(trimmed.substr(0, open)), sender.name))
        return Result<SenderAddress>::failure(LoadString(IDS_SENDER_NAME_REFUSED));
    sender.address = std::string(address);
    return sender;
}

std::string fromHeaderValue(const SenderAddress& sender) {
    if (sender.name.empty())
        return sender.address;
    const std::string bracketed = " <" + sender.address + ">";
    if (!isAscii(sender.name))
        return encodedWords(sender.name) + bracketed;
    bool special = sender.name.front() == ' ' || sender.name.back() == ' ';
    for (const char c : sender.name)
        if (std::string_view("()<>[]:;@\\,.\"").find(c) != std::string_view::npos)
            special = true;
    if (!special)
        return sender.name + bracketed;
    std::string quoted = "\"";
    for (const char c : sender.name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"" + bracketed;
}

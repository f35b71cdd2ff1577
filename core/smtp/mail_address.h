#pragma once
// E-mail addresses as they reach the wire: the sender setting and each recipient are checked
// before any of them goes into a command line or a header, so that no value can add a command,
// a recipient or a header of its own.
//
//     Result<SenderAddress> sender = parseSender("Team Example <team@example.org>");
//     if (!sender) ... refuse: sender.error() is the reason ("it holds a line break")
//     "MAIL FROM:<" + sender->address + ">"       // the bare address
//     "From: " + fromHeaderValue(*sender)          // the name, then <address>
//
// An address is accepted when it is not empty, holds no CR, LF, NUL or other control character,
// no blank or tab, no '<' or '>', exactly one '@' with something on both sides, is ASCII or UTF-8
// text and at most 254 bytes long. The sender may carry a display name before the address in angle
// brackets (quoted or not, in any script); a bare address stays the same bytes in every place it
// goes.
#include "core/platform/result.h"

#include <string>
#include <string_view>

struct SenderAddress {
    std::string name;    // the display name as the reader sees it; empty for a bare address
    std::string address; // what MAIL FROM and Sender: carry
};

// The most an address may hold: what fits between the brackets of a path (RFC 5321).
inline constexpr std::size_t kMaxMailAddressBytes = 254;

// Why address is not one (the reason alone, for a sentence around it), or success.
Status checkMailAddress(std::string_view address);

// A checked address as MAIL FROM, RCPT TO and the header carry it. An ASCII address, or any
// address on a connection where the server offers SMTPUTF8, goes as it stands. Without SMTPUTF8
// a domain in Unicode goes in its ASCII form (IDNA2008 with the non-transitional rules of UTS 46,
// "bücher.example" -> "xn--bcher-kva.example"), and an address whose local part is not ASCII
// cannot go at all: the reason says so.
Result<std::string> wireAddress(std::string_view address, bool smtpUtf8);

// The sender setting: "ann@example.org", "Ann Example <ann@example.org>" or
// "\"Example, Ann\" <ann@example.org>".
Result<SenderAddress> parseSender(std::string_view text);
inline Status checkSenderSetting(std::string_view text) {
    return parseSender(text).status();
}

// The From: value: the bare address when there is no name; else the name (as it stands when it is
// a plain word list, in quotes when it holds any of ()<>[]:;@\,." , as RFC 2047 encoded words
// when it is not ASCII), a blank and the address in angle brackets.
std::string fromHeaderValue(const SenderAddress& sender);

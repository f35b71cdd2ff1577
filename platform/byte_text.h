#pragma once
// Small rules on core text (bytes in the system code page) that several subsystems share: what
// counts as white space, and cutting a line into pieces at a separator.
#include <string_view>

// White space as the C locale has it: blank, tab, line feed, vertical tab, form feed, carriage
// return. Bytes above 127 never are.
constexpr bool IsWhiteSpaceByte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Cuts the first piece off text: piece becomes the part before the first occurrence of separator
// (plain substring search), and text what follows that occurrence. When there is none, or the
// separator is empty (it cuts nothing), piece is all of text and text becomes empty. Returns
// whether a separator was cut.
//
//     for (std::string_view rest = line, name; !rest.empty();) {
//         CutAtSeparator(rest, separator, name);   // "a;;b" gives "a", "", "b"; "a;" gives "a"
//         ...
//     }
inline bool CutAtSeparator(std::string_view& text, std::string_view separator,
                           std::string_view& piece) {
    const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
    if (at == std::string_view::npos) {
        piece = text;
        text = {};
        return false;
    }
    piece = text.substr(0, at);
    text.remove_prefix(at + separator.size());
    return true;
}

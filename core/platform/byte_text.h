#pragma once
// Small rules on core text (bytes in the system code page) that several subsystems share: what
// counts as white space or a blank, comparing keywords without regard to case, and cutting a line
// into pieces at a separator.
#include <cstddef>
#include <string_view>

// White space as the C locale has it: blank, tab, line feed, vertical tab, form feed, carriage
// return. Bytes above 127 never are.
constexpr bool isWhiteSpaceByte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A blank or a tab: what the user types between the values of a line.
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
// Whether every byte of text is ASCII (below 128).
constexpr bool isAsciiText(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
// text without the blanks and tabs at its two ends.
constexpr std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A and a alike, for ASCII letters only: the bytes of other characters are compared as they are.
constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// Cuts the first piece off text: piece becomes the part before the first occurrence of separator
// (plain substring search), and text what follows that occurrence. When there is none, or the
// separator is empty (it cuts nothing), piece is all of text and text becomes empty. Returns
// whether a separator was cut.
//
//     for (std::string_view rest = line, name; !rest.empty();) {
//         cutAtSeparator(rest, separator, name);   // "a;;b" gives "a", "", "b"; "a;" gives "a"
//         ...
//     }
inline bool cutAtSeparator(std::string_view& text, std::string_view separator,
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

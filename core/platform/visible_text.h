#pragma once
// Text that came from data (a record, a template, a server's reply) as a terminal or a log file
// may show it. A terminal takes control characters as commands: an ESC sequence in a record could
// move the cursor, rewrite what was printed before it or retitle the window; a CR or LF in a log
// value would start a line that looks like the program's own. Each control character is shown as
// an escape instead: "\x1B" for the C0 controls and DEL, "\u009B" for a C1 control written in
// UTF-8, and "\xHH" for each byte that is no part of well-formed UTF-8. Everything else (all of
// printable ASCII and UTF-8, backslashes included) stays as it is.
//
//     fprintf(out, "Sending to %s\n", visibleText(address).c_str());
//     fputs(visibleText(body, VisibleBreaks::Keep).c_str(), out);   // lines and tabs stay
#include <cstddef>
#include <string>
#include <string_view>

enum class VisibleBreaks {
    Show, // one line: LF and CR are shown as escapes; TAB stays
    Keep, // several lines: LF and TAB stay; a CR is still shown (it would overwrite the line)
};

std::string visibleText(std::string_view text, VisibleBreaks breaks = VisibleBreaks::Show);

// The length of the well-formed UTF-8 character that starts at text[at]: 1 for ASCII, 2 to 4 for
// the others, 0 when the byte there starts none (a stray continuation byte, an overlong form, a
// surrogate, a cut-off sequence). at must be below text.size().
std::size_t utf8CharLength(std::string_view text, std::size_t at);
// Whether all of text is well-formed UTF-8 (ASCII is).
bool isUtf8Text(std::string_view text);
// Appends the UTF-8 bytes of the code point code (at most U+10FFFF; a surrogate is written as
// it is given).
void appendUtf8(std::string& out, char32_t code);

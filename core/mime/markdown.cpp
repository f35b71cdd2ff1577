/*
 * Escapes single values for use inside Markdown and renders finished Markdown to a complete HTML
 * page through MD4C. Escaping must come before rendering, value by value, because escaping the
 * whole template would disable its own markup too.
 */
#include "core/mime/markdown.h"

#include <md4c-html.h>

namespace {

bool isAsciiPunctuation(unsigned char c) {
    return (c >= 0x21 && c <= 0x2f) || (c >= 0x3a && c <= 0x40) || (c >= 0x5b && c <= 0x60) ||
           (c >= 0x7b && c <= 0x7e);
}

// MD4C hands over its output in pieces that are not null-terminated, so each is appended by size.
void appendOutput(const MD_CHAR* text, MD_SIZE size, void* userdata) {
    static_cast<std::string*>(userdata)->append(text, size);
}

} // namespace

std::string escapeMarkdown(std::string_view value) {
    std::string out;
    out.reserve(value.size() + value.size() / 4);
    for (const char c : value) {
        // For example, "a*b" becomes "a\*b".
        if (isAsciiPunctuation(static_cast<unsigned char>(c)))
            out += '\\';
        out += c;
    }
    return out;
}

std::string markdownToHtml(std::string_view markdown) {
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n"
                       "<body>\n";
    std::string body;
    md_html(markdown.data(), static_cast<MD_SIZE>(markdown.size()), appendOutput, &body,
            MD_DIALECT_COMMONMARK | MD_FLAG_NOHTML, MD_HTML_FLAG_SKIP_UTF8_BOM);
    html += body;
    html += "</body>\n</html>\n";
    return html;
}

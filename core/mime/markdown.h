#pragma once
// The formatted body of a message: Markdown (CommonMark) rendered to the HTML part.
//
//     std::string source = template merged with escapeMarkdown(value) for every value;
//     std::string html = markdownToHtml(source);   // a whole HTML document in UTF-8
//
// Raw HTML in the Markdown is not passed through: it shows as the text it is. Together with the
// escaping of merged values this means only the template's own Markdown makes markup or links; a
// value from a record ("[click](http://x)", "<script>", "**") reads as it was typed.
#include <string>
#include <string_view>

// Every ASCII punctuation character preceded by a backslash, the escape CommonMark gives every
// one of them; other bytes, UTF-8 included, stay as they are.
std::string escapeMarkdown(std::string_view value);

// The HTML document for the Markdown text: a UTF-8 <head> and the rendered body.
std::string markdownToHtml(std::string_view markdown);

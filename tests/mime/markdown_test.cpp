/*
 * Exercises markdownToHtml and escapeMarkdown as a pair: the first turns template text into an
 * HTML page, the second is applied to a value before it is merged, so that its punctuation stays
 * text. The checks look for substrings of the page and so do not depend on the rest of its layout.
 */
#include "core/mime/markdown.h"

#include <gtest/gtest.h>

namespace {

TEST(Markdown, TheTemplatesMarkdownBecomesMarkup) {
    const std::string html = markdownToHtml("# Hello\r\n\r\nA **bold** [link](https://x.org).");
    EXPECT_NE(html.find("<h1>Hello</h1>"), std::string::npos) << html;
    EXPECT_NE(html.find("<strong>bold</strong>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"https://x.org\">link</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
}

TEST(Markdown, AMergedValueAddsNeitherMarkupNorLinks) {
    // Each value as a record could hold it, merged into a paragraph of the template.
    const char* const values[] = {
        "[click](http://evil.test)",
        "<script>alert(1)</script>",
        "<a href=\"http://evil.test\">x</a>",
        "**loud** _quiet_ `code`",
        "<http://evil.test>",
        "![img](http://evil.test/p.png)",
        "# heading",
        "&lt;b&gt; &amp;",
        "line\\",
        "1. first",
        "- item",
        "> quote",
    };
    for (const char* value : values) {
        const std::string html = markdownToHtml("Dear " + escapeMarkdown(value) + ", hello.");
        // The tags are searched for without their closing bracket, so "<a" also finds a link that
        // carries an href.
        for (const char* tag : {"<a", "<script", "<strong", "<em", "<code", "<img", "<h1", "<ol",
                                "<ul", "<blockquote"})
            EXPECT_EQ(html.find(tag), std::string::npos) << value << " -> " << html;
        // The paragraph must survive too: a value may not turn the line around it into another
        // kind of block.
        EXPECT_NE(html.find("<p>Dear "), std::string::npos) << value << " -> " << html;
    }
    // The text reads as typed: escaped for HTML, not lost.
    EXPECT_NE(markdownToHtml(escapeMarkdown("a < b & c")).find("a &lt; b &amp; c"),
              std::string::npos);
}

TEST(Markdown, RawHtmlInTheTemplateShowsAsText) {
    const std::string html = markdownToHtml("<b>x</b>");
    EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;b&gt;x&lt;/b&gt;"), std::string::npos) << html;
}

TEST(Markdown, EscapingLeavesLettersAndUtf8Alone) {
    EXPECT_EQ(escapeMarkdown("Jürgen Müller 42"), "Jürgen Müller 42");
    // As characters the result is a\*b\_c, one backslash before each mark.
    EXPECT_EQ(escapeMarkdown("a*b_c"), "a\\*b\\_c");
}

} // namespace

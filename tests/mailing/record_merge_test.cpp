/*
 * Checks that a formatted mailing body comes out of RecordMerger in two shapes: plain text,
 * wrapped and with the record's values as they stand, and an unwrapped Markdown source with those
 * values escaped. The source is passed on to markdownToHtml to show that a value cannot turn into
 * markup. A plain body serves as the counterpart: it has no source, and it sets the number of
 * errors that may be reported.
 */
#include "core/mailing/record_merge.h"
#include "core/mime/markdown.h"

#include <gtest/gtest.h>

namespace {

MergeSettings Formatted(std::string body) {
    MergeSettings s;
    s.subject = "Hi <%FIELD_name%>";
    s.body = std::move(body);
    s.emailField = "mail";
    s.separator = ";";
    s.fieldList = {"name", "mail"};
    // Short enough that the test sentence has to wrap in the text part, while the Markdown source
    // must ignore it.
    s.charsPerLine = 30;
    s.formatted = true;
    return s;
}

TEST(RecordMerge, AFormattedBodyGivesTheTextAsAlwaysAndAnEscapedUnwrappedMarkdownSource) {
    RecordMerger merger(
        Formatted("Dear **<%FIELD_name%>**, this line is longer than thirty characters."));
    const MergedMessage m = merger.Merge("[x](http://e.t);ann@x.org");
    EXPECT_EQ(m.recipient, "ann@x.org");
    // The text part is the merge of today, wrapped, with the value as it stands.
    EXPECT_NE(m.body.find("[x](http://e.t)"), std::string::npos) << m.body;
    EXPECT_NE(m.body.find('\n'), std::string::npos) << m.body;
    // The Markdown source holds the value escaped, on one line.
    EXPECT_EQ(m.markdown, "Dear **\\[x\\]\\(http\\:\\/\\/e\\.t\\)**, this line is longer "
                          "than thirty characters.");
    const std::string html = markdownToHtml(m.markdown);
    EXPECT_NE(html.find("<strong>[x](http://e.t)</strong>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<a "), std::string::npos) << html;
}

TEST(RecordMerge, APlainBodyHasNoMarkdownSource) {
    MergeSettings s = Formatted("Dear <%FIELD_name%>");
    s.formatted = false;
    RecordMerger merger(s);
    EXPECT_TRUE(merger.Merge("Ann;ann@x.org").markdown.empty());
}

// Two outputs are made from one body, but a faulty field such as nofield must not be reported once
// for each.
TEST(RecordMerge, AFormattedBodyReportsEachMergeErrorAsOftenAsAPlainOne) {
    const auto errorsOf = [](bool formatted) {
        MergeSettings s = Formatted("<%IF nofield = \"x\" \"yes\"%> <%FIELD_name%>");
        s.formatted = formatted;
        RecordMerger merger(s);
        int errors = 0;
        merger.setErrorSink([&](const TemplateError&) { ++errors; });
        merger.Merge("Ann;ann@x.org");
        return errors;
    };
    EXPECT_GT(errorsOf(false), 0);
    EXPECT_EQ(errorsOf(true), errorsOf(false));
}

} // namespace

/*
 * Merges a mailing's subject and body with one record line at a time. Each merge splits the line
 * into a field map that the templates were given by address, so the split has to come before the
 * merge. When the merge does not apply, the templates are never initialized, and the methods that
 * use them return early or fall back to the unmerged texts and the whole line. A formatted mailing
 * merges its body a second time from a map of escaped values.
 */
#include "core/mailing/record_merge.h"

#include "core/mime/markdown.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kSubjectLineWidth = 1000;
// The Markdown source is not wrapped: a break inserted into a heading or a link would change what
// it renders.
constexpr int kUnwrapped = std::numeric_limits<int>::max();

} // namespace

std::string removeBlanks(const std::string& address) {
    std::string out;
    out.reserve(address.size());
    std::copy_if(address.begin(), address.end(), std::back_inserter(out),
                 [](char c) { return c != ' '; });
    return out;
}

// m_applies is computed from m_settings, not from the parameter, which has been moved from by
// then; this relies on m_settings being declared first.
RecordMerger::RecordMerger(MergeSettings settings)
    : m_settings(std::move(settings)),
      m_applies(!m_settings.emailField.empty() && !m_settings.separator.empty() &&
                !m_settings.fieldList.empty()) {
    if (!m_applies)
        return;
    ResetFieldMap(m_settings.fieldList, m_fields);
    // The templates keep pointers to this object's maps, which is why the class cannot be copied.
    m_body.Init(m_settings.body, m_settings.charsPerLine, &m_fields);
    m_subject.Init(m_settings.subject, kSubjectLineWidth, &m_fields);
    if (m_settings.formatted) {
        m_markdown.Init(m_settings.body, kUnwrapped, &m_escapedFields);
        // The second merge of the body repeats the first one's errors; they are shown once.
        m_markdown.setErrorSink([](const TemplateError&) {});
    }
    m_body.setFileFolder(m_settings.fileFolder);
    m_subject.setFileFolder(m_settings.fileFolder);
    m_markdown.setFileFolder(m_settings.fileFolder);
}

// The body is tested first, and a fault there hides one in the subject. The Markdown template
// needs no test of its own, having the body as its source.
TemplateFault RecordMerger::Validate() {
    if (!m_applies)
        return {};
    if (const TemplateVerdict v = m_body.Validate(); !v.valid)
        return {true, false, v.position};
    if (const TemplateVerdict v = m_subject.Validate(); !v.valid)
        return {true, true, v.position};
    return {};
}

MergedMessage RecordMerger::Merge(const std::string& recordLine) {
    MergedMessage message;
    if (!m_applies) {
        message.subject = m_settings.subject;
        message.body = m_settings.body;
        message.recipient = removeBlanks(recordLine);
        if (m_settings.formatted)
            message.markdown = m_settings.body;
        return message;
    }
    SplitRecord(m_fields, m_settings.fieldList, recordLine, m_settings.separator);
    m_body.ClearResult();
    m_body.Merge();
    message.body = m_body.GetResult();
    m_subject.ClearResult();
    m_subject.Merge();
    message.subject = m_subject.GetResult();
    // The escaping works on a copy because m_fields must keep the raw values: the recipient is
    // read from it below. Assigning to m_escapedFields changes its contents in place, so the
    // pointer held by m_markdown stays good.
    if (m_settings.formatted) {
        m_escapedFields = m_fields;
        for (auto& [name, value] : m_escapedFields)
            value = escapeMarkdown(value);
        m_markdown.ClearResult();
        m_markdown.Merge();
        message.markdown = m_markdown.GetResult();
    }
    // An e-mail field that is not among the data fields gives an empty recipient, not an error.
    const auto it = m_fields.find(m_settings.emailField);
    message.recipient = removeBlanks(it == m_fields.end() ? std::string() : it->second);
    return message;
}

std::string RecordMerger::recipient(const std::string& recordLine) {
    return removeBlanks(rawRecipient(recordLine));
}

// Splitting here overwrites m_fields, as Merge does, so no caller can count on the map keeping an
// earlier record.
std::string RecordMerger::rawRecipient(const std::string& recordLine) {
    if (!m_applies)
        return recordLine;
    SplitRecord(m_fields, m_settings.fieldList, recordLine, m_settings.separator);
    const auto it = m_fields.find(m_settings.emailField);
    return it == m_fields.end() ? std::string() : it->second;
}

std::vector<TemplateIssue> RecordMerger::checkTemplates() {
    std::vector<TemplateIssue> issues;
    if (!m_applies)
        return issues;
    // The sink captures this flag by reference, so it has to be set before each template is
    // validated or merged; otherwise an error would be booked to the wrong template.
    bool inSubject = false;
    const auto collect = [&](const TemplateError& error) {
        // A merge reports an insert as often as it meets it; once is enough here.
        for (const TemplateIssue& seen : issues)
            if (seen.inSubject == inSubject && seen.error.position == error.position &&
                seen.error.messageId == error.messageId)
                return;
        issues.push_back({inSubject, error});
    };
    m_body.setErrorSink(collect);
    m_subject.setErrorSink(collect);
    // Unlike Validate, this goes on to the subject after a body fault, so both can be reported.
    // The trial merge waits until both are valid, and its results are cleared at once.
    const bool bodyValid = m_body.Validate().valid;
    inSubject = true;
    const bool subjectValid = m_subject.Validate().valid;
    if (bodyValid && subjectValid) {
        SplitRecord(m_fields, m_settings.fieldList, std::string(), m_settings.separator);
        inSubject = false;
        m_body.Merge();
        m_body.ClearResult();
        inSubject = true;
        m_subject.Merge();
        m_subject.ClearResult();
    }
    // The sinks refer to locals of this method and must be replaced before it returns.
    setErrorSink({});
    return issues;
}

// m_markdown is left out on purpose: it keeps the silent sink from the constructor, or body errors
// would appear twice.
void RecordMerger::setErrorSink(const TemplateErrorSink& sink) {
    m_body.setErrorSink(sink);
    m_subject.setErrorSink(sink);
}

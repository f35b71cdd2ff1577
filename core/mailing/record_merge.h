#pragma once
// One mailing's subject and body merged with one record at a time, as sending and previewing a
// record both do it:
//
//     RecordMerger merger({subject, body, emailField, separator, fieldList, charsPerLine});
//     if (merger.applies())
//         if (TemplateFault f = merger.Validate(); f.failed) ... show f.position, stop
//     MergedMessage m = merger.Merge(recordLine);   // for each record
//
// The merge applies only when an e-mail field name, a separator and at least one data field are
// given. Otherwise subject and body are sent as they stand and the whole record line is the
// recipient. Either way the recipient loses every blank.
#include "core/template/message_template.h"

#include <cstddef>
#include <string>
#include <vector>

struct MergeSettings {
    std::string subject;
    std::string body;
    std::string emailField;
    std::string separator;
    std::vector<std::string> fieldList;
    int charsPerLine = 60;
    // Where file inserts with a relative path are read from: the mailing's folder (empty: the
    // current folder, for a mailing that has no file yet).
    std::string fileFolder;
    // The body is Markdown: Merge also gives the source of the HTML part.
    bool formatted = false;
};

struct TemplateFault {
    bool failed = false;
    bool inSubject = false;   // false: the fault is in the body
    std::size_t position = 0; // byte position in that template
};

// An error of one of the two templates, as RecordMerger::checkTemplates finds it.
struct TemplateIssue {
    bool inSubject = false;
    TemplateError error;
};

struct MergedMessage {
    std::string subject;
    std::string body;
    std::string recipient;
    // Formatted mailings only: the body merged again, unwrapped, with every value escaped for
    // Markdown (core/mime/markdown.h), so a record's text adds no markup of its own.
    std::string markdown;
};

class RecordMerger {
public:
    explicit RecordMerger(MergeSettings settings);
    RecordMerger(const RecordMerger&) = delete;
    RecordMerger& operator=(const RecordMerger&) = delete;

    bool applies() const { return m_applies; }

    // Where the errors of both templates go (a box by default, CMessageTemplate::setErrorSink).
    void setErrorSink(const TemplateErrorSink& sink);

    // Validates the body, then the subject; the first fault's box is shown by the template.
    TemplateFault Validate();

    // The message for one record line. Merge errors are shown and do not stop the merge.
    MergedMessage Merge(const std::string& recordLine);
    // Only the recipient of Merge, without merging the templates.
    std::string recipient(const std::string& recordLine);

    // The recipient text of a record line as the record holds it, blanks and all (Merge removes
    // them): the e-mail field's value, or the whole line where the merge does not apply.
    std::string rawRecipient(const std::string& recordLine);

    // Every error the templates show before any record is sent, none of them in a box: the first
    // validation fault of the body and of the subject; when both are valid, the errors of a merge
    // with every field empty (a conditional naming no field, a missing closer, a file insert that
    // cannot be read: every insert's file is opened whatever its condition). The error sink is
    // the default box again afterwards.
    std::vector<TemplateIssue> checkTemplates();

private:
    MergeSettings m_settings;
    bool m_applies;
    FieldMap m_fields;
    FieldMap m_escapedFields;
    CMessageTemplate m_body;
    CMessageTemplate m_markdown;
    CMessageTemplate m_subject;
};

// The address with every blank (0x20) removed; nothing else is removed.
std::string removeBlanks(const std::string& address);

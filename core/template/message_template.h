#pragma once
// The message template: one text (a mailing's body or subject) with its insertion tokens, its
// validation and its merge with the record at hand.
//
// Usage, per send run or preview:
//
//     FieldMap fields;
//     ResetFieldMap(fieldList, fields);                 // the keys, once
//     CMessageTemplate body, subject;
//     body.Init(bodyText, GetCharsPerLine(), &fields);
//     subject.Init(subjectText, 1000, &fields);
//     if (TemplateVerdict v = body.Validate(); !v.valid)     // the box is already shown:
//         ... WM_TEMPLATE_ERROR, wParam 0, lParam v.position; stop
//     if (TemplateVerdict v = subject.Validate(); !v.valid)
//         ... WM_TEMPLATE_ERROR, wParam 1, lParam v.position; stop
//     for each record:
//         SplitRecord(fields, fieldList, recordLine, separator);
//         body.Merge();    text = body.GetResult();
//         subject.Merge(); title = subject.GetResult();
//
// Texts are bytes in the system code page with CR LF line ends; every position is a 0-based byte
// index into the template. Errors met by Validate and Merge go at once to the template's error
// sink (ReportError, from whatever thread runs them), which shows them in a message box unless
// the caller gives another (a preview, a test); Merge never stops at one, the message is produced
// without the faulty insert. The object holds no lock: one thread uses it at a time.
//
// The tokens:
//     <%FIELD_name%>                            the value of data field name
//     <%IF field op "constant" KIND "arg" %>    when the field's value compares with the constant
//                                               (op = != > < >= <=, byte-wise text comparison),
//                                               inserts the text arg (TEXT), the value of field
//                                               arg (FIELD) or the contents of file arg (FILE)
//     <%FILE path %>                            the contents of a file
//     <%BR%>, <%P%>                             accepted and left in the text
// Any other token fails validation. A file is inserted as raw bytes up to its first NUL; a file
// that cannot be opened, or is no regular file, inserts nothing and is reported as an error of
// the merge (IDS_FILE_INSERT_UNREADABLE, at the insert). A relative path is taken from the file
// folder (setFileFolder: the mailing's folder), or from the current folder when none is set.
#include "core/platform/string_ids.h" // the numbers of the template's messages
#include "core/platform/win_types.h"
#include "core/template/field_map.h"
#include "core/template/line_wrap.h"

class InsertFile;

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The outcome of Validate: valid, or the byte position of the first fault.
struct TemplateVerdict {
    bool valid = true;
    std::size_t position = 0;
    // The string-table number of the fault's message, 0 when valid.
    UINT messageId = 0;

    explicit operator bool() const { return valid; }
};

// What the content of a token (the text between "<%" and "%>") is.
enum class TokenKind {
    Break,       // "BR" or "P"
    ClosingZone, // "/IF_" name
    Field,       // "FIELD_" name
    Other,
};

// One error of a template: the formatted text of its message, the byte position it names, the
// message's string-table number and the detail the text was formatted with (the token, the field
// name), which tells two errors of the same kind apart wherever they stand.
struct TemplateError {
    std::size_t position = 0;
    UINT messageId = 0;
    std::string text;
    std::string detail;
};

// Receives a template's errors, on the thread that runs Validate or Merge.
using TemplateErrorSink = std::function<void(const TemplateError& error)>;

// The sink every template starts with: the text in a box with an OK button (showBox, which then
// re-applies the tool-tip setting).
void showTemplateErrorBox(const TemplateError& error);

class CMessageTemplate {
public:
    // Stores the template, the line width of the merge (below 1 counts as 1) and the field map,
    // which is not owned and must outlive every later call; empties the result.
    void Init(std::string templateText, int lineWidth, const FieldMap* fieldMap);

    // Checks the template from its start and stops at the first fault, after showing its box.
    // An empty template is valid. Changes neither the template nor the result.
    TemplateVerdict Validate();

    static TokenKind ClassifyToken(std::string_view content);
    // True when name is a key of the field map (false while there is no map).
    bool IsField(std::string_view name) const;

    // Where errors go from now on; an empty sink restores the box.
    void setErrorSink(TemplateErrorSink sink);

    // The folder relative paths of file inserts are taken from; empty: the current folder.
    void setFileFolder(std::string folder) { m_fileFolder = std::move(folder); }
    const std::string& fileFolder() const { return m_fileFolder; }

    // Formats the numbered message with position for "%d" and detail for "%s" and hands it to
    // the error sink.
    void ReportError(std::size_t position, UINT messageId, const std::string& detail) const;

    // Replaces the result with the template merged with the field map's values, wrapped to the
    // line width.
    void Merge();
    const std::string& GetResult() const { return m_result; }
    void ClearResult() { m_result.clear(); }

    const std::string& templateText() const { return m_template; }
    int lineWidth() const { return m_lineWidth; }

private:
    // The value of a key of the field map; only called after IsField(name).
    const std::string& fieldValue(std::string_view name) const;
    // Opens the file of an insert at position for the merge; reports it when it cannot be read.
    bool openInsertFile(InsertFile& file, std::string_view path, std::size_t position) const;
    // Reads the conditional insert at i (which starts with "<%IF"), appends what it inserts and
    // returns the position where the scan goes on.
    std::size_t mergeConditional(std::size_t i, std::string& merged);
    // The first "%>" at or after from, npos when none. Remembers where a search found none, so
    // that a run of unclosed tokens does not rescan the rest of the text for each of them.
    std::size_t findCloser(std::size_t from);
    // The first double quote at or after from, npos when none; remembers a failed search like
    // findCloser, so that a run of conditional inserts with a quote never closed stays linear.
    std::size_t findQuote(std::size_t from);
    // For the conditional insert at i whose closer is at close: the position of the character
    // that opens its constant or argument when no double quote after it closes that part, npos
    // otherwise. Parts that would open at or after the closer are not looked at.
    std::size_t unclosedQuote(std::size_t i, std::size_t close);

    int m_lineWidth = 80;
    std::string m_template;
    std::string m_token;
    std::string m_result;
    const FieldMap* m_fieldMap = nullptr;
    TemplateErrorSink m_errorSink;
    std::string m_fileFolder;
    std::size_t m_noCloserFrom = std::string::npos;
    std::size_t m_noQuoteFrom = std::string::npos;
    std::size_t m_quoteFrom = std::string::npos;
    std::size_t m_quoteAt = std::string::npos;
};

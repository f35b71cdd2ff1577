/*
 * Serves a send from a record list held in memory and prints the send's texts to a stdio stream.
 * The constructor moves the records into the list; fetching and peeking copy out the text of the
 * record the list points to, and return false once it hands back null. recordDone acts on the
 * list's cursor, so it belongs after the fetch of the record it reports on and before the next
 * one.
 */
#include "cli/console_host.h"

#include "core/platform/message_box.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"

ConsoleHost::ConsoleHost(std::vector<CRecordItem> records, std::FILE* out) : m_out(out) {
    m_records.setLoadBuffer(std::move(records));
    m_records.TransferLoadedRecords();
}

bool ConsoleHost::nextRecord(std::string& text) {
    const CRecordItem* record = m_records.nextRecord();
    if (record == nullptr)
        return false;
    text = record->m_text;
    return true;
}

bool ConsoleHost::peekNextRecord(std::string& text) {
    const CRecordItem* record = m_records.peekNextRecord();
    if (record == nullptr)
        return false;
    text = record->m_text;
    return true;
}

void ConsoleHost::resetCursor() {
    m_records.resetCursor();
}

void ConsoleHost::recordDone(bool delivered) {
    // A delivered record is marked and deactivated; a failed one is only deactivated, so its mark
    // stays as it was.
    if (delivered)
        m_records.setMarkedAtCursor(true);
    m_records.setActiveAtCursor(false);
}

void ConsoleHost::showStatus(const std::string& text) {
    std::string line = visibleText(text);
    line += '\n';
    // The stream decides when the line goes out: the console's stream hands each line on at once
    // on a terminal and gathers lines for one write elsewhere (cli/console_progress.h).
    std::fwrite(line.data(), 1, line.size(), m_out);
}

std::string templateErrorText(bool inSubject, std::size_t position) {
    return formatString(LoadString(IDS_CLI_TEMPLATE_ERROR).c_str(),
                        LoadString(inSubject ? IDS_CLI_IN_SUBJECT : IDS_CLI_IN_BODY).c_str(),
                        position);
}

void ConsoleHost::templateError(bool inSubject, std::size_t position) {
    std::fprintf(m_out, "%s\n", templateErrorText(inSubject, position).c_str());
    std::fflush(m_out);
}

void installConsoleMessageBoxes(std::FILE* out) {
    // The handler keeps a copy of the pointer, so out must stay open as long as a box can appear.
    setMessageBoxHandler(
        [out](const std::string& text, const std::string&, UINT) {
            std::fprintf(out, "%s\n", visibleText(text, VisibleBreaks::Keep).c_str());
            std::fflush(out);
            return IDOK;
        },
        MessageBoxThread::CallingThread);
}

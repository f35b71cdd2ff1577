#pragma once
// The console's side of a send: the loaded mailing's record list, and the status texts and
// template errors printed where the window would show them. The worker reaches it through its
// SendHostLink (mailing/send_host.h) on the thread that runs the event loop; message boxes are
// printed to the console too (installConsoleMessageBoxes). Status texts are written to out a
// line each, and go out as out's own buffering has it (the send passes ConsoleProgress::stream()).
#include "core/mailing/send_host.h"
#include "core/records/record_list.h"

#include <cstdio>
#include <string>
#include <vector>

// "Template error in the subject at byte position 12.", as every command says it.
std::string templateErrorText(bool inSubject, std::size_t position);

class ConsoleHost final : public SendHost {
public:
    // Takes the mailing's records into the record list. Construct on the thread that runs the
    // event loop while the worker sends.
    explicit ConsoleHost(std::vector<CRecordItem> records, std::FILE* out = stderr);

    RecordList& records() { return m_records; }

    bool nextRecord(std::string& text) override;
    bool peekNextRecord(std::string& text) override;
    void resetCursor() override;
    void recordDone(bool delivered) override;
    void showStatus(const std::string& text) override;
    void templateError(bool inSubject, std::size_t position) override;

private:
    std::FILE* m_out;
    RecordList m_records;
};

// Prints every message box to out as one line and answers it with IDOK.
void installConsoleMessageBoxes(std::FILE* out);

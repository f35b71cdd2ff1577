#pragma once
// What stands in for the mailing window when sending from a console: the record list of the
// loaded mailing behind its window handle, a status "bar" and a message "view" that print what
// the window would show, and message boxes printed to standard error.
#include "core/mailing/bvl_file.h"
#include "core/mailing/send_journal.h"
#include "core/platform/window_message.h"
#include "core/records/record_list.h"
#include "core/records/record_list_target.h"

#include <cstdio>
#include <functional>
#include <string>

class ConsoleHost {
public:
    // Takes the mailing's records into the record list. Construct on the thread that runs the
    // event loop while the worker sends.
    explicit ConsoleHost(std::vector<CRecordItem> records, std::FILE* out = stderr);
    ~ConsoleHost();

    HWND statusWindow() const { return m_status.hwnd(); }
    HWND messageView() const { return m_messageView.hwnd(); }
    HWND recordList() const { return m_recordTarget.hwnd(); }
    CRecordList& records() { return m_records; }

    // Journals every record the worker marks as delivered, before the worker goes on; calls
    // onFailure (on this thread) when the journal cannot be written. Null: no journal.
    void setJournal(SendJournal* journal, std::function<void()> onFailure);

private:
    std::FILE* m_out;
    CRecordList m_records;
    SendJournal* m_journal = nullptr;
    std::function<void()> m_onJournalFailure;
    MessageTarget m_recordTarget;
    MessageTarget m_status;
    MessageTarget m_messageView;
};

// Prints every message box to out as one line and answers it with IDOK.
void InstallConsoleMessageBoxes(std::FILE* out);

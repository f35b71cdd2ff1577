#include "cli/console_host.h"

#include "core/platform/message_box.h"
#include "core/platform/messages.h"
#include "core/platform/visible_text.h"

ConsoleHost::ConsoleHost(std::vector<CRecordItem> records, std::FILE* out)
    : m_out(out), m_recordTarget([this](UINT msg, WPARAM wParam, LPARAM lParam) {
          const LRESULT result = CRecordListTarget::HandleMessage(m_records, msg, wParam, lParam);
          if (m_journal && !JournalDeliveredRecord(*m_journal, m_records, msg, wParam, lParam) &&
              m_onJournalFailure)
              m_onJournalFailure();
          return result;
      }),
      m_status([this](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
          if (msg == WM_SEND_STATUS && lParam != 0) {
              std::fprintf(m_out, "%s\n",
                           VisibleText(reinterpret_cast<const char*>(lParam)).c_str());
              std::fflush(m_out);
          }
          return 0;
      }),
      m_messageView([this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
          if (msg == WM_TEMPLATE_ERROR) {
              std::fprintf(m_out, "Template error in the %s at byte position %ld.\n",
                           wParam == 0 ? "body" : "subject", static_cast<long>(lParam));
              std::fflush(m_out);
          }
          return 0;
      }) {
    m_records.SetLoadBuffer(std::move(records));
    m_records.TransferLoadedRecords();
}

ConsoleHost::~ConsoleHost() = default;

void ConsoleHost::setJournal(SendJournal* journal, std::function<void()> onFailure) {
    m_journal = journal;
    m_onJournalFailure = std::move(onFailure);
}

void InstallConsoleMessageBoxes(std::FILE* out) {
    SetMessageBoxHandler(
        [out](const std::string& text, const std::string&, UINT) {
            std::fprintf(out, "%s\n", VisibleText(text, VisibleBreaks::Keep).c_str());
            std::fflush(out);
            return IDOK;
        },
        MessageBoxThread::CallingThread);
}

#include "core/mailing/send_run.h"

#include "core/records/record_list.h"

#include <mutex>
#include <set>
#include <unistd.h>

namespace {

// The mailings whose journal a run kept because they had unsaved changes.
struct KeptJournals {
    std::mutex lock;
    std::set<std::string> paths;
};

KeptJournals& keptJournals() {
    static KeptJournals kept;
    return kept;
}

void noteKeptJournal(const std::string& mailingPath) {
    KeptJournals& kept = keptJournals();
    const std::lock_guard<std::mutex> guard(kept.lock);
    kept.paths.insert(mailingPath);
}

// Removes the journal beside mailingPath and the note of it.
void removeKeptJournal(const std::string& mailingPath) {
    ::unlink(sendJournalPath(mailingPath).c_str());
    forgetKeptJournal(mailingPath);
}

} // namespace

bool isJournalKeptForUnsavedChanges(const std::string& mailingPath) {
    KeptJournals& kept = keptJournals();
    const std::lock_guard<std::mutex> guard(kept.lock);
    return kept.paths.count(mailingPath) > 0;
}

void journalSavedWithMailing(const std::string& mailingPath) {
    if (isJournalKeptForUnsavedChanges(mailingPath))
        removeKeptJournal(mailingPath);
}

void forgetKeptJournal(const std::string& mailingPath) {
    KeptJournals& kept = keptJournals();
    const std::lock_guard<std::mutex> guard(kept.lock);
    kept.paths.erase(mailingPath);
}

SendRun::SendRun(std::string path, bool keepMarks)
    : m_path(std::move(path)), m_keepMarks(keepMarks && !m_path.empty()) {}

SendRun::~SendRun() {
    // A run refused after its journal was made (the settings, say) leaves no empty journal.
    if (m_journal)
        m_journal->finishIfEmpty();
}

SendRun::Start SendRun::begin(BvlMailing& mailing, const std::function<bool(BvlMailing&)>& load) {
    Start start;
    const auto refuse = [&](Step step) {
        start.step = step;
        m_lock.release();
        return start;
    };
    if (m_path.empty())
        return load(mailing) ? start : refuse(Step::LoadFailed);
    // The lock first, so that the file read is the file this run will write back, and no other
    // copy sends it meanwhile or takes its journal.
    if (MailingLock::acquire(m_path, m_lock) == MailingLock::Result::Busy)
        return refuse(Step::Busy);
    if (!load(mailing))
        return refuse(Step::LoadFailed);
    // The journal an earlier run of this program kept holds marks that the mailing being sent
    // holds already; applying it would save the mailing, unsaved changes and all.
    if (m_keepMarks && isJournalKeptForUnsavedChanges(m_path))
        removeKeptJournal(m_path);
    // A send that was cut short left the records it delivered in its journal: they are marked
    // before anything else, so that none of them is sent again.
    const JournalRecovery recovery = recoverInterruptedSend(m_path, mailing, m_lock, m_keepMarks);
    start.notice = recovery.message;
    start.recovered = recovery.applied > 0;
    if (recovery.found && m_keepMarks && !recovery.saved)
        return refuse(Step::RecoveryNotSaved);
    if (m_keepMarks && !m_lock.isHeld())
        return refuse(Step::LockLost);
    // Before the first message: the marks must be able to reach the file.
    if (m_keepMarks) {
        m_journal = SendJournal::create(m_path, start.error);
        if (!m_journal)
            return refuse(Step::NoJournal);
    }
    return start;
}

std::unique_ptr<SendJob> SendRun::buildJob(SendHost& host, const RecordList& records,
                                           MergeSettings merge, SmtpSettings smtp,
                                           std::shared_ptr<std::atomic<int>> sending,
                                           const SendOverrides& overrides) {
    if (!sending)
        sending = std::make_shared<std::atomic<int>>(0);
    auto report = std::make_shared<SendReport>();
    SendHost* outer = &host;
    if (m_journal) {
        m_journalling =
            std::make_unique<JournallingSendHost>(host, *m_journal, records, sending, report);
        outer = m_journalling.get();
    }
    m_link = std::make_unique<SendHostLink>(*outer);
    std::unique_ptr<SendJob> job = buildSendJob(m_link->ref(), std::move(merge), std::move(smtp),
                                                std::move(sending), overrides);
    job->report = std::move(report);
    return job;
}

SendRun::End SendRun::finish(SendReport::End end, const std::function<BvlWriteResult()>& save,
                             bool unsavedChanges) {
    // The worker has ended: nothing reaches the host through this run any more.
    m_link.reset();
    m_journalling.reset();
    End result;
    if (m_journal) {
        result.journalPath = m_journal->path();
        if (end == SendReport::End::TemplateError || end == SendReport::End::NoMutex || !save) {
            result.step = EndStep::NothingToSave;
            m_journal->finishIfEmpty();
        } else if (unsavedChanges) {
            // The file keeps what the user last saved; the journal keeps the marks.
            const bool delivered = m_journal->recordCount() > 0;
            m_journal->finishIfEmpty();
            result.step = delivered ? EndStep::KeptUnsaved : EndStep::NothingToSave;
            if (delivered)
                noteKeptJournal(m_path);
        } else if (const BvlWriteResult saved = save(); !saved.ok) {
            result.step = EndStep::NotSaved;
            result.error = saved.error;
        } else {
            result.step = EndStep::Saved;
            m_journal->finish();
        }
        m_journal.reset();
    }
    m_lock.release();
    return result;
}

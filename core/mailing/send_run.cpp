#include "core/mailing/send_run.h"

#include "core/records/record_list.h"

SendRun::SendRun(std::string path, bool keepMarks)
    : m_path(std::move(path)), m_keepMarks(keepMarks && !m_path.empty()) {}

SendRun::~SendRun() {
    // A run refused after its journal was made (the settings, say) leaves no empty journal.
    if (m_journal)
        m_journal->FinishIfEmpty();
}

SendRun::Start SendRun::begin(BvlMailing& mailing, const std::function<bool(BvlMailing&)>& load) {
    Start start;
    const auto refuse = [&](Step step) {
        start.step = step;
        m_lock.Release();
        return start;
    };
    if (m_path.empty())
        return load(mailing) ? start : refuse(Step::LoadFailed);
    // The lock first, so that the file read is the file this run will write back, and no other
    // copy sends it meanwhile or takes its journal.
    if (MailingLock::Acquire(m_path, m_lock) == MailingLock::Result::Busy)
        return refuse(Step::Busy);
    if (!load(mailing))
        return refuse(Step::LoadFailed);
    // A send that was cut short left the records it delivered in its journal: they are marked
    // before anything else, so that none of them is sent again.
    const JournalRecovery recovery = RecoverInterruptedSend(m_path, mailing, m_lock, m_keepMarks);
    start.notice = recovery.message;
    start.recovered = recovery.applied > 0;
    if (recovery.found && m_keepMarks && !recovery.saved)
        return refuse(Step::RecoveryNotSaved);
    if (m_keepMarks && !m_lock.IsHeld())
        return refuse(Step::LockLost);
    // Before the first message: the marks must be able to reach the file.
    if (m_keepMarks) {
        m_journal = SendJournal::Create(m_path, start.error);
        if (!m_journal)
            return refuse(Step::NoJournal);
    }
    return start;
}

std::unique_ptr<SendJob> SendRun::buildJob(SendHost& host, const CRecordList& records,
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
    std::unique_ptr<SendJob> job = BuildSendJob(m_link->ref(), std::move(merge), std::move(smtp),
                                                std::move(sending), overrides);
    job->report = std::move(report);
    return job;
}

SendRun::End SendRun::finish(SendReport::End end, const std::function<BvlWriteResult()>& save) {
    // The worker has ended: nothing reaches the host through this run any more.
    m_link.reset();
    m_journalling.reset();
    End result;
    if (m_journal) {
        result.journalPath = m_journal->path();
        if (end == SendReport::End::TemplateError || end == SendReport::End::NoMutex || !save) {
            result.step = EndStep::NothingToSave;
            m_journal->FinishIfEmpty();
        } else if (const BvlWriteResult saved = save(); !saved.ok) {
            result.step = EndStep::NotSaved;
            result.error = saved.error;
        } else {
            result.step = EndStep::Saved;
            m_journal->Finish();
        }
        m_journal.reset();
    }
    m_lock.Release();
    return result;
}

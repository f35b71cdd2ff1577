#pragma once
// One send of a mailing, from taking its file to writing its marks back: the steps the mailing
// window's Send and brevolin-cli send share, in the one order they run. The front ends add only
// what they alone know: where the mailing comes from, their host, and how they word a refusal.
//
//     SendRun run(path, keepMarks);                    // path empty: a mailing without a file
//     SendRun::Start start = run.begin(mailing, load); // lock, load, interrupted journal, journal
//     if (start.step != SendRun::Step::Ready) ... tell the user why; nothing is sent
//     if (!start.notice.empty()) ... tell the user what the interrupted send's journal did
//     std::unique_ptr<SendJob> job = run.buildJob(host, records, merge, smtp, sending, {});
//     ... startSendWorker(std::move(job), ...); when it has ended:
//     SendRun::End end = run.finish(report.end, save);  // the end rule
//     if (end.step == SendRun::EndStep::NotSaved) ... the journal keeps the marks: say so
//
// The end rule: a run stopped by a template error or without the mail mutex delivered nothing,
// so its journal goes when it is empty (and stays when it is not); a mailing with unsaved changes
// is not written at all (the user has not said those changes are to be kept): its journal stays
// with the marks, so that no delivered record is sent again, whether the user saves (which then
// removes the journal: journalSavedWithMailing) or closes without saving (the next open applies
// it); any other run saves the mailing with its marks and then removes the journal; a save that
// fails keeps the journal for the next open.
//
// Construct, use and destroy on the host's thread (the one that runs the event loop during the
// run); buildJob's host must outlive the run.
#include "core/mailing/bvl_file.h"
#include "core/mailing/mailing_lock.h"
#include "core/mailing/send_host.h"
#include "core/mailing/send_job.h"
#include "core/mailing/send_journal.h"
#include "core/mailing/send_setup.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class RecordList;

class SendRun {
public:
    // keepMarks: the marks go back to the file (a journal is kept meanwhile); false for a dry
    // run or a send that leaves the file as it is. The file is locked either way.
    SendRun(std::string path, bool keepMarks);
    ~SendRun();
    SendRun(const SendRun&) = delete;
    SendRun& operator=(const SendRun&) = delete;

    enum class Step {
        Ready,            // the run may start
        Busy,             // another copy of the program is sending the mailing
        LoadFailed,       // load said no (and said why)
        RecoveryNotSaved, // an interrupted send's journal could not be saved into the file
        LockLost,         // the lock could not be taken again on the file saved by the recovery
        NoJournal,        // the journal cannot be created (error says why)
    };
    struct Start {
        Step step = Step::Ready;
        std::string notice;     // what the interrupted send's journal did, for the user; or empty
        bool recovered = false; // records of mailing were marked from that journal
        std::string error;      // for NoJournal: the reason
    };

    // Takes the lock of the file, calls load (which fills mailing, or reports why it cannot and
    // returns false), applies the journal that an interrupted send left (saving the mailing and
    // removing it when the marks are kept), then creates this run's journal. For a mailing
    // without a file, only load. On any step but Ready the lock is released again.
    Start begin(BvlMailing& mailing, const std::function<bool(BvlMailing&)>& load);

    // The job for the run (buildSendJob), with host as its host: wrapped so that every delivered
    // record is journalled (JournallingSendHost over records) when there is a journal. A journal
    // that cannot be written stops the run after that record, with its reason as the run's last
    // word (SendReport::stop).
    std::unique_ptr<SendJob> buildJob(SendHost& host, const RecordList& records,
                                      MergeSettings merge, SmtpSettings smtp,
                                      std::shared_ptr<std::atomic<int>> sending,
                                      const SendOverrides& overrides);

    enum class EndStep {
        NothingKept,   // no journal: the marks stay where the host keeps them
        NothingToSave, // a run that delivered nothing, or a mailing that is gone: nothing saved
        Saved,         // the mailing was saved with its marks and the journal removed
        NotSaved,      // the save failed: error says why; the journal at journalPath keeps them
        KeptUnsaved,   // the mailing had unsaved changes: not written; journalPath keeps the marks
    };
    struct End {
        EndStep step = EndStep::NothingKept;
        std::string error;
        std::string journalPath;
    };
    // The end rule, then the lock is released. save writes the mailing with its marks to the
    // file; empty when the mailing is gone (then nothing is saved and the journal stays unless
    // it is empty). unsavedChanges: the mailing holds changes its file does not (the window's
    // modified flag); then save is not called.
    End finish(SendReport::End end, const std::function<BvlWriteResult()>& save,
               bool unsavedChanges = false);

    bool keepsMarks() const { return m_journal != nullptr; }

private:
    std::string m_path;
    bool m_keepMarks;
    MailingLock m_lock;
    std::unique_ptr<SendJournal> m_journal;
    std::unique_ptr<JournallingSendHost> m_journalling;
    std::unique_ptr<SendHostLink> m_link;
};

// A journal that a run of this program kept (EndStep::KeptUnsaved) holds marks that the window's
// records hold too. The next send of that mailing in this program starts without applying it (it
// would write the unsaved changes to the file), and a save of the mailing removes it, since the
// file then has the marks.
bool isJournalKeptForUnsavedChanges(const std::string& mailingPath);
// After the mailing was saved to mailingPath: the kept journal beside it is removed.
void journalSavedWithMailing(const std::string& mailingPath);
// The mailing was opened again (the open applied the journal) or closed: the note goes, the
// journal, if any, stays for the next open.
void forgetKeptJournal(const std::string& mailingPath);

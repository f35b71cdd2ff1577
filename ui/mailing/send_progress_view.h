#pragma once
// What a mailing window shows of its running send beyond the worker's texts: the status bar's
// progress bar beside the message pane (records done of the active records counted when the run
// started, and the time left from the pace so far), the count in the mailing's title, so that a
// minimised window still tells ("list.bvl (3 of 10)"), and a warning beside the bar once the send
// log cannot be written.
//
// It polls the run's report (mailing/send_progress.h) from a timer on the user-interface
// thread: the worker pays nothing per record for it. Made when the send starts; once the run
// has ended (before its summary box is answered), finish takes the bar away and gives the title
// back.
#include "core/mailing/send_job.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>

class CBrevolinDoc;

class SendProgressView : public QObject {
    Q_OBJECT
public:
    SendProgressView(CBrevolinDoc& doc, std::shared_ptr<const SendReport> report);
    ~SendProgressView() override;

    // Shows the report as it stands now (the timer calls it ten times a second).
    void update();
    // The run has ended: the bar goes, the title is the mailing's again, and a warning (the log,
    // merge errors met again) stays in the message pane.
    void finish();

    // The title while sending: the mailing's title and "(done of total)".
    static QString sendingTitle(const QString& title, int done, int total);

private:
    QPointer<CBrevolinDoc> m_doc;
    std::shared_ptr<const SendReport> m_report;
    QTimer m_timer;
    bool m_shown = false;
    bool m_finished = false;
};

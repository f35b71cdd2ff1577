#include "ui/mailing/send_progress_view.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include "core/mailing/send_progress.h"
#include "core/platform/qt_text.h"
#include "ui/frame/child_frame.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/status_bar.h"

#include <QLabel>

#include <chrono>

namespace {

CStatusBar* statusBar() {
    CMainFrame* frame = AfxGetMainWnd();
    return frame ? frame->frameStatusBar() : nullptr;
}

} // namespace

SendProgressView::SendProgressView(CBrevolinDoc& doc, std::shared_ptr<const SendReport> report)
    : m_doc(&doc), m_report(std::move(report)) {
    connect(&m_timer, &QTimer::timeout, this, &SendProgressView::update);
    m_timer.start(100);
}

SendProgressView::~SendProgressView() {
    finish();
}

QString SendProgressView::sendingTitle(const QString& title, int done, int total) {
    return qtFromCore(formatString(LoadString(IDS_SENDING_TITLE).c_str(), coreFromQt(title).c_str(),
                                   done, total));
}

void SendProgressView::update() {
    if (m_finished)
        return;
    // The run has ended; its summary box may still be up, but the figures are final.
    if (m_report->end.load() != SendReport::End::Running) {
        finish();
        return;
    }
    const SendProgress progress = progressOf(*m_report, std::chrono::steady_clock::now());
    // A run that still waits for the mail mutex (another mailing sends) shows nothing yet: the
    // status bar belongs to the run that walks its records.
    if (!progress.walking)
        return;
    m_shown = true;
    if (CStatusBar* bar = statusBar()) {
        bar->showSendProgress(progress.done, progress.total,
                              qtFromCore(formatSendProgress(progress)));
        const QString warning = qtFromCore(sendWarningText(*m_report));
        if (!warning.isEmpty() && bar->sendWarningLabel()->text() != warning)
            bar->showSendWarning(warning);
    }
    if (m_doc && m_doc->frame())
        m_doc->frame()->setWindowTitle(sendingTitle(m_doc->title(), progress.done, progress.total));
}

void SendProgressView::finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    if (m_doc && m_doc->frame())
        m_doc->frame()->setWindowTitle(m_doc->title());
    CStatusBar* bar = statusBar();
    if (!bar)
        return;
    if (m_shown)
        bar->hideSendProgress();
    // The warning outlives the bar until the next text replaces it.
    if (const std::string warning = sendWarningText(*m_report); !warning.empty())
        bar->SetPaneText(0, qtFromCore(warning));
}

/*
 * Owns the mailing documents and pairs each with a child frame. New and Open both build the pair,
 * load the content and only then put the frame into the MDI area; when loading fails, the pair is
 * taken down unseen. Closing goes in two steps: the frame's closed signal moves the document from
 * m_docs to m_closing, and the frame's destruction frees it. Both lists own their documents, and a
 * document leaves m_docs as soon as it no longer counts as open.
 */
#include "ui/shell/doc_manager.h"

#include "core/platform/message_box.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "ui/frame/child_frame.h"
#include "ui/frame/split_lb.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/mailing/send_commands.h"
#include "ui/res/icons.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"

#include <QFileInfo>
#include <QMdiArea>

#include <algorithm>

namespace {

// The same file, whichever way its name was written.
QString comparablePath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath resolves links and ".." but is empty for a file that does not exist, so
    // such a name is compared by its absolute path.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

CDocManager::CDocManager() {
    // Dialog templates name the split list control by its class (the field preview).
    RegisterSplitLBClass();
}

CDocManager::~CDocManager() {
    // The frames go with the main frame; they must no longer reach this manager.
    for (const auto& doc : m_docs)
        if (CChildFrame* frame = doc->frame()) {
            frame->disconnect(this);
            // The close check is a stored function holding this manager's address, not a
            // connection, so disconnect does not remove it.
            frame->setCanClose({});
        }
}

std::vector<CBrevolinDoc*> CDocManager::documents() const {
    std::vector<CBrevolinDoc*> docs;
    for (const auto& doc : m_docs)
        docs.push_back(doc.get());
    return docs;
}

CBrevolinDoc* CDocManager::activeDocument() const {
    CMainFrame* main = AfxGetMainWnd();
    auto* frame = main ? dynamic_cast<CChildFrame*>(main->MDIGetActive()) : nullptr;
    return frame ? frame->document() : nullptr;
}

CBrevolinDoc* CDocManager::createDocument() {
    CMainFrame* main = AfxGetMainWnd();
    if (!main || !main->mdiClient())
        return nullptr;
    auto owned = std::make_unique<CBrevolinDoc>();
    CBrevolinDoc* doc = owned.get();
    auto* frame = new CChildFrame(doc);
    doc->setFrame(frame);
    if (!frame->OnCreateClient()) {
        delete frame;
        return nullptr;
    }
    frame->setWindowIcon(mailingIcon());
    connect(doc, &CBrevolinDoc::titleChanged, frame, &QWidget::setWindowTitle);
    frame->setCanClose([this, doc] { return canClose(doc, false); });
    connect(frame, &CChildFrame::closed, this, [this, doc] { onFrameClosed(doc); });
    // destroyed is emitted from QObject's destructor, when the CChildFrame part is already gone,
    // so the slot is given the document and not the frame.
    connect(frame, &QObject::destroyed, this, [this, doc] { onFrameDestroyed(doc); });
    m_docs.push_back(std::move(owned));
    return doc;
}

void CDocManager::showDocument(CBrevolinDoc* doc) {
    // Relies on createDocument having found the main frame and its MDI area. addSubWindow makes
    // the area the frame's parent, and from then on the frame goes when the area does.
    CChildFrame* frame = doc->frame();
    frame->setWindowTitle(doc->title());
    AfxGetMainWnd()->mdiClient()->addSubWindow(frame);
    frame->showMaximized();
    frame->InitialUpdateFrame();
    AfxGetMainWnd()->mdiClient()->setActiveSubWindow(frame);
}

void CDocManager::discardDocument(CBrevolinDoc* doc) {
    const auto it = std::find_if(m_docs.begin(), m_docs.end(),
                                 [doc](const auto& owned) { return owned.get() == doc; });
    if (it == m_docs.end())
        return;
    std::unique_ptr<CBrevolinDoc> gone = std::move(*it);
    m_docs.erase(it);
    if (CChildFrame* frame = gone->frame()) {
        // Without this, deleting the frame would call onFrameDestroyed in the middle of the
        // discard. The document outlives its frame here, because gone holds it until the end.
        frame->disconnect(this);
        gone->setFrame(nullptr);
        delete frame;
    }
    gone->OnCloseDocument();
}

void CDocManager::onFrameClosed(CBrevolinDoc* doc) {
    const auto it = std::find_if(m_docs.begin(), m_docs.end(),
                                 [doc](const auto& owned) { return owned.get() == doc; });
    if (it == m_docs.end())
        return;
    // Only the ownership moves, so doc stays valid for the call below. A second closed signal
    // finds nothing in m_docs and returns early.
    m_closing.push_back(std::move(*it));
    m_docs.erase(it);
    doc->OnCloseDocument();
}

void CDocManager::onFrameDestroyed(CBrevolinDoc* doc) {
    doc->setFrame(nullptr);
    // After a normal close the document is in m_closing; it is still in m_docs when the frame was
    // destroyed without a closed signal.
    for (auto* list : {&m_closing, &m_docs}) {
        const auto it = std::find_if(list->begin(), list->end(),
                                     [doc](const auto& owned) { return owned.get() == doc; });
        if (it != list->end()) {
            std::unique_ptr<CBrevolinDoc> gone = std::move(*it);
            list->erase(it);
            return;
        }
    }
}

bool CDocManager::canClose(CBrevolinDoc* doc, bool quitting) {
    // A mailing whose send job still runs stays open, whatever the user would answer to saving.
    return canCloseDuringSend(*doc, quitting) && doc->SaveModified();
}

bool CDocManager::OnFileNew() {
    CBrevolinDoc* doc = createDocument();
    if (!doc)
        return false;
    // The number is used up even if OnNewDocument fails: if "Message2" is discarded, the next
    // mailing is "Message3".
    doc->SetTitle(docStringPart(1) + QString::number(++m_nUntitledCount));
    if (!doc->OnNewDocument()) {
        discardDocument(doc);
        return false;
    }
    showDocument(doc);
    return true;
}

bool CDocManager::OpenDocumentFile(const QString& path) {
    const QString wanted = comparablePath(path);
    // Untitled mailings have an empty path and are skipped, so they match no file.
    for (const auto& open : m_docs)
        if (!open->pathName().isEmpty() && comparablePath(open->pathName()) == wanted) {
            if (CChildFrame* frame = open->frame())
                AfxGetMainWnd()->mdiClient()->setActiveSubWindow(frame);
            return true;
        }
    CBrevolinDoc* doc = createDocument();
    if (!doc)
        return false;
    if (!doc->OnOpenDocument(path)) {
        discardDocument(doc);
        return false;
    }
    doc->SetPathName(path);
    showDocument(doc);
    return true;
}

bool CDocManager::SaveAllModified() {
    // All sends are checked before the first save prompt, so nobody answers prompts for a shutdown
    // that a running send then stops.
    for (CBrevolinDoc* doc : documents())
        if (!canCloseDuringSend(*doc, true))
            return false;
    for (CBrevolinDoc* doc : documents())
        if (!doc->SaveModified())
            return false;
    return true;
}

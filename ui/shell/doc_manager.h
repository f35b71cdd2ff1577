#pragma once
// The mailing documents of the program: New ("Message1", "Message2", ...), Open (a file already
// open only activates its window), the save prompt when a mailing window closes and when the
// program ends. Each document gets one child frame in the main frame's MDI area, built and
// loaded before it is shown, so that a file that cannot be opened leaves nothing behind.
#include "ui/shell/document_manager.h"

#include <QObject>

#include <memory>
#include <vector>

class CBrevolinDoc;
class CChildFrame;

class CDocManager : public QObject, public IDocumentManager {
    Q_OBJECT
public:
    CDocManager();
    ~CDocManager() override;

    bool OnFileNew() override;
    bool OpenDocumentFile(const QString& path) override;
    bool SaveAllModified() override;

    // The open mailings, in the order they were opened.
    std::vector<CBrevolinDoc*> documents() const;
    // The mailing of the active window, null when none is active.
    CBrevolinDoc* activeDocument() const;

private:
    // A document with its frame and views, not yet shown.
    CBrevolinDoc* createDocument();
    // Shows the frame maximised and runs the views' initial update.
    void showDocument(CBrevolinDoc* doc);
    void discardDocument(CBrevolinDoc* doc);
    void onFrameClosed(CBrevolinDoc* doc);
    void onFrameDestroyed(CBrevolinDoc* doc);
    bool canClose(CBrevolinDoc* doc, bool quitting);

    std::vector<std::unique_ptr<CBrevolinDoc>> m_docs;
    // Documents whose window has closed but is not destroyed yet: no longer open, still alive
    // for the views that point to them.
    std::vector<std::unique_ptr<CBrevolinDoc>> m_closing;
    int m_nUntitledCount = 0;
};

#pragma once
// The window of one open mailing, inside the main frame's MDI area. It splits its area into the
// four panes (message top left, insert tools top right, records bottom left, data fields bottom
// right), introduces the views to one another, and runs the Edit, Records, Import and Export
// commands of the mailing menu: the clipboard and undo commands on whichever edit has the focus,
// the whole-list record commands through the views, the rest through frame/record_commands.h.
#include "ui/shell/cmd_target.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <functional>

class CBrevolinDoc;
class CDatabaseView;
class CDestinationsView;
class CEditToolsView;
class CFormView;
class CMessageView;
class CSplitterWnd;

class CChildFrame : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    // The frame of doc; the frame does not own the document (the document manager does).
    explicit CChildFrame(CBrevolinDoc* doc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    // Builds the splitter and the four views in the order message, destinations, edit tools,
    // database, and sets their sibling pointers. False when a pane could not be made.
    bool OnCreateClient();
    // Runs every view's initial update, in creation order (after the mailing is loaded).
    void InitialUpdateFrame();
    // Makes the upper row at least as high as the message pane wants to be in its font, so that a
    // large font still shows some lines of the body; a smaller font leaves the row as it is.
    void fitMessagePane();

    CBrevolinDoc* document() const { return m_pDocument; }
    CMessageView* messageView() const { return m_pMessageView; }
    CDestinationsView* destinationsView() const { return m_pDestinationsView; }
    CEditToolsView* editToolsView() const { return m_pEditToolsView; }
    CDatabaseView* databaseView() const { return m_pDatabaseView; }
    CSplitterWnd* splitter() const { return m_wndSplitter; }

    // The view that last had the focus (the message view at first); null before the panes exist.
    CFormView* GetActiveView() const;
    void SetActiveView(CFormView* view);

    // The edit control that has the keyboard focus, if any (a one-line or multi-line edit,
    // including the in-place edits of the lists); null when the focus is anywhere else.
    QWidget* GetFocusedEdit() const;

    // Commands: the active view (and through it the document), then the frame's own.
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

    // Asked when the window is about to close (the save prompt, a send still running): false
    // keeps it open. Without a handler the window closes.
    void setCanClose(std::function<bool()> canClose) { m_canClose = std::move(canClose); }

signals:
    // The window has agreed to close and goes away once the event loop gets to it.
    void closed(CChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void registerCommands();
    void onFocusChanged(QWidget* now);
    void OnEditUndo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditSelectAll();
    void OnUpdateEditCutCopy(CCmdUI& ui) const;
    void OnUpdateEditPaste(CCmdUI& ui) const;
    void OnUpdateEditSelectAll(CCmdUI& ui) const;

    CBrevolinDoc* m_pDocument;
    CEditToolsView* m_pEditToolsView = nullptr;
    CDestinationsView* m_pDestinationsView = nullptr;
    CMessageView* m_pMessageView = nullptr;
    CDatabaseView* m_pDatabaseView = nullptr;
    CSplitterWnd* m_wndSplitter = nullptr;
    QPointer<CFormView> m_activeView;
    std::function<bool()> m_canClose;
    QMetaObject::Connection m_focusConnection;
};

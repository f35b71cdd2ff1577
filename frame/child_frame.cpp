/*
 * Builds the four-pane window of one document and decides who answers a menu command.
 * OnCreateClient has to run before InitialUpdateFrame finds views to update and before a command
 * that calls a pane directly arrives. Focus changes move m_activeView to the pane being worked in,
 * and OnCmdMsg offers a command to that view, then to the document, then to the handlers
 * registered here. The edit commands work on the focused Qt text widget, which GetFocusedEdit
 * finds.
 */
#include "frame/child_frame.h"

#include "frame/record_commands.h"
#include "frame/splitter_wnd.h"
#include "mailing/brevolin_doc.h"
#include "message/edit_tools_view.h"
#include "message/message_view.h"
#include "records/database_view.h"
#include "records/destinations_view.h"
#include "res/resource_ids.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Ideal and minimum sizes for the top row and left column; the second row and column are given
// none here.
constexpr int kRow0Ideal = 140;
constexpr int kColumn0Ideal = 495;
constexpr int kMinimumPane = 10;

} // namespace

CChildFrame::CChildFrame(CBrevolinDoc* doc, QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(doc) {
    setObjectName(QStringLiteral("ChildFrame"));
    // An accepted close deletes the frame, so a pointer kept elsewhere is valid only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    RegisterCommands();
    // Passing this as the context makes Qt drop the connection when the frame's QObject part is
    // destroyed.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

CChildFrame::~CChildFrame() = default;

// A second call keeps the existing panes and just returns true.
bool CChildFrame::OnCreateClient() {
    if (m_wndSplitter)
        return true;
    m_wndSplitter = new CSplitterWnd(this);
    auto* message = new CMessageView(m_pDocument, m_wndSplitter);
    m_wndSplitter->SetPane(0, 0, message);
    auto* destinations = new CDestinationsView(m_pDocument, m_wndSplitter);
    m_wndSplitter->SetPane(1, 0, destinations);
    auto* editTools = new CEditToolsView(m_pDocument, m_wndSplitter);
    m_wndSplitter->SetPane(0, 1, editTools);
    auto* database = new CDatabaseView(m_pDocument, m_wndSplitter);
    m_wndSplitter->SetPane(1, 1, database);

    // static_cast checks nothing, so the row and column here must match the SetPane calls above:
    // the edit tools are at (0, 1), the destinations at (1, 0). Moving a pane means changing both
    // places.
    m_pMessageView = static_cast<CMessageView*>(m_wndSplitter->GetPane(0, 0));
    m_pEditToolsView = static_cast<CEditToolsView*>(m_wndSplitter->GetPane(0, 1));
    m_pDestinationsView = static_cast<CDestinationsView*>(m_wndSplitter->GetPane(1, 0));
    m_pDatabaseView = static_cast<CDatabaseView*>(m_wndSplitter->GetPane(1, 1));
    // Runs only once all four views exist, because each one receives the pointers to all of them,
    // its own included.
    for (CFormView* view : std::initializer_list<CFormView*>{m_pMessageView, m_pDestinationsView,
                                                             m_pEditToolsView, m_pDatabaseView})
        view->SetSiblingViews(m_pMessageView, m_pDestinationsView, m_pEditToolsView,
                              m_pDatabaseView);

    m_wndSplitter->SetRowInfo(0, kRow0Ideal, kMinimumPane);
    m_wndSplitter->SetColumnInfo(0, kColumn0Ideal, kMinimumPane);
    setWidget(m_wndSplitter);
    // Commands go to the message view until the focus enters another pane.
    m_activeView = m_pMessageView;
    return true;
}

void CChildFrame::InitialUpdateFrame() {
    for (CFormView* view : std::initializer_list<CFormView*>{m_pMessageView, m_pDestinationsView,
                                                             m_pEditToolsView, m_pDatabaseView})
        if (view)
            view->OnInitialUpdate();
}

CFormView* CChildFrame::GetActiveView() const {
    return m_activeView;
}

// A null view is accepted: OnCmdMsg then starts at the document and GetFocusedEdit returns null.
void CChildFrame::SetActiveView(CFormView* view) {
    m_activeView = view;
}

// Climbs from the newly focused widget towards this frame and takes the first form view that lies
// inside it. When the focus goes to nothing, or to a widget outside the frame's panes,
// m_activeView keeps its value, so a command still reaches the pane last used. A view in another
// child frame is turned down by isAncestorOf.
void CChildFrame::OnFocusChanged(QWidget* now) {
    for (QWidget* w = now; w && w != this; w = w->parentWidget())
        if (auto* view = qobject_cast<CFormView*>(w);
            view && w->parentWidget() && view->window() == window() && isAncestorOf(view)) {
            m_activeView = view;
            return;
        }
}

QWidget* CChildFrame::GetFocusedEdit() const {
    if (!GetActiveView())
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
        qobject_cast<QTextEdit*>(focus))
        return focus;
    return nullptr;
}

// The first target that returns TRUE ends the search, so a view or document that answers an ID
// hides the frame's own handler for it. Commands and their pCmdUI take the same path.
BOOL CChildFrame::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (CFormView* view = GetActiveView(); view && view->OnCmdMsg(id, pCmdUI))
        return TRUE;
    if (m_pDocument && m_pDocument->OnCmdMsg(id, pCmdUI))
        return TRUE;
    return CCmdTarget::OnCmdMsg(id, pCmdUI);
}

// Called from the constructor, before any pane exists. This works because the lambdas capture this
// and read the view pointers only when a command arrives.
void CChildFrame::RegisterCommands() {
    OnCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    OnCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
    OnUpdateCommandUI(ID_EDIT_CUT, [this](CCmdUI& ui) { OnUpdateEditCutCopy(ui); });
    OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnUpdateCommandUI(ID_EDIT_COPY, [this](CCmdUI& ui) { OnUpdateEditCutCopy(ui); });
    OnCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
    OnUpdateCommandUI(ID_EDIT_PASTE, [this](CCmdUI& ui) { OnUpdateEditPaste(ui); });
    OnCommand(ID_EDIT_SELECT_ALL, [this] { OnEditSelectAll(); });
    OnUpdateCommandUI(ID_EDIT_SELECT_ALL, [this](CCmdUI& ui) { OnUpdateEditSelectAll(ui); });

    // The font is the message view's, whichever pane has the focus.
    OnCommand(ID_SELECT_FONT, [this] { m_pMessageView->OnSelectFont(); });
    OnCommand(ID_EDIT_FIND, [this] { OnFind(*this); });
    OnCommand(ID_EDIT_REPLACE, [this] { OnReplace(*this); });
    OnCommand(ID_CLEAR_RECORDS, [this] { m_pDestinationsView->ClearRecords(); });
    OnCommand(ID_CLEAR_FIELDS, [this] { m_pDatabaseView->ClearFields(); });
    OnCommand(ID_ACTIVATE_ALL, [this] { m_pDestinationsView->SetAllActive(1); });
    OnCommand(ID_DEACTIVATE_ALL, [this] { m_pDestinationsView->SetAllActive(0); });
    OnCommand(ID_INVERT_ALL, [this] { m_pDestinationsView->InvertAll(); });
    OnCommand(ID_DEACTIVATE_DUPLICATES, [this] { m_pDestinationsView->DeactivateDuplicates(); });
    OnCommand(ID_SORT_RECORDS, [this] { OnSortRecords(*this); });
    OnCommand(ID_DISCARD_DEACTIVATED, [this] { OnDiscardDeactivated(*this); });
    OnCommand(ID_DISCARD_BLANK, [this] { OnDiscardBlank(*this); });
    OnCommand(ID_IMPORT_MESSAGE, [this] { OnImportMessage(*this); });
    OnCommand(ID_IMPORT_RECORDS, [this] { OnImportRecords(*this); });
    OnCommand(ID_EXPORT_MESSAGE, [this] { OnExportMessage(*this); });
    OnCommand(ID_EXPORT_RECORDS, [this] { OnExportRecords(*this); });
}

// qobject_cast gives null for a null or differently typed widget, so without a focused edit
// nothing happens. The three classes share no base that declares undo, hence a test for each; the
// other edit commands follow the same pattern.
void CChildFrame::OnEditUndo() {
    QWidget* edit = GetFocusedEdit();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->undo();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        plain->undo();
    else if (auto* rich = qobject_cast<QTextEdit*>(edit))
        rich->undo();
}

void CChildFrame::OnEditCut() {
    QWidget* edit = GetFocusedEdit();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->cut();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        plain->cut();
    else if (auto* rich = qobject_cast<QTextEdit*>(edit))
        rich->cut();
}

void CChildFrame::OnEditCopy() {
    QWidget* edit = GetFocusedEdit();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->copy();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        plain->copy();
    else if (auto* rich = qobject_cast<QTextEdit*>(edit))
        rich->copy();
}

void CChildFrame::OnEditPaste() {
    QWidget* edit = GetFocusedEdit();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->paste();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        plain->paste();
    else if (auto* rich = qobject_cast<QTextEdit*>(edit))
        rich->paste();
}

void CChildFrame::OnEditSelectAll() {
    QWidget* edit = GetFocusedEdit();
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->selectAll();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        plain->selectAll();
        // selectAll leaves the cursor at the end of the text, so this scrolls a long text there.
        plain->ensureCursorVisible();
    } else if (auto* rich = qobject_cast<QTextEdit*>(edit)) {
        rich->selectAll();
        rich->ensureCursorVisible();
    }
}

// Shared by cut and copy; with no focused edit, selection stays false and both are disabled.
void CChildFrame::OnUpdateEditCutCopy(CCmdUI& ui) const {
    QWidget* edit = GetFocusedEdit();
    bool selection = false;
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        selection = line->hasSelectedText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        selection = plain->textCursor().hasSelection();
    else if (auto* rich = qobject_cast<QTextEdit*>(edit))
        selection = rich->textCursor().hasSelection();
    ui.Enable(selection);
}

void CChildFrame::OnUpdateEditPaste(CCmdUI& ui) const {
    // mimeData can be null, so it is tested before hasText. A clipboard holding only an image
    // leaves paste disabled.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ui.Enable(GetFocusedEdit() && data && data->hasText());
}

// Depends on content, not on selection: the command stays enabled when the whole text is already
// selected.
void CChildFrame::OnUpdateEditSelectAll(CCmdUI& ui) const {
    QWidget* edit = GetFocusedEdit();
    bool text = false;
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        text = !line->text().isEmpty();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        text = !plain->document()->isEmpty();
    else if (auto* rich = qobject_cast<QTextEdit*>(edit))
        text = !rich->document()->isEmpty();
    ui.Enable(text);
}

// An unset m_canClose counts as consent. A refusal returns before the base class runs, so closed
// is not emitted.
void CChildFrame::closeEvent(QCloseEvent* event) {
    if (m_canClose && !m_canClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    // The base class may also turn the close down, so the event is checked again. The frame still
    // exists while closed is emitted; its deletion follows this handler.
    if (event->isAccepted())
        emit closed(this);
}

/*
 * Implements the window of one mailing: a splitter with four panes, the message and the insert
 * tools above, the destinations and the data fields below. OnCreateClient builds the panes and has
 * to run before InitialUpdateFrame, which fills them and fits the height of the message pane. The
 * frame follows the keyboard focus to know its active pane. A command is offered to that pane,
 * then to the document, and last to the handlers the frame registers itself. Edit commands act on
 * the text control that has the focus, and the others go to a fixed pane or to functions that are
 * handed the frame.
 */
#include "ui/frame/child_frame.h"

#include "core/platform/profile_table.h"
#include "ui/frame/csv_commands.h"
#include "ui/frame/record_commands.h"
#include "ui/frame/splitter_wnd.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/res/resource_ids.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <type_traits>

namespace {

constexpr int kMinimumPane = 10;
// A size from the profile that no screen could hold is taken as damaged.
constexpr int kLargestPane = 10000;

// A value outside the range gives the default, not the nearest limit: 9 and 10001 are both
// replaced, while 10 and 10000 are kept.
int barPosition(const IntSetting& setting) {
    const int value = GetProfileInt(setting);
    return value < kMinimumPane || value > kLargestPane ? setting.defaultValue : value;
}

} // namespace

CChildFrame::CChildFrame(CBrevolinDoc* doc, QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(doc) {
    setObjectName(QStringLiteral("ChildFrame"));
    // Qt deletes the frame once a close is accepted, so nobody may keep using a pointer to it
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The panes do not exist yet. This works because the handlers capture the frame and read its
    // pane pointers only when a command runs.
    registerCommands();
    // The application object outlives the frame, so the connection is kept in a member for the
    // destructor to cut.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget*, QWidget* now) { onFocusChanged(now); });
}

// The panes give up the focus while QWidget's destructor takes them down, after this frame's
// members are gone: the frame stops listening first.
CChildFrame::~CChildFrame() {
    disconnect(m_focusConnection);
}

// Calling this again changes nothing and returns true. The panes are created with the document and
// the splitter, and their pointers are stored for the rest of the frame.
bool CChildFrame::OnCreateClient() {
    if (m_wndSplitter)
        return true;
    m_wndSplitter = new CSplitterWnd(this);
    auto* message = new CMessageView(m_pDocument, m_wndSplitter);
    m_wndSplitter->setPane(0, 0, message);
    auto* destinations = new CDestinationsView(m_pDocument, m_wndSplitter);
    m_wndSplitter->setPane(1, 0, destinations);
    auto* editTools = new CEditToolsView(m_pDocument, m_wndSplitter);
    m_wndSplitter->setPane(0, 1, editTools);
    auto* database = new CDatabaseView(m_pDocument, m_wndSplitter);
    m_wndSplitter->setPane(1, 1, database);

    // The casts are valid because each cell was filled with exactly this type just above. A pane
    // put in another cell has to be changed in both places.
    m_pMessageView = static_cast<CMessageView*>(m_wndSplitter->GetPane(0, 0));
    m_pEditToolsView = static_cast<CEditToolsView*>(m_wndSplitter->GetPane(0, 1));
    m_pDestinationsView = static_cast<CDestinationsView*>(m_wndSplitter->GetPane(1, 0));
    m_pDatabaseView = static_cast<CDatabaseView*>(m_wndSplitter->GetPane(1, 1));
    // This waits until all four panes exist, since each of them receives the pointers to all of
    // them.
    for (CFormView* view : std::initializer_list<CFormView*>{m_pMessageView, m_pDestinationsView,
                                                             m_pEditToolsView, m_pDatabaseView})
        view->setSiblingViews(m_pMessageView, m_pDestinationsView, m_pEditToolsView,
                              m_pDatabaseView);

    // The bars start where the user left them in the last mailing window (the first time at 140 and
    // 495 pixels), and every drag is kept for the next one.
    m_wndSplitter->SetRowInfo(0, barPosition(profile::SplitterRowHeight), kMinimumPane);
    m_wndSplitter->SetColumnInfo(0, barPosition(profile::SplitterColumnWidth), kMinimumPane);
    // Either bar's move stores both positions, so the two values in the profile always belong to
    // the same layout.
    connect(m_wndSplitter, &CSplitterWnd::barsMoved, this, [this] {
        keepProfileInt(profile::SplitterRowHeight, m_wndSplitter->idealRowHeight());
        keepProfileInt(profile::SplitterColumnWidth, m_wndSplitter->idealColumnWidth());
    });
    // The right column and the lower row keep room for the insert tools and the data field pane,
    // so that a window that is not maximised shows every control of them; and no window gets
    // smaller than the first-time message pane beside and above them.
    const QSize tools = m_pEditToolsView->formSize();
    const QSize fields = m_pDatabaseView->formSize();
    const int bar = SplitBar::kBarWidth;
    // The two right-hand panes share one column, so the wider form decides its width. In the lower
    // row only the height of the data field pane is taken into account.
    const int rightNeed = std::max(tools.width(), fields.width());
    const int lowerNeed = fields.height();
    m_wndSplitter->setSecondaryNeeds(rightNeed, lowerNeed);
    m_wndSplitter->setMinimumSize(profile::SplitterColumnWidth.defaultValue + bar + rightNeed,
                                  profile::SplitterRowHeight.defaultValue + bar + lowerNeed);
    setWidget(m_wndSplitter);
    // Gives commands a target before any pane has had the focus.
    m_activeView = m_pMessageView;
    return true;
}

void CChildFrame::InitialUpdateFrame() {
    for (CFormView* view : std::initializer_list<CFormView*>{m_pMessageView, m_pDestinationsView,
                                                             m_pEditToolsView, m_pDatabaseView})
        if (view)
            view->OnInitialUpdate();
    // Comes after the first update of the views, so that the message view has been through it when
    // its preferred height is read.
    fitMessagePane();
}

// Only ever enlarges the upper row. With a row of 140 pixels, a preferred height of 180 moves the
// bar, while 120 leaves it where the user had it. Without panes nothing happens.
void CChildFrame::fitMessagePane() {
    if (!m_pMessageView || !m_wndSplitter)
        return;
    const int wanted = m_pMessageView->preferredHeight();
    if (wanted > m_wndSplitter->idealRowHeight())
        m_wndSplitter->SetRowInfo(0, wanted, kMinimumPane);
}

CFormView* CChildFrame::GetActiveView() const {
    return m_activeView;
}

void CChildFrame::SetActiveView(CFormView* view) {
    m_activeView = view;
}

void CChildFrame::onFocusChanged(QWidget* now) {
    // The pane that holds the focus becomes the active view; focus elsewhere leaves it as it is.
    if (!now || !isAncestorOf(now))
        return;
    // Climbs from the focused control through its parents to the nearest pane, for example from a
    // line edit to the form that holds it. The climb ends at the frame itself, so a control in no
    // pane changes nothing.
    for (QWidget* w = now; w && w != this; w = w->parentWidget())
        if (auto* view = qobject_cast<CFormView*>(w)) {
            m_activeView = view;
            return;
        }
}

// Returns the focused widget if it is one of the three text controls that onEdit can handle,
// otherwise null. With no focus at all the casts get null and yield null, so that case needs no
// test of its own.
QWidget* CChildFrame::GetFocusedEdit() const {
    if (!GetActiveView())
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    const bool isEdit = qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
                        qobject_cast<QTextEdit*>(focus);
    return isEdit ? focus : nullptr;
}

// The first receiver that handles the id ends the search. A pane can therefore take over a command
// for which the frame has a handler too, and the frame's own handlers come last.
BOOL CChildFrame::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (CFormView* view = GetActiveView(); view && view->OnCmdMsg(id, pCmdUI))
        return TRUE;
    if (m_pDocument && m_pDocument->OnCmdMsg(id, pCmdUI))
        return TRUE;
    return CCmdTarget::OnCmdMsg(id, pCmdUI);
}

// Fills the command table of the frame. Handlers for a pane use its pointer directly, so
// OnCreateClient must have run before any of these commands arrives. A command whose enabling
// depends on the focus has an update handler beside it.
void CChildFrame::registerCommands() {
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
    OnCommand(ID_SELECT_FONT, [this] { m_pMessageView->onSelectFont(); });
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
    OnCommand(ID_IMPORT_CSV, [this] { onImportCsv(*this); });
    OnCommand(ID_EXPORT_CSV, [this] { onExportCsv(*this); });
}

namespace {

// Runs action on the edit as the control it is (one line, plain text, rich text); returns what
// action returns, or a default value (false) when edit is none of them.
template <class Action, class Result = std::invoke_result_t<Action, QLineEdit*>>
Result onEdit(QWidget* edit, Action action) {
    // The result type is taken from the call with a QLineEdit, and the other two calls must return
    // something that converts to it. A null edit fails all three casts and reaches the end.
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        return action(line);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        return action(plain);
    if (auto* rich = qobject_cast<QTextEdit*>(edit))
        return action(rich);
    // Also compiles for actions without a result, since a function returning void may return a
    // void expression.
    return Result();
}

// QLineEdit has no text cursor and needs its own version. Overload resolution prefers this plain
// function to the template for a QLineEdit pointer; the helpers below are paired in the same way.
bool hasSelection(QLineEdit* edit) {
    return edit->hasSelectedText();
}
template <class TextEdit> bool hasSelection(TextEdit* edit) {
    return edit->textCursor().hasSelection();
}

bool hasText(QLineEdit* edit) {
    return !edit->text().isEmpty();
}
template <class TextEdit> bool hasText(TextEdit* edit) {
    return !edit->document()->isEmpty();
}

void selectAll(QLineEdit* edit) {
    edit->selectAll();
}
template <class TextEdit> void selectAll(TextEdit* edit) {
    edit->selectAll();
    edit->ensureCursorVisible();
}

} // namespace

void CChildFrame::OnEditUndo() {
    // With no text control in focus the action is not run, so the command does nothing. The other
    // edit commands rely on the same behaviour.
    onEdit(GetFocusedEdit(), [](auto* edit) { edit->undo(); });
}

void CChildFrame::OnEditCut() {
    onEdit(GetFocusedEdit(), [](auto* edit) { edit->cut(); });
}

void CChildFrame::OnEditCopy() {
    onEdit(GetFocusedEdit(), [](auto* edit) { edit->copy(); });
}

void CChildFrame::OnEditPaste() {
    onEdit(GetFocusedEdit(), [](auto* edit) { edit->paste(); });
}

void CChildFrame::OnEditSelectAll() {
    onEdit(GetFocusedEdit(), [](auto* edit) { selectAll(edit); });
}

void CChildFrame::OnUpdateEditCutCopy(CCmdUI& ui) const {
    // The default value of onEdit is false here, so without a focused text control the command is
    // disabled.
    ui.Enable(onEdit(GetFocusedEdit(), [](auto* edit) { return hasSelection(edit); }));
}

void CChildFrame::OnUpdateEditPaste(CCmdUI& ui) const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The clipboard may have no data object, hence the check before hasText. An image without text
    // leaves the command disabled.
    ui.Enable(GetFocusedEdit() && data && data->hasText());
}

void CChildFrame::OnUpdateEditSelectAll(CCmdUI& ui) const {
    ui.Enable(onEdit(GetFocusedEdit(), [](auto* edit) { return hasText(edit); }));
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    // The check is optional: with no function set the window may close. A refusal must be recorded
    // in the event, or Qt would go on with the close.
    if (m_canClose && !m_canClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    // The base class can still refuse, for instance when the inner widget does not close, so the
    // signal waits for its decision. The deletion asked for in the constructor is deferred by Qt,
    // so receivers still get a live frame.
    if (event->isAccepted())
        emit closed(this);
}

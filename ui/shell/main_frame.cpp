#include "ui/shell/main_frame.h"

#include "core/platform/messages.h"
#include "core/platform/profile_table.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "ui/res/icons.h"
#include "ui/res/menus.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/lock_keys.h"
#include "ui/shell/mdi_placement.h"
#include "ui/shell/status_bar.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QUrl>

namespace {

constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                ID_INDICATOR_SCRL};

// How often the tool bar and the key indicators follow the update rules while the program idles.
constexpr int kIdleUpdateMs = 200;

// The most entries the window list of the Window menu shows.
constexpr int kMaxWindowList = 9;

QString text(const std::string& s) {
    return qtFromCore(s);
}

} // namespace

CMainFrame::CMainFrame() {
    setObjectName(QStringLiteral("MainFrame"));
    m_target = std::make_unique<MessageTarget>(
        [this](UINT msg, WPARAM wParam, LPARAM lParam) { return WindowProc(msg, wParam, lParam); });
}

CMainFrame::~CMainFrame() {
    // Nobody may reach a half-destroyed frame: no more status texts, no more tool-tip switches.
    m_target.reset();
    setToolTipSink({});
    // The mailing windows go first, while this is still a whole frame that no signal of theirs
    // can reach half-destroyed.
    m_idleTimer.stop();
    QObject::disconnect(m_childTitleChanged);
    QObject::disconnect(m_childStateChanged);
    if (m_mdiArea) {
        m_mdiArea->disconnect(this);
        delete m_mdiArea;
        m_mdiArea = nullptr;
    }
}

HWND CMainFrame::GetSafeHwnd() const {
    return m_target ? m_target->hwnd() : 0;
}

BOOL CMainFrame::LoadFrame(UINT resourceId) {
    if (resourceId != IDR_MAINFRAME)
        return FALSE;
    setWindowIcon(appIcon());
    return OnCreate() == 0;
}

int CMainFrame::OnCreate() {
    // The area that holds the mailing windows, and the menus.
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdiArea);
    // A window larger than the area (the main window made small, many windows tiled) can still
    // be reached.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { onActiveChildChanged(); });
    UpdateFrameTitle();
    buildMenus();

    // The tool bar, at the top.
    if (!buildToolBar())
        return -1;

    // The status bar with its four panes.
    m_wndStatusBar = new CStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("StatusBar"));
    if (!m_wndStatusBar->SetIndicators(kIndicators))
        return -1;
    setStatusBar(m_wndStatusBar);
    showIdleMessage();
    m_wndStatusBar->updateIndicators(readLockKeys());

    // Tool tips and fly-by texts are on every action; the tool bar docks on any side.
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setFloatable(true);
    m_wndToolBar->setMovable(true);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    // The frame's own commands.
    OnCommand(ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setHidden(!m_wndToolBar->isHidden()); });
    OnUpdateCommandUI(ID_VIEW_TOOLBAR,
                      [this](CCmdUI& ui) { ui.SetCheck(m_wndToolBar->isHidden() ? 0 : 1); });
    OnCommand(ID_VIEW_STATUS_BAR,
              [this] { m_wndStatusBar->setHidden(!m_wndStatusBar->isHidden()); });
    OnUpdateCommandUI(ID_VIEW_STATUS_BAR,
                      [this](CCmdUI& ui) { ui.SetCheck(m_wndStatusBar->isHidden() ? 0 : 1); });
    auto needsWindow = [this](CCmdUI& ui) { ui.Enable(MDIGetActive() != nullptr); };
    OnCommand(ID_WINDOW_CASCADE, [this] { cascadeWindows(*m_mdiArea); });
    OnUpdateCommandUI(ID_WINDOW_CASCADE, needsWindow);
    OnCommand(ID_WINDOW_TILE_HORZ, [this] { tileWindowsHorizontally(*m_mdiArea); });
    OnUpdateCommandUI(ID_WINDOW_TILE_HORZ, needsWindow);
    OnCommand(ID_WINDOW_ARRANGE, [this] { arrangeIcons(*m_mdiArea); });
    OnUpdateCommandUI(ID_WINDOW_ARRANGE, needsWindow);
    // There is no help to show: Help Topics and context help stay disabled whoever asks.
    OnUpdateCommandUI(ID_HELP_FINDER, [](CCmdUI& ui) { ui.Enable(FALSE); });
    OnUpdateCommandUI(ID_CONTEXT_HELP, [](CCmdUI& ui) { ui.Enable(FALSE); });

    // The tool-tip flag from the profile, written back as 0 or 1.
    m_bToolTipsActive = GetProfileInt(profile::IsToolTipsActive) != 0 ? 1 : 0;

    // The tool-tip control, switched by SetToolTipsActive from any thread from now on.
    if (!m_toolTip.Create(this))
        return -1;
    m_toolTip.Activate(m_bToolTipsActive);
    keepProfileInt(profile::IsToolTipsActive, m_bToolTipsActive);
    // A switch queued from the send worker may arrive after the frame is gone.
    setToolTipSink([frame = QPointer<CMainFrame>(this)](bool active) {
        if (frame)
            frame->onToolTipSetting(active);
    });

    showMenu(kMainMenu);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { OnIdle(); });
    m_idleTimer.start(kIdleUpdateMs);
    UpdateCommandUI();
    return 0;
}

void CMainFrame::onToolTipSetting(bool active) {
    m_toolTip.Activate(active ? TRUE : FALSE);
    m_bToolTipsActive = active ? 1 : 0;
}

QAction* CMainFrame::makeAction(UINT id, const QString& menuText) {
    if (auto it = m_actions.find(id); it != m_actions.end())
        return it->second;
    auto* action = new QAction(menuText, this);
    action->setData(id);
    const char* prompt = menuPromptOverride(id);
    action->setStatusTip(prompt ? QString::fromUtf8(prompt) : text(promptPart(id, 0)));
    const QString tip = text(promptPart(id, 1));
    if (!tip.isEmpty())
        action->setToolTip(tip);
    QList<QKeySequence> keys;
    for (const auto& accel : accelerators128())
        if (accel.id == id)
            keys.append(QKeySequence(accel.key));
    if (!keys.isEmpty()) {
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // Every action lives on the frame as well, so that its keys work whichever menu is shown.
    addAction(action);
    connect(action, &QAction::triggered, this, [this, id] { executeCommand(id); });
    m_actions[id] = action;
    return action;
}

void CMainFrame::buildMenus() {
    for (UINT menuId : {kMainMenu, kMailingMenu}) {
        for (const PopupDef& popupDef : menuTable(menuId)) {
            auto* popup = new QMenu(QString::fromUtf8(popupDef.title), this);
            for (const MenuItemDef& item : popupDef.items) {
                if (item.id == 0)
                    popup->addSeparator();
                else
                    popup->addAction(makeAction(item.id, QString::fromUtf8(item.text)));
            }
            connect(popup, &QMenu::aboutToShow, this, [this, popup] { updateMenu(popup); });
            m_menus[menuId].push_back(popup);
        }
    }
    // The further entries of the recent file list, placed below the first one when needed.
    const int mruSize = profile::RecentFileCount;
    for (int i = 1; i < mruSize; ++i)
        makeAction(ID_FILE_MRU_FILE1 + i, QString());
}

BOOL CMainFrame::buildToolBar() {
    m_wndToolBar = new QToolBar(text(LoadString(IDR_MAINFRAME)), this);
    m_wndToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_wndToolBar->setIconSize(QSize(kToolBarImageWidth, kToolBarImageHeight));
    for (UINT id : toolBar128()) {
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        // A button whose command no menu carries (context help) is named by its tool tip.
        QAction* action = makeAction(id, text(promptPart(id, 1)));
        action->setIcon(toolBarIcon(id, palette()));
        action->setIconVisibleInMenu(false);
        m_wndToolBar->addAction(action);
    }
    return m_wndToolBar->actions().isEmpty() ? FALSE : TRUE;
}

void CMainFrame::showMenu(UINT menuId) {
    if (m_currentMenu == menuId)
        return;
    m_currentMenu = menuId;
    QMenuBar* bar = menuBar();
    bar->clear();
    for (QMenu* popup : m_menus[menuId])
        bar->addMenu(popup);
}

QMdiSubWindow* CMainFrame::MDIGetActive() const {
    // The current window stays current while another program has the focus, so the menu does not
    // change just because the user looks elsewhere.
    return m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr;
}

void CMainFrame::onActiveChildChanged() {
    QObject::disconnect(m_childTitleChanged);
    QObject::disconnect(m_childStateChanged);
    if (QMdiSubWindow* child = MDIGetActive()) {
        if (!child->property("brevolinNormalSizeKept").toBool()) {
            child->setProperty("brevolinNormalSizeKept", true);
            keepNormalSizeUsable(*child);
        }
        m_childTitleChanged =
            connect(child, &QWidget::windowTitleChanged, this, [this] { UpdateFrameTitle(); });
        m_childStateChanged = connect(child, &QMdiSubWindow::windowStateChanged, this,
                                      [this] { UpdateFrameTitle(); });
    }
    UpdateFrameTitle();
    const bool wasActive = isMailingActive();
    showMenu(MDIGetActive() ? kMailingMenu : kMainMenu);
    if (isMailingActive() != wasActive)
        emit mailingActiveChanged(isMailingActive());
    UpdateCommandUI();
}

void CMainFrame::UpdateFrameTitle() {
    // "Brevolin", and while a mailing window is active "Brevolin - Message1".
    const QString app = text(LoadString(IDR_MAINFRAME));
    QMdiSubWindow* child = MDIGetActive();
    if (child && child->isMaximized()) {
        // A maximised window is named by the MDI area itself, as "Brevolin - [Message1]"; it
        // builds that from the title it finds, so the frame gives it the bare program name.
        if (!windowTitle().startsWith(app + QStringLiteral(" - [")))
            setWindowTitle(app);
        return;
    }
    QString document = child ? child->windowTitle() : QString();
    document.remove(QStringLiteral("[*]"));
    setWindowTitle(document.isEmpty() ? app : app + QStringLiteral(" - ") + document);
}

BOOL CMainFrame::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    // Help Topics and context help answer to the frame alone, so that no window enables them.
    if (id == ID_HELP_FINDER || id == ID_CONTEXT_HELP)
        return CCmdTarget::OnCmdMsg(id, pCmdUI);
    if (QMdiSubWindow* child = MDIGetActive()) {
        if (auto* target = dynamic_cast<CCmdTarget*>(child); target && target->OnCmdMsg(id, pCmdUI))
            return TRUE;
        if (auto* target = dynamic_cast<CCmdTarget*>(child->widget());
            target && target->OnCmdMsg(id, pCmdUI))
            return TRUE;
    }
    if (CCmdTarget::OnCmdMsg(id, pCmdUI))
        return TRUE;
    if (CBrevolinApp* app = AfxGetApp())
        return app->OnCmdMsg(id, pCmdUI);
    return FALSE;
}

CMainFrame::CommandState CMainFrame::queryCommand(UINT id) {
    CCmdUI ui(id);
    CommandState state;
    if (!OnCmdMsg(id, &ui))
        return state; // nobody handles it: disabled
    state.enabled = ui.enabled();
    state.check = ui.check();
    state.text = ui.text();
    return state;
}

bool CMainFrame::executeCommand(UINT id) {
    // A command runs only in the state the user saw: disabled commands never run, whether they
    // come from a key, a menu or the tool bar.
    if (!queryCommand(id).enabled)
        return false;
    const bool done = OnCmdMsg(id, nullptr) != 0;
    // The command may have closed the program's last window and so destroyed this frame; only
    // update what still exists.
    if (AfxGetMainWnd() == this)
        UpdateCommandUI();
    return done;
}

void CMainFrame::updateAction(UINT id, QAction* action) {
    const CommandState state = queryCommand(id);
    action->setEnabled(state.enabled);
    if (state.check) {
        action->setCheckable(true);
        action->setChecked(*state.check != 0);
    }
    if (state.text && action->text() != *state.text)
        action->setText(*state.text);
}

void CMainFrame::UpdateCommandUI() {
    for (auto& [id, action] : m_actions)
        updateAction(id, action);
}

void CMainFrame::updateMenu(QMenu* menu) {
    updateRecentFileMenu(menu);
    updateWindowList(menu);
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) {
            const UINT id = action->data().toUInt();
            if (m_actions.count(id) && m_actions[id] == action)
                updateAction(id, action);
        }
}

void CMainFrame::updateRecentFileMenu(QMenu* menu) {
    QAction* first = commandAction(ID_FILE_MRU_FILE1);
    if (!first || !menu->actions().contains(first))
        return;
    // The first entry always stands in the menu ("Recent File" while the list is empty); the
    // others follow it as far as the list reaches.
    const int count = AfxGetApp() ? AfxGetApp()->recentFileList().count() : 0;
    for (int i = 1; i < profile::RecentFileCount; ++i)
        if (QAction* a = commandAction(ID_FILE_MRU_FILE1 + i))
            menu->removeAction(a);
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(first);
    QAction* before = at + 1 < items.size() ? items[at + 1] : nullptr;
    for (int i = 1; i < count; ++i)
        if (QAction* a = commandAction(ID_FILE_MRU_FILE1 + i))
            menu->insertAction(before, a);
}

void CMainFrame::updateWindowList(QMenu* menu) {
    if (!commandAction(ID_WINDOW_CASCADE) ||
        !menu->actions().contains(commandAction(ID_WINDOW_CASCADE)))
        return;
    for (QAction* a : m_windowListActions) {
        menu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.push_back(menu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        if (++n > kMaxWindowList)
            break;
        QString title = w->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n).arg(title));
        a->setData(AFX_IDM_FIRST_MDICHILD + n - 1);
        a->setCheckable(true);
        a->setChecked(w == MDIGetActive());
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                m_mdiArea->setActiveSubWindow(target);
        });
        m_windowListActions.push_back(a);
    }
}

QAction* CMainFrame::commandAction(UINT id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::popup(UINT menuId, int index) const {
    const auto it = m_menus.find(menuId);
    if (it == m_menus.end() || index < 0 || index >= static_cast<int>(it->second.size()))
        return nullptr;
    return it->second[static_cast<std::size_t>(index)];
}

void CMainFrame::setMessageText(const QString& message) {
    if (m_wndStatusBar)
        m_wndStatusBar->SetPaneText(0, message, TRUE);
}

void CMainFrame::showIdleMessage() {
    if (m_wndStatusBar)
        m_wndStatusBar->SetPaneText(0, text(LoadString(AFX_IDS_IDLEMESSAGE)), FALSE);
}

void CMainFrame::OnIdle() {
    UpdateCommandUI();
    if (m_wndStatusBar)
        m_wndStatusBar->updateIndicators(readLockKeys());
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SEND_STATUS)
        return onSendStatus(wParam, lParam);
    return 0;
}

LRESULT CMainFrame::onSendStatus(WPARAM, LPARAM lParam) {
    const char* status = reinterpret_cast<const char*>(lParam);
    setMessageText(status ? qtFromCore(status) : QString());
    return 0;
}

void CMainFrame::changeEvent(QEvent* event) {
    // The glyphs follow the desktop's palette, also when it changes while the program runs.
    if (event->type() == QEvent::PaletteChange && m_wndToolBar)
        for (QAction* action : m_wndToolBar->actions())
            if (!action->isSeparator())
                action->setIcon(toolBarIcon(action->data().toUInt(), palette()));
    QMainWindow::changeEvent(event);
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Menu and tool-bar prompts go to the message pane; when the pointer leaves them the
        // idle text comes back.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (!m_wndStatusBar)
            return true;
        if (!tip.isEmpty()) {
            m_wndStatusBar->SetPaneText(0, tip, FALSE);
            m_shownTip = tip;
        } else if (m_wndStatusBar->GetPaneText(0) == m_shownTip) {
            showIdleMessage();
        }
        // Else a text came in over the prompt (a send's progress): it stays. A box that opens
        // under the pointer ends the prompt this way while the send asks its question.
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    CBrevolinApp* app = AfxGetApp();
    if (app && !app->SaveAllModified()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
    event->ignore();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    activateWindow();
    if (CBrevolinApp* app = AfxGetApp())
        for (const QString& file : files)
            app->OpenDocumentFile(file);
}

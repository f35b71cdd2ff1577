#pragma once
// The main frame: the program's top-level window. It holds the mailing windows (an MDI area),
// the menus, the tool bar, the status bar and the one tool-tip control, and routes every command
// to the active mailing window, itself or the application object.
#include "core/platform/win_types.h"
#include "core/platform/window_message.h"
#include "ui/shell/cmd_target.h"
#include "ui/shell/tooltip_ctrl.h"

#include <QMainWindow>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class CStatusBar;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the frame from resource 128: title, icon, both menus, accelerators, tool bar and
    // status bar. FALSE when the frame or one of its bars cannot be made.
    BOOL LoadFrame(UINT resourceId);

    // The handle that the send worker and the field preview send WM_SEND_STATUS to.
    HWND GetSafeHwnd() const;

    // The mailing windows. A mailing window is a QMdiSubWindow added to mdiClient(); while one is
    // active the frame shows menu 129, else menu 128. A mailing window that is also a CCmdTarget
    // (or whose widget is one) is asked first for every command.
    QMdiArea* mdiClient() const { return m_mdiArea; }
    QMdiSubWindow* MDIGetActive() const;
    bool isMailingActive() const { return m_currentMenu == kMailingMenu; }
    // 128 or 129: the menu the menu bar shows.
    UINT currentMenuId() const { return m_currentMenu; }

    // Routing: the active mailing window, then the frame's own table, then the application.
    // Help Topics and context help are the frame's alone and always disabled.
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;
    // The state of a command as the menus and the tool bar show it: enabled only when some
    // target handles it and its update rule (if any) agrees.
    struct CommandState {
        bool enabled = false;
        std::optional<int> check;
        std::optional<QString> text;
    };
    CommandState queryCommand(UINT id);
    // Runs a command if it is enabled; false when it is disabled or nobody handles it.
    bool executeCommand(UINT id);
    // Brings the menus and the tool bar up to date with the update rules (also done when a menu
    // opens and on an idle timer); later code calls it after a change the user should see at once.
    void UpdateCommandUI();
    // The action of a command (shared by the menus, the tool bar and the accelerators).
    QAction* commandAction(UINT id) const;
    QMenu* popup(UINT menuId, int index) const;

    // The message pane. setMessageText shows a text there at once; showIdleMessage restores
    // "For Help, press F1".
    void setMessageText(const QString& text);
    void showIdleMessage();
    CStatusBar* frameStatusBar() const { return m_wndStatusBar; }
    QToolBar* toolBar() const { return m_wndToolBar; }

    CToolTipCtrl& toolTipControl() { return m_toolTip; }

    // Lets files dropped on the window be opened as mailings.
    void DragAcceptFiles(bool accept = true) { setAcceptDrops(accept); }

    // Whether tool tips are shown; views read it when they register their tools.
    int m_bToolTipsActive = 0;
    // The one tool-tip control of the program.
    CToolTipCtrl m_toolTip;
    CStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;

signals:
    // A mailing window became active (true), or none is any more (false).
    void mailingActiveChanged(bool active);

protected:
    // Creates the bars and the tool-tip control; 0, or -1 on failure.
    int OnCreate();

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The bars offer no menu of their own.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    static constexpr UINT kMainMenu = 128;
    static constexpr UINT kMailingMenu = 129;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT onSendStatus(WPARAM wParam, LPARAM lParam);
    void onToolTipSetting(bool active);

    QAction* makeAction(UINT id, const QString& text);
    void buildMenus();
    BOOL buildToolBar();
    void showMenu(UINT menuId);
    void onActiveChildChanged();
    void UpdateFrameTitle();
    void updateAction(UINT id, QAction* action);
    void updateMenu(QMenu* menu);
    void updateRecentFileMenu(QMenu* menu);
    void updateWindowList(QMenu* menu);
    void OnIdle();

    std::unique_ptr<MessageTarget> m_target;
    QMdiArea* m_mdiArea = nullptr;
    std::map<UINT, QAction*> m_actions;
    std::map<UINT, std::vector<QMenu*>> m_menus;
    std::vector<QAction*> m_windowListActions;
    UINT m_currentMenu = 0;
    QTimer m_idleTimer;
    // The menu or tool-bar prompt the message pane was given last.
    QString m_shownTip;
    // The active mailing window's title and state, which the frame title follows.
    QMetaObject::Connection m_childTitleChanged;
    QMetaObject::Connection m_childStateChanged;
};

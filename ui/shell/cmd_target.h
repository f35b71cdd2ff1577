#pragma once
// Command routing. Every menu item and tool-bar button carries a command number. A command target
// holds a table of number -> handler and number -> update rule; the main frame asks the active
// mailing window first, then itself, then the application object (CMainFrame::OnCmdMsg). A
// command that no target handles is disabled. Update rules are asked whenever a menu opens and
// regularly while the program is idle, and once more right before a command runs: a command whose
// rule disables it is never run.
#include "core/platform/win_types.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

// What an update rule may say about one command.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}

    const UINT m_nID;

    void Enable(BOOL on = TRUE) { m_enabled = on != 0; }
    // 0 unchecked, 1 checked.
    void SetCheck(int check = 1) { m_check = check; }
    void SetText(const QString& text) { m_text = text; }

    bool enabled() const { return m_enabled; }
    const std::optional<int>& check() const { return m_check; }
    const std::optional<QString>& text() const { return m_text; }

private:
    bool m_enabled = true;
    std::optional<int> m_check;
    std::optional<QString> m_text;
};

class CCmdTarget {
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CCmdUI&)>;

    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Handles a command. Without an update rule the command is enabled wherever this target is
    // asked.
    void OnCommand(UINT id, Handler handler);
    // Decides the state of a command, whether this target or a later one handles it.
    void OnUpdateCommandUI(UINT id, UpdateRule rule);
    // Removes this target's handler and rule for a command.
    void removeCommand(UINT id);

    // With pCmdUI: asks for the command's state; with nullptr: runs the command. TRUE when this
    // target (or one it routes to) took care of it. Targets that route further (a mailing window
    // to its views and its document) override this and call the base for their own table.
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI);

private:
    struct Entry {
        Handler handler;
        UpdateRule update;
    };
    std::map<UINT, Entry> m_commands;
};

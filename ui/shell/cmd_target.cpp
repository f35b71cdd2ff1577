/*
 * Each command number has a single table entry that holds both its handler and its update rule, so
 * the two can be registered in either order and registering one again leaves the other as it was.
 */
#include "ui/shell/cmd_target.h"

void CCmdTarget::OnCommand(UINT id, Handler handler) {
    m_commands[id].handler = std::move(handler);
}

void CCmdTarget::OnUpdateCommandUI(UINT id, UpdateRule rule) {
    m_commands[id].update = std::move(rule);
}

void CCmdTarget::removeCommand(UINT id) {
    m_commands.erase(id);
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    const auto it = m_commands.find(id);
    if (it == m_commands.end())
        return FALSE;
    // Copies: a handler may well change this target's table (or delete it) while it runs.
    if (pCmdUI) {
        // A rule goes before the handler: a target with only a rule still answers here, which ends
        // the routing.
        if (UpdateRule rule = it->second.update) {
            rule(*pCmdUI);
            return TRUE;
        }
        if (it->second.handler) {
            pCmdUI->Enable(TRUE);
            return TRUE;
        }
        return FALSE;
    }
    if (Handler handler = it->second.handler) {
        handler();
        return TRUE;
    }
    return FALSE;
}

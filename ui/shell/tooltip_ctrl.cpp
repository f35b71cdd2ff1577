#include "ui/shell/tooltip_ctrl.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>
#include <QWidget>

CToolTipCtrl::~CToolTipCtrl() {
    if (m_created && qApp)
        qApp->removeEventFilter(this);
}

BOOL CToolTipCtrl::Create(QWidget* parent) {
    if (!parent || !qApp)
        return FALSE;
    if (!m_created) {
        // Every widget asks for its tip with a ToolTip event; watching them at the application
        // lets one switch cover the tool bar, the views and the dialogs alike.
        qApp->installEventFilter(this);
        m_created = true;
    }
    return TRUE;
}

void CToolTipCtrl::Activate(BOOL active) {
    m_active = active != 0;
    if (!m_active)
        QToolTip::hideText();
}

void CToolTipCtrl::AddTool(QWidget* tool, const QString& text) {
    if (tool)
        tool->setToolTip(text);
}

bool CToolTipCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (!m_active && event->type() == QEvent::ToolTip) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

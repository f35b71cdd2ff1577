#include "ui/records/notify_edit.h"

#include <QFocusEvent>

CNotifyEdit::CNotifyEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("IDC_%1").arg(kControlId));
    setFrame(false);
    // The edit shows a record line, which holds no line break.
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void CNotifyEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (m_notify != 0)
        QMetaObject::invokeMethod(this, &CNotifyEdit::editLostFocus, Qt::QueuedConnection);
}

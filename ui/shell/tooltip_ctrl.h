#pragma once
// The application's one tool-tip control. Tools are widgets with a tip text; while the control
// is inactive no tool tip appears anywhere in the program, the tool bar's included.
#include "core/platform/win_types.h"

#include <QObject>
#include <QString>

class QWidget;

class CToolTipCtrl : public QObject {
    Q_OBJECT
public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() override;

    // Starts watching the program's tool-tip requests; parent is the window that owns the control.
    BOOL Create(QWidget* parent);
    // Shows (TRUE) or suppresses (FALSE) every tool tip; hides one that is showing.
    void Activate(BOOL active);
    bool isActive() const { return m_active; }

    // Registers a control with its tip text.
    void AddTool(QWidget* tool, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_created = false;
    bool m_active = true;
};

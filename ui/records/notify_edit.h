#pragma once
// The borderless one-line edit that the record list and the field list open over a row's text.
// When it loses the focus it tells its list (the list's "edit lost focus" message), unless the
// list has switched that off with setNotify(0) because it is about to close the edit itself.
#include <QLineEdit>

class CNotifyEdit : public QLineEdit {
    Q_OBJECT
public:
    // Edits are made with the control ID 100; the object name says so for tests and tools.
    static constexpr int kControlId = 100;

    explicit CNotifyEdit(QWidget* parent);

    int notify() const { return m_notify; }
    void setNotify(int notify) { m_notify = notify; }

signals:
    // Posted (queued), so the list handles it after the focus change has finished.
    void editLostFocus();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_notify = 1;
};

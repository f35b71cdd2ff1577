#pragma once
// The About box, dialog 100: the program's icon, its name and build, and OK.
#include "ui/res/dialog_template.h"

#include <QDialog>

class QLabel;
class QPushButton;

extern const DlgTemplate kAboutDlg;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    QLabel* iconLabel() const { return m_icon; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

private:
    QLabel* m_icon;
    QLabel* m_text;
    QPushButton* m_ok;
};

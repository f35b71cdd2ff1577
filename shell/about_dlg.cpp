/*
 * Lays out a fixed-size About box with an icon, a version line and an OK button that closes it.
 * Places are given in dialog units, which DialogUnits converts to pixels.
 */
#include "shell/about_dlg.h"

#include "res/dialog_units.h"
#include "res/icons.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About Brevolin"));
    setFont(DialogFont());
    // Must follow setFont, since the conversion is based on the dialog's current font.
    const DialogUnits du(font());
    setFixedSize(du.size(217, 55));

    // The icon keeps its own size, as a dialog's icon control does; only its place is given.
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("Icon"));
    m_icon->setPixmap(AppIcon().pixmap(32, 32));
    m_icon->setGeometry(du.x(11), du.y(17), 32, 32);

    m_text = new QLabel(QStringLiteral("Brevolin Build 19970428"), this);
    m_text->setObjectName(QStringLiteral("Version"));
    // Keeps Qt from interpreting the text as markup.
    m_text->setTextFormat(Qt::PlainText);
    du.place(m_text, 40, 10, 119, 8);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("IDOK"));
    du.place(m_ok, 178, 7, 32, 14);
    m_ok->setDefault(true);
    m_ok->setFocus();
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    SetDialogIcon(this);
}

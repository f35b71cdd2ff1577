/*
 * Builds the About box from a constant template, then looks up the finished controls and lets OK
 * close the box.
 */
#include "ui/shell/about_dlg.h"

#include "core/platform/message_box.h"
#include "core/platform/version.h"
#include "ui/res/dialog_builder.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The last field of the icon and the text is the name the constructor searches for, so both places
// must change together.
constexpr DlgItem kAboutItems[] = {
    {DlgKind::Icon, IDC_STATIC, "128", 11, 17, 20, 20, 0, "Icon"},
    {DlgKind::Static, IDC_STATIC, kAboutVersionText, 40, 10, 119, 8, DlgStyle::NoWrap, "Version"},
    {DlgKind::DefPushButton, IDOK, "OK", 178, 7, 32, 14},
};

} // namespace

const DlgTemplate kAboutDlg{100, "About Brevolin", 217, 55, kAboutItems};

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDlg"));
    buildDialog(this, kAboutDlg);
    // These lookups work only after buildDialog has created the controls.
    m_icon = findChild<QLabel*>(QStringLiteral("Icon"));
    m_text = findChild<QLabel*>(QStringLiteral("Version"));
    m_ok = dlgControl<QPushButton>(this, IDOK);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

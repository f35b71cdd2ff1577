/*
 * Takes a file path, typed or browsed, and provides the function that wraps a path in a file
 * token. The edit control holds the authoritative text: Browse writes into it, and OK reads it
 * back.
 */
#include "ui/message/insert_file_dlg.h"

#include "ui/message/browse_input_file.h"
#include "ui/res/dialog_builder.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr DlgItem kInsertFileItems[] = {
    {DlgKind::Static, IDC_STATIC, "File", 7, 7, 40, 8, DlgStyle::NoWrap},
    {DlgKind::Edit, IDC_INSERT_FILE_PATH, nullptr, 7, 18, 160, 14},
    {DlgKind::PushButton, IDC_INSERT_FILE_BROWSE, "Browse...", 7, 37, 50, 14},
    {DlgKind::DefPushButton, 1, "OK", 175, 7, 50, 14},
    {DlgKind::PushButton, 2, "Cancel", 175, 24, 50, 14},
};

} // namespace

const DlgTemplate kInsertFileDlg{IDD_INSERT_FILE, "Insert File", 232, 58, kInsertFileItems};

QString fileToken(const QString& path) {
    return QStringLiteral("<%FILE") + QStringLiteral(" ") + path + QStringLiteral(" ") +
           QStringLiteral("%>");
}

CInsertFileDlg::CInsertFileDlg(QWidget* parent) : QDialog(parent) {
    buildDialog(this, kInsertFileDlg);
    m_pathEdit = dlgControl<QLineEdit>(this, IDC_INSERT_FILE_PATH);
    connect(dlgControl<QPushButton>(this, IDC_INSERT_FILE_BROWSE), &QPushButton::clicked, this,
            [this] { onBrowse(); });
    connect(dlgControl<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(dlgControl<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
}

// An empty result means the user cancelled, and a path already typed is then kept.
void CInsertFileDlg::onBrowse() {
    const QString path = browseInputFile(this);
    if (path.isEmpty())
        return;
    m_filePath = path;
    m_pathEdit->setText(path);
}

// Replaces whatever Browse stored, so later edits by hand count. A typed path is taken as it is,
// without testing that the file exists.
void CInsertFileDlg::accept() {
    m_filePath = m_pathEdit->text();
    QDialog::accept();
}

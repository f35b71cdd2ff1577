#pragma once
// Insert File (dialog 165): the path of a file whose whole contents the merge inserts, typed or
// picked with Browse.
#include "ui/res/dialog_template.h"

#include <QDialog>
#include <QString>

class QLineEdit;

// Template 165 and its control ids.
inline constexpr int IDD_INSERT_FILE = 165;
inline constexpr int IDC_INSERT_FILE_PATH = 1074;
inline constexpr int IDC_INSERT_FILE_BROWSE = 1008;

class CInsertFileDlg : public QDialog {
    Q_OBJECT
public:
    explicit CInsertFileDlg(QWidget* parent = nullptr);

    // Valid after OK.
    QString m_filePath;

    void accept() override;

private:
    void onBrowse();

    QLineEdit* m_pathEdit = nullptr;
};

// The template CInsertFileDlg is built from.
extern const DlgTemplate kInsertFileDlg;

// The token for a file insert: "<%FILE " path " %>".
QString fileToken(const QString& path);

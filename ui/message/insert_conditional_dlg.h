#pragma once
// Conditional Insert (dialog 152): a comparison of a field with a constant, and what to insert
// when it holds: a text, another field's value or a file's contents. The radio buttons choose the
// kind and enable the one control that belongs to it.
#include "ui/res/dialog_template.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

// Template 152 and its control ids.
inline constexpr int IDD_CONDITIONAL_INSERT = 152;
inline constexpr int IDC_CONDITIONAL_FIELD = 1049;
inline constexpr int IDC_CONDITIONAL_OPERATOR = 1054;
inline constexpr int IDC_CONDITIONAL_CONSTANT = 1055;
inline constexpr int IDC_CONDITIONAL_FILE_PATH = 1056;
inline constexpr int IDC_CONDITIONAL_BROWSE = 1057;
inline constexpr int IDC_CONDITIONAL_RADIO_FIELD = 1060;
inline constexpr int IDC_CONDITIONAL_RADIO_FILE = 1061;
inline constexpr int IDC_CONDITIONAL_INSERTED_FIELD = 1062;
inline constexpr int IDC_CONDITIONAL_TEXT = 1063;
inline constexpr int IDC_CONDITIONAL_RADIO_TEXT = 1064;

class CConditionalInsertDlg : public QDialog {
    Q_OBJECT
public:
    enum InsertKind { Text = 1, Field = 2, File = 3 };

    explicit CConditionalInsertDlg(QWidget* parent = nullptr);

    // Valid after OK.
    int m_insertKind = Text;
    QString m_operator = QStringLiteral("=");
    QString m_constant;
    QString m_field;
    QString m_filePath;
    QString m_text;
    QString m_insertedField;

    // The token for the current members.
    QString token() const;

    void accept() override;

private:
    void onKind(int kind);
    void onBrowse();
    void updateControls();
};

// The template CConditionalInsertDlg is built from.
extern const DlgTemplate kConditionalInsertDlg;

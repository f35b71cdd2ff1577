#include "ui/message/insert_conditional_dlg.h"

#include "core/platform/qt_text.h"
#include "core/records/field_name_table.h"
#include "ui/message/browse_input_file.h"
#include "ui/res/dialog_builder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr DlgItem kConditionalItems[] = {
    {DlgKind::Static, IDC_STATIC, "Field", 7, 7, 90, 8, DlgStyle::NoWrap},
    {DlgKind::DropList, IDC_CONDITIONAL_FIELD, nullptr, 7, 17, 90, 80,
     DlgStyle::Sort | DlgStyle::VScroll},
    {DlgKind::Static, IDC_STATIC, "Condition", 103, 7, 42, 8, DlgStyle::NoWrap},
    {DlgKind::DropList, IDC_CONDITIONAL_OPERATOR, nullptr, 103, 17, 42, 80},
    {DlgKind::Static, IDC_STATIC, "Constant", 151, 7, 80, 8, DlgStyle::NoWrap},
    {DlgKind::Edit, IDC_CONDITIONAL_CONSTANT, nullptr, 151, 17, 80, 14},
    {DlgKind::GroupBox, IDC_STATIC, "Insert", 7, 38, 224, 78},
    {DlgKind::RadioButton, IDC_CONDITIONAL_RADIO_TEXT, "Text", 15, 54, 40, 10, DlgStyle::Group},
    {DlgKind::Edit, IDC_CONDITIONAL_TEXT, nullptr, 60, 52, 164, 14},
    {DlgKind::RadioButton, IDC_CONDITIONAL_RADIO_FIELD, "Field", 15, 74, 40, 10},
    {DlgKind::DropList, IDC_CONDITIONAL_INSERTED_FIELD, nullptr, 60, 72, 100, 80,
     DlgStyle::Sort | DlgStyle::VScroll | DlgStyle::Disabled},
    {DlgKind::RadioButton, IDC_CONDITIONAL_RADIO_FILE, "File", 15, 94, 40, 10},
    {DlgKind::Edit, IDC_CONDITIONAL_FILE_PATH, nullptr, 60, 92, 118, 14, DlgStyle::Disabled},
    {DlgKind::PushButton, IDC_CONDITIONAL_BROWSE, "Browse", 184, 92, 40, 14, DlgStyle::Disabled},
    {DlgKind::DefPushButton, 1, "OK", 238, 7, 50, 14},
    {DlgKind::PushButton, 2, "Cancel", 238, 24, 50, 14},
};

constexpr const char* kOperators[] = {"=", "!=", ">", "<", ">=", "<="};

void selectText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
}

} // namespace

const DlgTemplate kConditionalInsertDlg{IDD_CONDITIONAL_INSERT, "Conditional Insert ", 295, 123,
                                        kConditionalItems};

CConditionalInsertDlg::CConditionalInsertDlg(QWidget* parent) : QDialog(parent) {
    BuildDialog(this, kConditionalInsertDlg);
    auto* operators = DlgControl<QComboBox>(this, IDC_CONDITIONAL_OPERATOR);
    for (const char* op : kOperators)
        operators->addItem(QString::fromLatin1(op));

    auto* field = DlgControl<QComboBox>(this, IDC_CONDITIONAL_FIELD);
    auto* insertedField = DlgControl<QComboBox>(this, IDC_CONDITIONAL_INSERTED_FIELD);
    field->clear();
    insertedField->clear();
    DlgControl<QRadioButton>(this, IDC_CONDITIONAL_RADIO_TEXT)->setChecked(true);
    for (const std::string& name : g_fieldNames) {
        DlgAddString(field, QtFromCore(name));
        DlgAddString(insertedField, QtFromCore(name));
    }
    if (!g_fieldNames.empty())
        m_field = m_insertedField = QtFromCore(g_fieldNames.front());
    m_insertKind = Text;
    selectText(operators, m_operator);
    selectText(field, m_field);
    selectText(insertedField, m_insertedField);

    connect(DlgControl<QRadioButton>(this, IDC_CONDITIONAL_RADIO_TEXT), &QRadioButton::clicked,
            this, [this] { OnKind(Text); });
    connect(DlgControl<QRadioButton>(this, IDC_CONDITIONAL_RADIO_FIELD), &QRadioButton::clicked,
            this, [this] { OnKind(Field); });
    connect(DlgControl<QRadioButton>(this, IDC_CONDITIONAL_RADIO_FILE), &QRadioButton::clicked,
            this, [this] { OnKind(File); });
    connect(DlgControl<QPushButton>(this, IDC_CONDITIONAL_BROWSE), &QPushButton::clicked, this,
            [this] { OnBrowse(); });
    connect(DlgControl<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(DlgControl<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    UpdateControls();
}

void CConditionalInsertDlg::OnKind(int kind) {
    m_insertKind = kind;
    UpdateControls();
}

void CConditionalInsertDlg::UpdateControls() {
    DlgControl<QLineEdit>(this, IDC_CONDITIONAL_TEXT)->setEnabled(m_insertKind == Text);
    DlgControl<QComboBox>(this, IDC_CONDITIONAL_INSERTED_FIELD)->setEnabled(m_insertKind == Field);
    DlgControl<QLineEdit>(this, IDC_CONDITIONAL_FILE_PATH)->setEnabled(m_insertKind == File);
    DlgControl<QPushButton>(this, IDC_CONDITIONAL_BROWSE)->setEnabled(m_insertKind == File);
}

void CConditionalInsertDlg::OnBrowse() {
    const QString path = BrowseInputFile(this);
    if (path.isEmpty())
        return;
    m_filePath = path;
    DlgControl<QLineEdit>(this, IDC_CONDITIONAL_FILE_PATH)->setText(path);
}

void CConditionalInsertDlg::accept() {
    m_operator = DlgControl<QComboBox>(this, IDC_CONDITIONAL_OPERATOR)->currentText();
    m_constant = DlgControl<QLineEdit>(this, IDC_CONDITIONAL_CONSTANT)->text();
    m_field = DlgControl<QComboBox>(this, IDC_CONDITIONAL_FIELD)->currentText();
    m_filePath = DlgControl<QLineEdit>(this, IDC_CONDITIONAL_FILE_PATH)->text();
    m_text = DlgControl<QLineEdit>(this, IDC_CONDITIONAL_TEXT)->text();
    m_insertedField = DlgControl<QComboBox>(this, IDC_CONDITIONAL_INSERTED_FIELD)->currentText();
    QDialog::accept();
}

QString CConditionalInsertDlg::Token() const {
    QString kind;
    QString value;
    switch (m_insertKind) {
    case Field:
        kind = QStringLiteral("\" FIELD \"");
        value = m_insertedField;
        break;
    case File:
        kind = QStringLiteral("\" FILE \"");
        value = m_filePath;
        break;
    default:
        kind = QStringLiteral("\" TEXT \"");
        value = m_text;
        break;
    }
    return QStringLiteral("<%IF") + QStringLiteral(" ") + m_field + QStringLiteral(" ") +
           m_operator + QStringLiteral(" \"") + m_constant + kind + value + QStringLiteral("\" ") +
           QStringLiteral("%>");
}

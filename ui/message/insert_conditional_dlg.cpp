/*
 * Collects a comparison and the thing to insert when it holds, then writes both as one IF token.
 * The constructor fills the lists from the shared field name table, so the caller must refill that
 * table first. While the dialog is open, m_insertKind follows the radio buttons and decides which
 * controls are enabled. OK copies the controls into the members, and token() works from those
 * members alone, so it is meant to be called after acceptance.
 */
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

// The controls for an inserted field and a file start disabled, which matches the initial choice
// of Text. Ids 1 and 2 are the OK and Cancel buttons the constructor connects.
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

// These strings go into the token exactly as listed. "=" has to stay among them, because it is the
// default of m_operator and is looked up by its text.
constexpr const char* kOperators[] = {"=", "!=", ">", "<", ">=", "<="};

// When the text is absent findText gives -1, and setting that index clears the selection, so an
// empty list simply shows nothing.
void selectText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
}

} // namespace

const DlgTemplate kConditionalInsertDlg{IDD_CONDITIONAL_INSERT, "Conditional Insert ", 295, 123,
                                        kConditionalItems};

CConditionalInsertDlg::CConditionalInsertDlg(QWidget* parent) : QDialog(parent) {
    buildDialog(this, kConditionalInsertDlg);
    auto* operators = dlgControl<QComboBox>(this, IDC_CONDITIONAL_OPERATOR);
    for (const char* op : kOperators)
        operators->addItem(QString::fromLatin1(op));

    auto* field = dlgControl<QComboBox>(this, IDC_CONDITIONAL_FIELD);
    auto* insertedField = dlgControl<QComboBox>(this, IDC_CONDITIONAL_INSERTED_FIELD);
    field->clear();
    insertedField->clear();
    dlgControl<QRadioButton>(this, IDC_CONDITIONAL_RADIO_TEXT)->setChecked(true);
    for (const std::string& name : g_fieldNames) {
        dlgAddString(field, qtFromCore(name));
        dlgAddString(insertedField, qtFromCore(name));
    }
    // The front of the table is the first name in the mailing's order, not the first in the sorted
    // box. With the names Name and City the box lists City first, yet Name is selected, which is
    // why the selection goes by text and not by index 0.
    if (!g_fieldNames.empty())
        m_field = m_insertedField = qtFromCore(g_fieldNames.front());
    m_insertKind = Text;
    selectText(operators, m_operator);
    selectText(field, m_field);
    selectText(insertedField, m_insertedField);

    // clicked is emitted for user clicks and not for setChecked, so the initial Text choice never
    // reaches onKind. That is why m_insertKind is set by hand above and updateControls is called
    // at the end.
    connect(dlgControl<QRadioButton>(this, IDC_CONDITIONAL_RADIO_TEXT), &QRadioButton::clicked,
            this, [this] { onKind(Text); });
    connect(dlgControl<QRadioButton>(this, IDC_CONDITIONAL_RADIO_FIELD), &QRadioButton::clicked,
            this, [this] { onKind(Field); });
    connect(dlgControl<QRadioButton>(this, IDC_CONDITIONAL_RADIO_FILE), &QRadioButton::clicked,
            this, [this] { onKind(File); });
    connect(dlgControl<QPushButton>(this, IDC_CONDITIONAL_BROWSE), &QPushButton::clicked, this,
            [this] { onBrowse(); });
    connect(dlgControl<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(dlgControl<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    updateControls();
}

// The member has to change first, since updateControls derives everything from it.
void CConditionalInsertDlg::onKind(int kind) {
    m_insertKind = kind;
    updateControls();
}

// Enables just the controls of the chosen kind. The others are greyed but keep their contents, so
// switching from File to Text and back preserves the path.
void CConditionalInsertDlg::updateControls() {
    dlgControl<QLineEdit>(this, IDC_CONDITIONAL_TEXT)->setEnabled(m_insertKind == Text);
    dlgControl<QComboBox>(this, IDC_CONDITIONAL_INSERTED_FIELD)->setEnabled(m_insertKind == Field);
    dlgControl<QLineEdit>(this, IDC_CONDITIONAL_FILE_PATH)->setEnabled(m_insertKind == File);
    dlgControl<QPushButton>(this, IDC_CONDITIONAL_BROWSE)->setEnabled(m_insertKind == File);
}

// A cancelled browse keeps the earlier path. The edit must be updated along with the member,
// because accept() reads the path back from the edit.
void CConditionalInsertDlg::onBrowse() {
    const QString path = browseInputFile(this);
    if (path.isEmpty())
        return;
    m_filePath = path;
    dlgControl<QLineEdit>(this, IDC_CONDITIONAL_FILE_PATH)->setText(path);
}

// Reads every value, including those in disabled controls; token() later picks the one that
// belongs to the kind. m_insertKind is not read here, as onKind has kept it current.
void CConditionalInsertDlg::accept() {
    m_operator = dlgControl<QComboBox>(this, IDC_CONDITIONAL_OPERATOR)->currentText();
    m_constant = dlgControl<QLineEdit>(this, IDC_CONDITIONAL_CONSTANT)->text();
    m_field = dlgControl<QComboBox>(this, IDC_CONDITIONAL_FIELD)->currentText();
    m_filePath = dlgControl<QLineEdit>(this, IDC_CONDITIONAL_FILE_PATH)->text();
    m_text = dlgControl<QLineEdit>(this, IDC_CONDITIONAL_TEXT)->text();
    m_insertedField = dlgControl<QComboBox>(this, IDC_CONDITIONAL_INSERTED_FIELD)->currentText();
    QDialog::accept();
}

// Field Age, operator >=, constant 18 and the text Adult give <%IF Age >= "18" TEXT "Adult" %>.
// The constant and the inserted value are quoted, while the field name and operator are bare.
QString CConditionalInsertDlg::token() const {
    QString kind;
    QString value;
    // Each kind string also carries the quote that closes the constant and the one that opens the
    // value, so the final expression adds only the outermost two. Text is handled by the default
    // branch.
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

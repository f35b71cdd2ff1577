/*
 * Hosts the buttons that insert merge tokens into the message body. A click on a field or
 * conditional button copies the names from the database view's list into the shared field name
 * table, runs a modal dialog that reads that table, and passes the resulting token to the message
 * view. The file button skips the table, since its token names no field. The links to the database
 * and message views may be null, and each use checks for that.
 */
#include "ui/message/edit_tools_view.h"

#include "core/platform/string_table.h"
#include "core/records/field_name_table.h"
#include "ui/message/insert_conditional_dlg.h"
#include "ui/message/insert_field_dlg.h"
#include "ui/message/insert_file_dlg.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/field_list_box.h"
#include "ui/res/dialog_builder.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/modal_dialog.h"

#include <QPushButton>

namespace {

constexpr DlgItem kEditToolsItems[] = {
    {DlgKind::PushButton, IDC_INSERT_FIELD, "<%FIELD%>", 7, 6, 67, 14},
    {DlgKind::PushButton, IDC_INSERT_IF, "<%IF%>", 7, 26, 67, 14},
    {DlgKind::PushButton, IDC_INSERT_FILE, "<%FILE%>", 7, 46, 67, 14},
    {DlgKind::PushButton, IDC_INSERT_PRE, "<%PRE%>", 7, 66, 67, 14,
     DlgStyle::Hidden | DlgStyle::Disabled},
};

// Pairs a button's control id with the string table id of its tooltip.
struct ButtonTip {
    int id;
    UINT text;
};
constexpr ButtonTip kTips[] = {
    {IDC_INSERT_FIELD, 32798},
    {IDC_INSERT_IF, 32806},
    {IDC_INSERT_FILE, 32807},
    {IDC_INSERT_PRE, 32775},
};

} // namespace

const DlgTemplate kEditToolsForm{IDD_EDIT_TOOLS, nullptr, 81, 86, kEditToolsItems, DlgFrame::Form};

CEditToolsView::CEditToolsView(CBrevolinDoc* doc, QWidget* parent) : CFormView(doc, parent) {
    setObjectName(QStringLiteral("EditToolsView"));
    buildForm(kEditToolsForm);
    m_fieldButton = dlgControl<QPushButton>(this, IDC_INSERT_FIELD);
    m_ifButton = dlgControl<QPushButton>(this, IDC_INSERT_IF);
    m_fileButton = dlgControl<QPushButton>(this, IDC_INSERT_FILE);
    m_preButton = dlgControl<QPushButton>(this, IDC_INSERT_PRE);
    // The body keeps the focus (and its selection) while a button is clicked.
    for (QPushButton* button : {m_fieldButton, m_ifButton, m_fileButton, m_preButton})
        button->setFocusPolicy(Qt::TabFocus);
    connect(m_fieldButton, &QPushButton::clicked, this, [this] { onInsertField(); });
    connect(m_ifButton, &QPushButton::clicked, this, [this] { onConditionalInsert(); });
    connect(m_fileButton, &QPushButton::clicked, this, [this] { onInsertFile(); });
}

CEditToolsView::~CEditToolsView() = default;

// Registers the tooltips with the main frame's shared tooltip control. Without a main frame that
// step is skipped, but the buttons still get their enabled state.
void CEditToolsView::OnInitialUpdate() {
    if (CMainFrame* main = AfxGetMainWnd()) {
        main->toolTipControl().Activate(main->m_bToolTipsActive);
        for (const ButtonTip& tip : kTips)
            main->toolTipControl().AddTool(dlgItemWidget(this, tip.id),
                                           QString::fromStdString(LoadString(tip.text)));
    }
    UpdateDialogControls();
}

// No selection counts as allowed, because the dialog offers a choice of its own. The negative
// index is tested first, so GetFieldName is never asked for it: -1 gives true at once, while 2
// gives true only if entry 2 has a name. Without a database view the answer is false.
bool CEditToolsView::canInsertField() const {
    if (!m_pDatabaseView)
        return false;
    CFieldListBox& list = m_pDatabaseView->fieldList();
    const int selected = list.GetCurSel();
    return selected < 0 || !list.GetFieldName(selected).empty();
}

// The state is worked out at the moment of the call, so it has to be called again after the field
// list's selection or names change. The file button does not depend on fields and is left alone.
void CEditToolsView::UpdateDialogControls() {
    const bool enabled = canInsertField();
    m_fieldButton->setEnabled(enabled);
    m_ifButton->setEnabled(enabled);
}

namespace {

// Hands over the names in list order; that order matters, since the dialogs preselect the table's
// first entry. A null view yields an empty list rather than leaving the previous names in place.
void refillFieldNameTable(CDatabaseView* database) {
    std::vector<std::string> names;
    if (database) {
        CFieldListBox& list = database->fieldList();
        for (int i = 0; i < list.GetCount(); ++i)
            names.push_back(list.GetFieldName(i));
    }
    fillFieldNameTable(names);
}

} // namespace

// Repeats the enabling rule because this is a public method and can be called without going
// through the button.
void CEditToolsView::onInsertField() {
    if (!canInsertField())
        return;
    if (m_pDatabaseView)
        m_pDatabaseView->UpdateData(true);
    // Must precede the dialog's construction: its constructor fills the list from the table and
    // does not look at it again.
    refillFieldNameTable(m_pDatabaseView);
    CInsertFieldDlg dlg(window());
    if (runModalDialog(dlg) == QDialog::Accepted && m_pMessageView)
        m_pMessageView->InsertText(fieldToken(dlg.m_fieldName));
}

void CEditToolsView::onConditionalInsert() {
    if (!canInsertField())
        return;
    // The conditional dialog fills both of its field lists from this table while it is
    // constructed, so the refill comes first.
    refillFieldNameTable(m_pDatabaseView);
    CConditionalInsertDlg dlg(window());
    // The token is built from members that accept() has just set, hence only after OK. Without a
    // message view the result is dropped.
    if (runModalDialog(dlg) == QDialog::Accepted && m_pMessageView)
        m_pMessageView->InsertText(dlg.token());
}

// Has no canInsertField check, so a file can be inserted even when there is no database view.
void CEditToolsView::onInsertFile() {
    CInsertFileDlg dlg(window());
    if (runModalDialog(dlg) == QDialog::Accepted && m_pMessageView)
        m_pMessageView->InsertText(fileToken(dlg.m_filePath));
}

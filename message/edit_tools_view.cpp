/*
 * Sets up the edit tools form of a mailing under a fixed object name, and allows inserting a field
 * whatever state the mailing is in.
 */
#include "message/edit_tools_view.h"

#include <QPushButton>

CEditToolsView::CEditToolsView(CBrevolinDoc* doc, QWidget* parent) : CFormView(doc, parent) {
    setObjectName(QStringLiteral("EditToolsView"));
}

CEditToolsView::~CEditToolsView() = default;

void CEditToolsView::UpdateDialogControls() {}
void CEditToolsView::OnInsertField() {}
void CEditToolsView::OnConditionalInsert() {}
void CEditToolsView::OnInsertFile() {}
void CEditToolsView::OnInitialUpdate() {}

bool CEditToolsView::CanInsertField() const {
    return true;
}

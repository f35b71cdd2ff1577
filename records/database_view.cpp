/*
 * Builds the data field pane around one list control; the initial update moves the names buffered
 * by a load into that list and then calls RefreshFields.
 */
#include "records/database_view.h"

#include "records/field_list_box.h"

#include <QVBoxLayout>

CDatabaseView::CDatabaseView(CBrevolinDoc* doc, QWidget* parent)
    : CFormView(doc, parent), m_fieldList(new CFieldListBox(this)) {
    setObjectName(QStringLiteral("DatabaseView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fieldList);
}

CDatabaseView::~CDatabaseView() = default;

void CDatabaseView::ClearFields() {}
void CDatabaseView::RefreshFields() {}
void CDatabaseView::FieldsChanged() {}

void CDatabaseView::OnInitialUpdate() {
    m_fieldList->TransferLoadedFields();
    RefreshFields();
}

/*
 * Builds the record pane around one list control, which the view owns as its Qt parent. The
 * initial update has the control's model take over the loaded records, so they must be loaded
 * before it.
 */
#include "records/destinations_view.h"

#include "records/record_list_box.h"

#include <QVBoxLayout>

CDestinationsView::CDestinationsView(CBrevolinDoc* doc, QWidget* parent)
    : CFormView(doc, parent), m_recordList(new CRecordListBox(this)) {
    setObjectName(QStringLiteral("DestinationsView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_recordList);
}

CDestinationsView::~CDestinationsView() = default;

void CDestinationsView::ClearRecords() {}
void CDestinationsView::SetAllActive(int) {}
void CDestinationsView::InvertAll() {}
void CDestinationsView::DeactivateDuplicates() {}

void CDestinationsView::OnInitialUpdate() {
    m_recordList->model().TransferLoadedRecords();
}

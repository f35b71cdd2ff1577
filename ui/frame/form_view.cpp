/*
 * Gives the panes of a mailing window their common base: sibling pointers, form building, data
 * exchange through the DoDataExchange() hook, and command routing.
 */
#include "ui/frame/form_view.h"

#include "ui/mailing/brevolin_doc.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/res/dialog_builder.h"

CFormView::CFormView(CBrevolinDoc* doc, QWidget* parent) : QWidget(parent), m_pDocument(doc) {}

CFormView::~CFormView() = default;

void CFormView::setSiblingViews(CMessageView* message, CDestinationsView* destinations,
                                CEditToolsView* editTools, CDatabaseView* database) {
    // Comparing as CFormView needs the full view classes, hence the includes above. A null
    // argument simply stays null.
    auto other = [this](auto* view) {
        return static_cast<CFormView*>(view) == this ? nullptr : view;
    };
    m_pMessageView = other(message);
    m_pDestinationsView = other(destinations);
    m_pEditToolsView = other(editTools);
    m_pDatabaseView = other(database);
}

void CFormView::OnInitialUpdate() {}

void CFormView::buildForm(const DlgTemplate& form) {
    buildDialog(this, form);
    // Read after buildDialog() has sized the widget, and not updated when the pane is resized
    // later.
    m_formSize = size();
}

bool CFormView::UpdateData(bool saveAndValidate) {
    return DoDataExchange(saveAndValidate);
}

// A view without an override has nothing to reject, so UpdateData() succeeds.
bool CFormView::DoDataExchange(bool) {
    return true;
}

BOOL CFormView::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (CCmdTarget::OnCmdMsg(id, pCmdUI))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, pCmdUI) : FALSE;
}

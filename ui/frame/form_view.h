#pragma once
// What the four panes of a mailing window share: the document they show, the pointers to their
// three siblings (set by the child frame; a view's own slot stays null), the initial update the
// frame runs once after the mailing is loaded, and the explicit data exchange between a view's
// controls and its members.
#include "ui/shell/cmd_target.h"

#include <QSize>
#include <QWidget>

class CBrevolinDoc;
class CDatabaseView;
class CDestinationsView;
class CEditToolsView;
class CMessageView;
struct DlgTemplate;

class CFormView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    CFormView(CBrevolinDoc* doc, QWidget* parent);
    ~CFormView() override;

    CBrevolinDoc* document() const { return m_pDocument; }

    // The siblings; the pointer to the view itself is ignored.
    void setSiblingViews(CMessageView* message, CDestinationsView* destinations,
                         CEditToolsView* editTools, CDatabaseView* database);

    // Run once by the frame, in creation order, after the mailing is loaded.
    virtual void OnInitialUpdate();

    // saveAndValidate: controls -> members (false when a control holds something invalid);
    // otherwise members -> controls.
    bool UpdateData(bool saveAndValidate = true);

    // Commands go to the view, then to its document.
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

    // The size of the view's form in pixels: what the pane needs to show every control.
    QSize formSize() const { return m_formSize; }

protected:
    virtual bool DoDataExchange(bool saveAndValidate);
    // Builds the view's controls from its form and notes the form's size.
    void buildForm(const DlgTemplate& form);

    CMessageView* m_pMessageView = nullptr;
    CDestinationsView* m_pDestinationsView = nullptr;
    CEditToolsView* m_pEditToolsView = nullptr;
    CDatabaseView* m_pDatabaseView = nullptr;

private:
    CBrevolinDoc* m_pDocument;
    QSize m_formSize;
};

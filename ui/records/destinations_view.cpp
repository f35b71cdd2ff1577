/*
 * Builds the record pane from a dialog template and connects its record list to the other panes of
 * the mailing window. The commands on the whole list and the preview close the in-place edit
 * first, so that its text is stored before the records are read or changed. Where they need values
 * of another pane, they call its UpdateData(true) before reading its members. A magnifier click
 * arrives through WindowProc and ends either in the preview dialog or in a template error sent to
 * the message view. The pointers to the other panes and the document may be null and are tested
 * before use.
 */
#include "ui/records/destinations_view.h"

#include "core/mailing/record_merge.h"
#include "core/mailing/send_setup.h"
#include "core/mailing/send_worker.h"
#include "core/mime/markdown.h"
#include "core/platform/messages.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/tooltips.h"
#include "core/records/record_operations.h"
#include "core/smtp/mail_settings.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/message_preview_dlg.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/record_list_box.h"
#include "ui/records/view_support.h"
#include "ui/res/dialog_builder.h"
#include "ui/shell/modal_dialog.h"

#include <QLabel>
#include <QResizeEvent>

namespace {

constexpr const char* kRecordListClass = "BREVOLIN_RECORDLIST";

constexpr DlgItem kDestinationsViewItems[] = {
    {DlgKind::Static, IDC_DESTINATIONS_RECORDS_LABEL, "Records:", 7, 7, 60, 8, DlgStyle::NoWrap},
    {DlgKind::Custom, IDC_DESTINATIONS_RECORD_LIST, nullptr, 7, 18, 186, 75, 0, nullptr,
     kRecordListClass},
};

// Ties the class name in the template to a factory for CRecordListBox. The static local runs the
// registration once, however many panes are created, and it must have happened before buildForm
// meets the custom item.
void registerRecordListClass() {
    static const bool registered = [] {
        registerDlgControlClass(kRecordListClass, [](QWidget* parent, const DlgItem&) {
            return new CRecordListBox(parent);
        });
        return true;
    }();
    (void)registered;
}

} // namespace

const DlgTemplate kDestinationsForm{IDD_DESTINATIONS_VIEW,  nullptr,       200, 100,
                                    kDestinationsViewItems, DlgFrame::Form};

// The order matters: the control class is registered before the form is built, and the child
// pointers are looked up only once the form exists. m_target is made in the initialiser list, so
// hwnd() is already usable when the list receives it as preview target.
CDestinationsView::CDestinationsView(CBrevolinDoc* doc, QWidget* parent)
    : CFormView(doc, parent),
      m_target(std::make_unique<MessageTarget>([this](UINT msg, WPARAM wParam, LPARAM lParam) {
          return WindowProc(msg, wParam, lParam);
      })) {
    setObjectName(QStringLiteral("DestinationsView"));
    registerRecordListClass();
    buildForm(kDestinationsForm);
    m_recordList = qobject_cast<CRecordListBox*>(dlgItemWidget(this, IDC_DESTINATIONS_RECORD_LIST));
    m_label = dlgControl<QLabel>(this, IDC_DESTINATIONS_RECORDS_LABEL);
    m_recordList->setPreviewTarget(hwnd());
    connect(m_recordList, &CRecordListBox::modified, this, &CDestinationsView::SetModified);
    watchViewActivation(this, [this](bool active) { OnActivateView(active); });
}

CDestinationsView::~CDestinationsView() = default;

LRESULT CDestinationsView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PREVIEW_RECORD)
        return OnPreviewRecord(wParam, lParam);
    return 0;
}

void CDestinationsView::SetModified() {
    if (document())
        document()->SetModifiedFlag(true);
}

// The whole-list commands close the in-place edit first: left open, it would float over records
// that are gone, and its text would come back as a record when it closes.
void CDestinationsView::ClearRecords() {
    m_recordList->EndEdit();
    ::ClearRecords(m_recordList->model());
}

void CDestinationsView::SetAllActive(int active) {
    m_recordList->EndEdit();
    ::SetAllActive(m_recordList->model(), active);
}

void CDestinationsView::InvertAll() {
    m_recordList->EndEdit();
    ::InvertAll(m_recordList->model());
}

// Closing the edit first lets the text being typed take part in the comparison. UpdateData(true)
// then fetches the separator and e-mail field as they stand in the controls; the field list comes
// from the document. Without the data field pane or the document nothing happens, and the edit
// stays open.
void CDestinationsView::DeactivateDuplicates() {
    if (!m_pDatabaseView || !document())
        return;
    m_recordList->EndEdit();
    m_pDatabaseView->UpdateData(true);
    ::DeactivateDuplicates(m_recordList->model(), m_pDatabaseView->separator(),
                           document()->fieldList(), m_pDatabaseView->emailField(),
                           m_pDatabaseView->isEmailFieldChosen());
}

// The list receives the addresses of the pane's and the document's own members, not copies. These
// objects must therefore stay alive for as long as the list uses them.
void CDestinationsView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    m_recordList->TransferLoadedRecords();
    if (m_pDatabaseView && document())
        m_recordList->setReferences(&m_pDatabaseView->separator(), &m_pDatabaseView->emailField(),
                                    &document()->fieldList());
    addViewToolTips({{m_recordList, IDS_TIP_RECORDS_LIST}});
    makeLabelsBold(this, {m_label});
    UpdateData(false);
}

void CDestinationsView::OnActivateView(bool) {
    m_recordList->EndEdit();
}

// The guard covers a resize that arrives before the constructor has set m_recordList. With the
// list at x 10 and y 30 in a pane of 400 by 300, it becomes 380 wide and 260 high; a pane smaller
// than the margins gives 0 rather than a negative size.
void CDestinationsView::resizeEvent(QResizeEvent* event) {
    CFormView::resizeEvent(event);
    if (!m_recordList)
        return;
    // The list keeps its place; its right and bottom margins equal its left one.
    const int L = m_recordList->x();
    const int T = m_recordList->y();
    m_recordList->resize(std::max(0, width() - 2 * L), std::max(0, height() - L - T));
    update();
}

// Stores the open edit and reads all the panes' controls before anything is merged, so the preview
// uses what is on the screen and not the values of the last update.
LRESULT CDestinationsView::OnPreviewRecord(WPARAM, LPARAM lParam) {
    CRecordListBox& list = *m_recordList;
    list.EndEdit();
    if (m_pMessageView)
        m_pMessageView->UpdateData(true);
    if (m_pEditToolsView)
        m_pEditToolsView->UpdateData(true);
    if (m_pDatabaseView)
        m_pDatabaseView->UpdateData(true);
    UpdateData(true);

    // The message was posted: the record may have been deleted since. Look it up again.
    const CRecordItem* record = list.model().recordForTicket(lParam);
    if (record && m_pMessageView && m_pDatabaseView && document()) {
        CMessagePreviewDlg dlg(this);
        const MailSettings mail = currentMailSettings();
        const int charsPerLine = GetCharsPerLine();
        const std::string text = record->m_text.str();

        MergeSettings settings{m_pMessageView->subject(),
                               m_pMessageView->body(),
                               m_pDatabaseView->emailField(),
                               m_pDatabaseView->separator(),
                               document()->fieldList(),
                               charsPerLine,
                               mailingFolder(coreFromQt(document()->pathName()))};
        settings.formatted = document()->messageOptions().formatted;
        // An empty record is previewed unmerged, with an empty recipient.
        if (text.empty())
            settings.fieldList.clear();
        RecordMerger merger(std::move(settings));
        // Validation comes before the merge. A fault opens no dialog: the message view is told
        // whether it lies in the subject (wParam 1) or not (0), and at which position.
        const TemplateFault fault = merger.Validate();
        if (fault.failed) {
            ApplyToolTipSetting();
            SendMessage(m_pMessageView->hwnd(), WM_TEMPLATE_ERROR, fault.inSubject ? 1 : 0,
                        static_cast<LPARAM>(fault.position));
        } else {
            const MergedMessage message = merger.Merge(text);
            dlg.setSender(mail.sender);
            dlg.setSubject(message.subject);
            dlg.setBody(message.body);
            dlg.setRecipient(message.recipient);
            if (!message.markdown.empty())
                dlg.setHtml(markdownToHtml(message.markdown));
            runModalDialog(dlg);
        }
    }
    // Reached on every path, also when the record is gone or the template has a fault, so the
    // clicked magnifier does not stay inverted.
    list.setPreviewIndex(-1);
    return 0;
}

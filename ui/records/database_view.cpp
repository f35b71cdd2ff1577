#include "ui/records/database_view.h"

#include "core/platform/message_box.h"
#include "core/platform/messages.h"
#include "core/platform/profile_table.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_fields.h"
#include "core/records/record_text_formats.h"
#include "ui/frame/field_preview_dlg.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/message/edit_tools_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/field_list_box.h"
#include "ui/records/record_list_box.h"
#include "ui/records/separator_edit.h"
#include "ui/records/view_support.h"
#include "ui/res/dialog_builder.h"
#include "ui/shell/modal_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr const char* kFieldListClass = "BREVOLIN_FIELDLIST";

constexpr DlgItem kDatabaseViewItems[] = {
    {DlgKind::Custom, IDC_DATABASE_FIELD_LIST, nullptr, 11, 28, 63, 40, 0, nullptr,
     kFieldListClass},
    {DlgKind::GroupBox, IDC_DATABASE_FIELDS_GROUP, "Data Fields", 7, 16, 73, 61},
    {DlgKind::Static, IDC_DATABASE_EMAIL_LABEL, "E-Mail Address", 7, 79, 58, 11},
    {DlgKind::DropList, IDC_DATABASE_EMAIL_FIELD, nullptr, 7, 90, 73, 51, DlgStyle::VScroll},
    {DlgKind::Static, IDC_DATABASE_SEPARATOR_LABEL, "Fields Separator", 7, 107, 73, 8},
    {DlgKind::Edit, IDC_DATABASE_SEPARATOR, nullptr, 7, 119, 73, 12},
};

void registerFieldListClass() {
    static const bool registered = [] {
        registerDlgControlClass(kFieldListClass, [](QWidget* parent, const DlgItem&) {
            return new CFieldListBox(parent);
        });
        return true;
    }();
    (void)registered;
}

} // namespace

const DlgTemplate kDatabaseForm{IDD_DATABASE_VIEW,  nullptr,       87, 137,
                                kDatabaseViewItems, DlgFrame::Form};

CDatabaseView::CDatabaseView(CBrevolinDoc* doc, QWidget* parent)
    : CFormView(doc, parent), m_emailField(noEmailFieldName()),
      m_target(std::make_unique<MessageTarget>([this](UINT msg, WPARAM wParam, LPARAM lParam) {
          return WindowProc(msg, wParam, lParam);
      })) {
    setObjectName(QStringLiteral("DatabaseView"));
    registerFieldListClass();
    buildForm(kDatabaseForm);
    m_fieldList = qobject_cast<CFieldListBox*>(dlgItemWidget(this, IDC_DATABASE_FIELD_LIST));
    m_emailBox = dlgControl<QComboBox>(this, IDC_DATABASE_EMAIL_FIELD);
    m_separatorEdit = dlgControl<QLineEdit>(this, IDC_DATABASE_SEPARATOR);
    // The group box frames the list; the list stays on top so that it gets the clicks.
    m_fieldList->raise();
    m_fieldList->setPreviewTarget(hwnd());

    connect(m_fieldList, &CFieldListBox::modified, this, [this] {
        if (document() && !m_settingUp)
            document()->SetModifiedFlag(true);
    });
    connect(m_fieldList, &CFieldListBox::fieldsChanged, this, &CDatabaseView::FieldsChanged);
    // The e-mail field renamed in place stays the e-mail field under its new name (as a rename
    // by Replace does); a name emptied, and so deleted, leaves no e-mail field.
    connect(m_fieldList, &CFieldListBox::fieldRenamed, this,
            [this](const std::string& before, const std::string& after) {
                UpdateData(true);
                if (before.empty() || after.empty() || before != m_emailField)
                    return;
                m_emailField = after;
                RefreshFields();
            });
    connect(m_fieldList, &CFieldListBox::editCommitted, this, [this] {
        UpdateData(true);
        RefreshFields();
        FieldsChanged();
    });
    connect(m_fieldList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDatabaseView::updateEditTools);
    installSeparatorValidator(m_separatorEdit);
    connect(m_separatorEdit, &QLineEdit::textChanged, this, &CDatabaseView::onSeparatorChanged);
    connect(m_emailBox, &QComboBox::activated, this, &CDatabaseView::onEmailFieldChosen);
    watchViewActivation(this, [this](bool active) { OnActivateView(active); });
}

CDatabaseView::~CDatabaseView() = default;

LRESULT CDatabaseView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PREVIEW_FIELD)
        return OnPreviewField(wParam, lParam);
    return 0;
}

bool CDatabaseView::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate) {
        // Before the initial update the choice is still empty: the stored e-mail field waits in
        // the member until the names are there to choose it from.
        if (m_emailBox->count() > 0)
            m_emailField = coreFromQt(m_emailBox->currentText());
        m_separator = separatorFromTyped(coreFromQt(m_separatorEdit->text()));
        return true;
    }
    // The entry with exactly that name; otherwise the first entry that begins with it, ignoring
    // case. Exact first, so that "mail" is not taken for a field "mailbox" listed before it. The
    // choice stays where it was when no entry fits.
    const QString name = qtFromCore(m_emailField);
    int entry = m_emailBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    for (int i = 0; entry < 0 && i < m_emailBox->count(); ++i) {
        if (m_emailBox->itemText(i).startsWith(name, Qt::CaseInsensitive))
            entry = i;
    }
    if (entry >= 0)
        m_emailBox->setCurrentIndex(entry);
    // A TAB shows as "TAB": the box would look empty, and a TAB cannot be typed into it.
    const QString separator = qtFromCore(separatorForDisplay(m_separator));
    if (separatorFromTyped(coreFromQt(m_separatorEdit->text())) != m_separator)
        m_separatorEdit->setText(separator);
    return true;
}

bool CDatabaseView::isEmailFieldChosen() const {
    return m_emailBox->currentIndex() > 0;
}

void CDatabaseView::RefreshFields() {
    const FieldListRefresh refresh = refreshFieldList(m_fieldList->copyFields(), m_emailField);
    m_emailBox->clear();
    m_emailBox->addItem(qtFromCore(LoadString(IDS_NONE)));
    for (const std::string& name : refresh.fieldList)
        m_emailBox->addItem(qtFromCore(name));
    m_emailBox->setCurrentIndex(refresh.emailEntry);
    if (document())
        document()->fieldList() = refresh.fieldList;
    UpdateData(true);
    // The records' colouring follows the field names.
    repaintLists();
}

void CDatabaseView::FieldsChanged() {
    if (document() && !m_settingUp)
        document()->SetModifiedFlag(true);
    UpdateData(true);
    RefreshFields();
    updateEditTools();
}

void CDatabaseView::ClearFields() {
    m_fieldList->EndEdit();
    m_fieldList->DeleteAllFields();
    m_fieldList->AddField(std::string());
    m_fieldList->SetCurSel(0);
    UpdateData(true);
    RefreshFields();
    FieldsChanged();
}

void CDatabaseView::repaintLists() {
    m_fieldList->viewport()->update();
    if (m_pDestinationsView)
        m_pDestinationsView->recordList().viewport()->update();
}

void CDatabaseView::updateEditTools() {
    if (m_pEditToolsView)
        m_pEditToolsView->UpdateDialogControls();
}

void CDatabaseView::onSeparatorChanged() {
    if (!m_initialised) {
        // A mailing being loaded: its separator goes to the profile, where the initial update
        // reads it back.
        m_separator = separatorFromTyped(coreFromQt(m_separatorEdit->text()));
        if (!m_separator.empty())
            keepProfileString(profile::FieldSeparator, m_separator);
        return;
    }
    UpdateData(true);
    repaintLists();
    updateEditTools();
    FieldsChanged();
    // Only a separator that works becomes the default: an empty box (the user is about to type
    // another one) or a half-typed "TAB" would leave every new mailing unable to import.
    if (isCarriableSeparator(m_separator))
        keepProfileString(profile::FieldSeparator, m_separator);
}

void CDatabaseView::onEmailFieldChosen() {
    UpdateData(true);
    // Entry p is the p-th non-empty name; "(none)" selects the first item.
    const int entry = m_emailBox->currentIndex();
    int item = 0;
    for (int i = 0, seen = 0; entry > 0 && i < m_fieldList->GetCount(); ++i) {
        if (!m_fieldList->GetFieldName(i).empty() && ++seen == entry) {
            item = i;
            break;
        }
    }
    m_fieldList->SetCurSel(item);
    repaintLists();
    updateEditTools();
    FieldsChanged();
}

void CDatabaseView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    m_settingUp = true;
    m_fieldList->setEmailField(&m_emailField);
    m_fieldList->TransferLoadedFields();
    RefreshFields();
    m_fieldList->SetCurSel(0);
    m_separator = GetProfileString(profile::FieldSeparator);
    // A profile written by an older version may hold an empty separator, with which no import
    // works.
    if (m_separator.empty())
        m_separator = std::string(profile::FieldSeparator.defaultValue);
    keepProfileString(profile::FieldSeparator, m_separator);
    addViewToolTips({{m_fieldList, IDS_TIP_FIELDS_LIST},
                     {m_emailBox, IDS_TIP_EMAIL_FIELD},
                     {m_separatorEdit, IDS_TIP_FIELDS_SEPARATOR}});
    makeLabelsBold(this, {dlgItemWidget(this, IDC_DATABASE_FIELDS_GROUP),
                          dlgItemWidget(this, IDC_DATABASE_EMAIL_LABEL),
                          dlgItemWidget(this, IDC_DATABASE_SEPARATOR_LABEL)});
    m_initialised = true;
    UpdateData(false);
    updateEditTools();
    m_settingUp = false;
}

void CDatabaseView::OnActivateView(bool) {
    m_fieldList->EndEdit();
}

LRESULT CDatabaseView::OnPreviewField(WPARAM, LPARAM lParam) {
    UpdateData(true);
    if (m_pDestinationsView) {
        m_pDestinationsView->UpdateData(true);
        m_pDestinationsView->recordList().EndEdit();
    }
    m_fieldList->EndEdit();

    const int index = static_cast<int>(lParam);
    if (m_separator.empty()) {
        showBoxById(IDS_FIELD_DELIMITER_EMPTY);
    } else if (!document() || document()->fieldList().empty()) {
        // Nothing to preview.
    } else if (!isEmailFieldChosen()) {
        showBoxById(IDS_NO_EMAIL_FIELD);
    } else {
        showFieldPreview(index);
    }
    m_fieldList->setPreviewIndex(-1);
    return 0;
}

void CDatabaseView::showFieldPreview(int index) {
    CFieldPreviewDlg dlg(this);
    dlg.m_emailField = m_emailField;
    dlg.m_fieldName = m_fieldList->GetFieldName(index);
    dlg.m_separator = m_separator;
    dlg.m_pRecords = m_pDestinationsView ? &m_pDestinationsView->recordList().model() : nullptr;
    dlg.m_pFieldList = &document()->fieldList();
    runModalDialog(dlg);
}

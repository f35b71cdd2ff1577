#pragma once
// The data field pane (form 144, bottom right of a mailing window): the data field names in the
// field list control, the e-mail field choice (combo box, "(none)" first, then every non-empty
// name) and the field separator. It holds m_emailField and m_separator (core bytes) and rebuilds
// the document's field list whenever the names change. The separator is also the profile's
// "CSV"/"FieldSeparator", written at every change, so that new mailings start with it.
//
// A click on a field's magnifier posts WM_PREVIEW_FIELD to hwnd(); OnPreviewField opens the field
// preview.
#include "core/platform/window_message.h"
#include "ui/frame/form_view.h"
#include "ui/res/dialog_template.h"

#include <memory>
#include <string>

class CFieldListBox;
class QComboBox;
class QLineEdit;

// Template 144 and its control ids.
inline constexpr int IDD_DATABASE_VIEW = 144;
inline constexpr int IDC_DATABASE_FIELD_LIST = 1007;
inline constexpr int IDC_DATABASE_EMAIL_FIELD = 1008;
inline constexpr int IDC_DATABASE_SEPARATOR = 1014;
inline constexpr int IDC_DATABASE_FIELDS_GROUP = 1031;
inline constexpr int IDC_DATABASE_EMAIL_LABEL = 1033;
inline constexpr int IDC_DATABASE_SEPARATOR_LABEL = 1034;

class CDatabaseView : public CFormView {
    Q_OBJECT
public:
    CDatabaseView(CBrevolinDoc* doc, QWidget* parent);
    ~CDatabaseView() override;

    // The members; UpdateData(true) fills them from the controls, UpdateData(false) the other way.
    const std::string& emailField() const { return m_emailField; }
    void setEmailField(std::string field) { m_emailField = std::move(field); }
    const std::string& separator() const { return m_separator; }
    void setSeparator(std::string separator) { m_separator = std::move(separator); }

    CFieldListBox& fieldList() { return *m_fieldList; }
    QComboBox* emailFieldBox() const { return m_emailBox; }
    QLineEdit* separatorEdit() const { return m_separatorEdit; }
    // Receives WM_PREVIEW_FIELD.
    HWND hwnd() const { return m_target->hwnd(); }

    // The e-mail field choice is on a data field rather than on "(none)".
    bool isEmailFieldChosen() const;

    // Clear Data Fields (32779): one empty name left.
    void ClearFields();
    // Rebuilds the document's field list and the e-mail field choice from the names.
    void RefreshFields();
    // The names changed: mark the mailing modified, refresh, update the insert tools.
    void FieldsChanged();

    void OnInitialUpdate() override;
    // Closes the in-place edit whenever the pane becomes or stops being the active one.
    void OnActivateView(bool activate);
    // WM_PREVIEW_FIELD: lParam is the index of the field. Result 0.
    LRESULT OnPreviewField(WPARAM wParam, LPARAM lParam);

protected:
    bool DoDataExchange(bool saveAndValidate) override;

private:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    void onSeparatorChanged();
    void onEmailFieldChosen();
    void repaintLists();
    void updateEditTools();
    void showFieldPreview(int index);

    std::string m_emailField;
    std::string m_separator;
    CFieldListBox* m_fieldList = nullptr;
    QComboBox* m_emailBox = nullptr;
    QLineEdit* m_separatorEdit = nullptr;
    std::unique_ptr<MessageTarget> m_target;
    // Set by the initial update; before it the controls are not set up.
    bool m_initialised = false;
    // While the initial update sets the controls, nothing the user did has changed.
    bool m_settingUp = false;
};

extern const DlgTemplate kDatabaseForm;

#pragma once
// The data field pane (bottom right of a mailing window): the e-mail field choice, the field
// separator and the data field list. It holds m_emailField and m_separator (core bytes) and
// rebuilds the document's field list whenever the names change.
#include "frame/form_view.h"

#include <string>

class CFieldListBox;

class CDatabaseView : public CFormView {
    Q_OBJECT
public:
    CDatabaseView(CBrevolinDoc* doc, QWidget* parent);
    ~CDatabaseView() override;

    const std::string& emailField() const { return m_emailField; }
    void setEmailField(std::string field) { m_emailField = std::move(field); }
    const std::string& separator() const { return m_separator; }
    void setSeparator(std::string separator) { m_separator = std::move(separator); }

    CFieldListBox& fieldList() { return *m_fieldList; }

    void ClearFields();
    // Rebuilds the document's field list and the e-mail field choice from the names.
    void RefreshFields();
    // The names changed: refresh, mark the mailing modified, update the insert tools.
    void FieldsChanged();

    void OnInitialUpdate() override;

private:
    std::string m_emailField;
    std::string m_separator;
    CFieldListBox* m_fieldList = nullptr;
};

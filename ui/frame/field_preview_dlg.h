#pragma once
// The field preview (template 136): for one data field, its value in every active record next to
// the record's e-mail address, under a header whose column boundary the user can drag and which
// is remembered under "SplitLB" / "FieldPreviewDlg". Modal and resizable; the database view opens
// it when the magnifier of a field is clicked.
//
//     CFieldPreviewDlg dlg(parent);
//     dlg.m_emailField = ...; dlg.m_fieldName = ...; dlg.m_separator = ...;
//     dlg.m_pRecords = &recordList.model(); dlg.m_pFieldList = &doc->fieldList();
//     runModalDialog(dlg);
//
// The rows come from the dialog's own walk over the records (frame/field_preview_rows.h), never
// from the send cursor, so a preview during a send takes no record from it.
#include "core/records/field_preview_rows.h"
#include "ui/res/dialog_template.h"

#include <QDialog>

#include <string>
#include <vector>

class CPreviewListBox;
class CSplitLB;

inline constexpr int IDD_FIELD_PREVIEW = 136;
inline constexpr int IDC_PREVIEW_LABEL = 1033;
inline constexpr int IDC_PREVIEW_HEADER = 1012;
inline constexpr int IDC_PREVIEW_LIST = 1013;

extern const DlgTemplate kFieldPreviewTemplate;

class CFieldPreviewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFieldPreviewDlg(QWidget* parent = nullptr);
    ~CFieldPreviewDlg() override;

    // The inputs, set before the dialog is shown.
    std::string m_emailField;
    std::string m_fieldName;
    std::string m_separator;
    const RecordList* m_pRecords = nullptr;                 // not owned
    const std::vector<std::string>* m_pFieldList = nullptr; // not owned

    CSplitLB* header() const { return m_header; }
    CPreviewListBox* list() const { return m_list; }

    // Fills the dialog from the inputs; showing the dialog does it once by itself.
    void OnInitDialog();
    void FillPreview();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CSplitLB* m_header = nullptr;
    CPreviewListBox* m_list = nullptr;
    bool m_initialised = false;
};

#pragma once
// The insert tools pane (form 101, top right of a mailing window): the buttons that write a
// field token, a conditional insert and a file insert into the message body through the message
// view's InsertText, each after a small dialog. The field names offered are the database view's.
#include "ui/frame/form_view.h"
#include "ui/res/dialog_template.h"

class QPushButton;

// Template 101 and its control ids.
inline constexpr int IDD_EDIT_TOOLS = 101;
inline constexpr int IDC_INSERT_FIELD = 1019;
inline constexpr int IDC_INSERT_IF = 1027;
inline constexpr int IDC_INSERT_FILE = 1074;
inline constexpr int IDC_INSERT_PRE = 1022;

class CEditToolsView : public CFormView {
    Q_OBJECT
public:
    CEditToolsView(CBrevolinDoc* doc, QWidget* parent);
    ~CEditToolsView() override;

    // Runs the buttons' update rules: "<%FIELD%>" and "<%IF%>" are enabled while the field list
    // has no selection or a selected name that is not empty.
    void UpdateDialogControls();

    void onInsertField();
    void onConditionalInsert();
    void onInsertFile();

    void OnInitialUpdate() override;

private:
    bool canInsertField() const;

    QPushButton* m_fieldButton = nullptr;
    QPushButton* m_ifButton = nullptr;
    QPushButton* m_fileButton = nullptr;
    QPushButton* m_preButton = nullptr;
};

// The template CEditToolsView is built from.
extern const DlgTemplate kEditToolsForm;

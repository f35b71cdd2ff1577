#pragma once
// The Export Records dialog (template 159): the export's field separator, whether a header comes
// first, and the e-mail field the header names, chosen among "(none)" and the field name table and
// starting on the mailing's. The separator box takes one character a records file can carry back
// (TAB shown and typed as "TAB"). The export itself is exportRecordsText
// (records/record_text_formats.h); the dialog only collects its options.
#include "ui/res/dialog_template.h"

#include <QDialog>

#include <string>

inline constexpr int IDD_EXPORT_RECORDS = 159;
inline constexpr int IDC_EXPORT_EMAIL_FIELD = 1008;
inline constexpr int IDC_EXPORT_SEPARATOR = 1058;
inline constexpr int IDC_EXPORT_HEADER = 1072;

extern const DlgTemplate kExportRecordsTemplate;

class CExportRecordsDlg : public QDialog {
    Q_OBJECT
public:
    // Reads the field name table (g_fieldNames), which the caller fills first. emailField is the
    // mailing's e-mail field, the choice the dialog starts on.
    explicit CExportRecordsDlg(QWidget* parent = nullptr, const std::string& emailField = {});

    int m_includeHeader = 0;
    std::string m_exportEmailField;
    std::string m_exportSeparator; // TAB as the character, not as "TAB"

    void accept() override;

private:
    void OnInitDialog(const std::string& emailField);
    void DoDataExchange(bool saveAndValidate);
};

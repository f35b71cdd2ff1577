#pragma once
// The Export Records dialog (template 159): the export's field separator, whether a header comes
// first, and an e-mail field choice filled from the field name table. The export itself is
// ExportRecordsText (records/record_text_formats.h); the dialog only collects its options.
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
    // Reads the field name table (g_fieldNames), which the caller fills first.
    explicit CExportRecordsDlg(QWidget* parent = nullptr);

    int m_includeHeader = 0;
    std::string m_exportEmailField;
    std::string m_exportSeparator;

    void accept() override;

private:
    void OnInitDialog();
    void DoDataExchange(bool saveAndValidate);
};

#pragma once
// The Export CSV dialog: whether every record or only the active ones go to the file, and whether
// the result of the last send goes with them (the Status and Reason columns of
// mailing/send_status.h). The export itself is exportCsvText (records/record_csv.h); the dialog
// only collects the choices.
#include "ui/res/dialog_template.h"

#include <QDialog>

inline constexpr int IDD_EXPORT_CSV = 170;
inline constexpr int IDC_EXPORT_CSV_ACTIVE = 1101;
inline constexpr int IDC_EXPORT_CSV_STATUS = 1102;

extern const DlgTemplate kExportCsvTemplate;

class ExportCsvDlg : public QDialog {
    Q_OBJECT
public:
    explicit ExportCsvDlg(QWidget* parent = nullptr);

    // 1: only the active records; 0: every record. Set when OK is pressed.
    int m_activeOnly = 0;
    // 1: add the Status and Reason columns. Set when OK is pressed.
    int m_withStatus = 0;

    void accept() override;
};

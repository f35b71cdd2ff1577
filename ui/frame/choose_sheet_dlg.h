#pragma once
// The Choose Sheet dialog of Import CSV: which sheet of a spreadsheet with several gives the
// records. It shows the sheet names the records core read (records/record_import_file.h) and
// only collects the choice; the first sheet is chosen when it opens.
#include "ui/res/dialog_template.h"

#include <QDialog>

#include <string>
#include <vector>

inline constexpr int IDD_CHOOSE_SHEET = 171;
inline constexpr int IDC_CHOOSE_SHEET_LIST = 1111;

extern const DlgTemplate kChooseSheetTemplate;

class ChooseSheetDlg : public QDialog {
    Q_OBJECT
public:
    ChooseSheetDlg(QWidget* parent, const std::vector<std::string>& sheets);

    // The chosen sheet, from 0. Set when OK is pressed (or a name is double-clicked).
    int m_sheet = 0;

    void accept() override;
};

/*
 * Lists the sheet names in the order given, so that the row the user leaves selected serves
 * directly as the sheet's index, which accept() stores for the caller to read once the dialog has
 * closed.
 */
#include "ui/frame/choose_sheet_dlg.h"

#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "ui/res/dialog_builder.h"

#include <QListWidget>
#include <QPushButton>

namespace {

constexpr DlgItem kChooseSheetDlgItems[] = {
    {DlgKind::Static, IDC_STATIC, "The file holds several sheets. Import the records of:", 7, 7,
     166, 10, DlgStyle::NoWrap},
    {DlgKind::ListBox, IDC_CHOOSE_SHEET_LIST, nullptr, 7, 20, 166, 70, DlgStyle::VScroll},
    {DlgKind::DefPushButton, IDOK, "OK", 64, 96, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "Cancel", 123, 96, 50, 14},
};

} // namespace

const DlgTemplate kChooseSheetTemplate{IDD_CHOOSE_SHEET, "Choose Sheet", 180, 117,
                                       kChooseSheetDlgItems};

ChooseSheetDlg::ChooseSheetDlg(QWidget* parent, const std::vector<std::string>& sheets)
    : QDialog(parent) {
    buildDialog(this, kChooseSheetTemplate);
    auto* list = dlgControl<QListWidget>(this, IDC_CHOOSE_SHEET_LIST);
    for (const std::string& name : sheets)
        list->addItem(qtFromCore(name));
    list->setCurrentRow(0);
    connect(list, &QListWidget::itemDoubleClicked, this, &ChooseSheetDlg::accept);
    connect(dlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(dlgControl<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
}

// QDialog::accept is virtual, so OK, wired to the base slot, lands here just as a double-click
// does. With an empty list setCurrentRow(0) selects nothing and currentRow() is -1, which becomes
// 0, so m_sheet is never negative after OK.
void ChooseSheetDlg::accept() {
    const int row = dlgControl<QListWidget>(this, IDC_CHOOSE_SHEET_LIST)->currentRow();
    m_sheet = row < 0 ? 0 : row;
    QDialog::accept();
}

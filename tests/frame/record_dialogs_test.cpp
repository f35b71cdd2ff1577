// The Export Records and Sort Records dialogs: their templates and what they start with.
#include "core/records/field_name_table.h"
#include "tests/support/test_env.h"
#include "ui/frame/export_records_dlg.h"
#include "ui/frame/sort_records_dlg.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/dialog_units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads the texts by index, so comparing the result checks the order of the entries as well as
// their content.
QStringList Entries(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

TEST(ExportRecordsDlg, StartsWithTheMailingsEmailFieldASemicolonAndNoHeader) {
    // The table is filled before the dialog is built, as the box takes its entries from it. The
    // capital in "Mail" makes the order telling: a case-sensitive sort would put it before "city".
    fillFieldNameTable({"name", "", "city", "Mail"});
    CExportRecordsDlg dlg(nullptr, "Mail");
    // Dialog units scale with the font, so the expected pixel sizes are worked out from the
    // dialog's own font.
    const DialogUnits du(dlg.font());
    EXPECT_EQ(dlg.windowTitle(), "Export Records");
    EXPECT_EQ(dlg.size(), du.size(158, 130));
    auto* box = dlgControl<QComboBox>(&dlg, IDC_EXPORT_EMAIL_FIELD);
    // The box sorts its entries, offers none, and starts on the mailing's e-mail field.
    EXPECT_EQ(Entries(box), (QStringList{"(none)", "city", "Mail", "name"}));
    EXPECT_EQ(box->currentText(), "Mail");
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(dlgControl<QLineEdit>(&dlg, IDC_EXPORT_SEPARATOR)->text(), ";");
    EXPECT_FALSE(dlgControl<QCheckBox>(&dlg, IDC_EXPORT_HEADER)->isChecked());
    EXPECT_EQ(dlgControl<QPushButton>(&dlg, IDOK)->geometry(), du.rect(23, 99, 50, 14));
    EXPECT_TRUE(dlgControl<QPushButton>(&dlg, IDOK)->isDefault());

    // The click must reach m_includeHeader at once; the separator and the field are checked only
    // after accept().
    QTest::mouseClick(dlgControl<QCheckBox>(&dlg, IDC_EXPORT_HEADER), Qt::LeftButton);
    EXPECT_EQ(dlg.m_includeHeader, 1);
    dlgControl<QLineEdit>(&dlg, IDC_EXPORT_SEPARATOR)->setText("|");
    box->setCurrentText("city");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_exportSeparator, "|");
    EXPECT_EQ(dlg.m_exportEmailField, "city");
    EXPECT_EQ(dlg.m_includeHeader, 1);
}

TEST(SortRecordsDlg, OffersTheNamesInTableOrderWithTheFirstShown) {
    fillFieldNameTable({"name", "", "mail"});
    CSortRecordsDlg dlg;
    const DialogUnits du(dlg.font());
    EXPECT_EQ(dlg.windowTitle(), "Sort Records");
    EXPECT_EQ(dlg.size(), du.size(186, 95));
    auto* box = dlgControl<QComboBox>(&dlg, IDC_SORT_FIELD);
    // Unlike the export box, this one keeps the table's order and its blank name.
    EXPECT_EQ(Entries(box), (QStringList{"name", "", "mail"}));
    EXPECT_EQ(box->currentText(), "name");
    EXPECT_EQ(dlg.m_sortField, "name");
    EXPECT_EQ(dlg.m_descending, 0);
    EXPECT_EQ(dlgControl<QCheckBox>(&dlg, IDC_SORT_DESCENDING)->text(), "Descending");
    // The blank entry counts: 0 is "name", 1 is blank and 2 is "mail".
    box->setCurrentIndex(2);
    // setChecked() emits toggled() but not clicked(), so m_descending must follow without a click.
    dlgControl<QCheckBox>(&dlg, IDC_SORT_DESCENDING)->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.m_sortField, "mail");
    EXPECT_EQ(dlg.m_descending, 1);

    // Refilling replaces the earlier names. With no first entry to start on, construction must
    // still succeed.
    fillFieldNameTable({});
    CSortRecordsDlg empty;
    EXPECT_EQ(empty.m_sortField, "");
}

} // namespace

/*
 * Carries out the two CSV commands from start to end: import goes from a chosen file through its
 * kind and sheet to parsed records, export from the panes through CSV text to a chosen file. A
 * step that fails or is cancelled returns at once, and import hands records to the frame only
 * after readImportFile has succeeded. Slow steps run in blocks of their own under a wait cursor,
 * so that the error boxes after them come up with the normal one.
 */
#include "ui/frame/csv_commands.h"

#include "core/mailing/send_status.h"
#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "core/records/record_csv.h"
#include "core/records/record_import_file.h"
#include "ui/frame/child_frame.h"
#include "ui/frame/choose_sheet_dlg.h"
#include "ui/frame/export_csv_dlg.h"
#include "ui/frame/record_commands.h"
#include "ui/frame/text_file_dialogs.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/field_list_box.h"
#include "ui/records/record_list_box.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/modal_dialog.h"
#include "ui/shell/status_bar.h"

#include <QApplication>

namespace {

// A million rows take a moment to read and to show.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; the destructor
    // gives it on every way out of the block.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void onImportCsv(CChildFrame& frame) {
    CDatabaseView* database = frame.databaseView();
    if (!frame.destinationsView() || !database || !frame.editToolsView())
        return;
    frame.destinationsView()->UpdateData(true);
    database->UpdateData(true);

    const QString path = chooseFile(&frame, false, FileKind::Csv);
    if (path.isEmpty()) {
        ApplyToolTipSetting();
        return;
    }
    std::string bytes;
    QString readError;
    if (!readWholeFile(path, bytes, &readError)) {
        showReadError(path, readError);
        return;
    }
    const std::string fileName = coreFromQt(path);
    Result<ImportFileKind> kind = ImportFileKind();
    {
        WaitCursor wait;
        kind = inspectImportFile(bytes, fileName);
    }
    if (!kind) {
        showBox(kind.error());
        return;
    }
    // A spreadsheet with several sheets asks which one; nothing changes until it is read.
    size_t sheet = 0;
    if (kind->sheets.size() > 1) {
        ChooseSheetDlg dlg(&frame, kind->sheets);
        if (runModalDialog(dlg) != QDialog::Accepted)
            return;
        // m_sheet is 0 or more after OK, so the cast cannot wrap; the third name in the list gives
        // 2. A file with one sheet or none skips the dialog and keeps 0.
        sheet = static_cast<size_t>(dlg.m_sheet);
    }
    Result<CsvImport> csv = CsvImport();
    {
        WaitCursor wait;
        csv = readImportFile(bytes, *kind, sheet, database->separator());
        bytes = std::string();
        // Showing the records is slow too, so it stays under the wait cursor; after a failed read
        // the hand-over is skipped.
        if (csv)
            takeRecordsImport(frame, csv->records);
    }
    if (!csv) {
        showBox(csv.error());
        return;
    }
    showStatusText(csvImportStatus(*csv));
    if (const std::string note = csvImportMessage(csv->report); !note.empty())
        showBox(note, MB_OK | MB_ICONINFORMATION);
}

void onExportCsv(CChildFrame& frame) {
    CDatabaseView* database = frame.databaseView();
    CDestinationsView* destinations = frame.destinationsView();
    if (!destinations || !database)
        return;
    ExportCsvDlg dlg(&frame);
    if (runModalDialog(dlg) != QDialog::Accepted)
        return;
    destinations->UpdateData(true);
    database->UpdateData(true);
    // An in-place edit still open in either list is ended first, so that the model and the fields
    // are read below only after it has closed.
    destinations->recordList().EndEdit();
    database->fieldList().EndEdit();

    // The result per recipient lives beside the mailing's file; a mailing without one has only
    // its marks to tell.
    CsvExtraColumns status;
    if (dlg.m_withStatus != 0) {
        CBrevolinDoc* doc = frame.document();
        Result<SendStatusTable> table =
            readSendStatus(sendStatusPath(doc ? coreFromQt(doc->pathName()) : std::string()));
        if (!table) {
            showBox(table.error());
            return;
        }
        // The members go by position: only the e-mail field, the separator and the field list are
        // filled in here, the others stay empty or 0. Without a document the field list is empty
        // too.
        status = sendStatusColumns(
            *table, MergeSettings{{},
                                  {},
                                  database->emailField(),
                                  database->separator(),
                                  doc ? doc->fieldList() : std::vector<std::string>(),
                                  0,
                                  {}});
    }
    TextResult text;
    {
        WaitCursor wait;
        // The text is made before the file is asked for, so an export that is refused neither asks
        // for a name nor touches a file on disk.
        text = exportCsvText(destinations->recordList().model(), database->fieldList().copyFields(),
                             database->separator(), dlg.m_activeOnly != 0, status);
    }
    if (!text.ok()) {
        showBoxById(text.errorId);
        return;
    }
    const QString path = chooseFile(&frame, true, FileKind::Csv);
    if (path.isEmpty()) {
        ApplyToolTipSetting();
        return;
    }
    if (!writeWholeFile(path, text.text))
        showBoxById(IDS_FILE_EXCEPTION);
}

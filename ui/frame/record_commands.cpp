/*
 * Runs record and message commands on one mailing window by working through the frame's views. The
 * record commands share a pattern: check that the views exist, close in-place edits, read the
 * controls with UpdateData(true), work on the record list's model, then show the result with
 * UpdateData(false) and mark the document modified. An import parses the file completely before it
 * changes the mailing, and an export builds the whole text before it writes. Find and Replace
 * share one sheet that belongs to the frame.
 */
#include "ui/frame/record_commands.h"

#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_table.h"
#include "core/records/field_name_table.h"
#include "core/records/record_fields.h"
#include "core/records/record_operations.h"
#include "core/records/record_text_formats.h"
#include "ui/frame/child_frame.h"
#include "ui/frame/export_records_dlg.h"
#include "ui/frame/find_replace_host.h"
#include "ui/frame/find_replace_sheet.h"
#include "ui/frame/sort_records_dlg.h"
#include "ui/frame/text_file_dialogs.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/field_list_box.h"
#include "ui/records/record_list_box.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/modal_dialog.h"
#include "ui/shell/status_bar.h"

namespace {

CRecordListBox& recordList(CChildFrame& frame) {
    return frame.destinationsView()->recordList();
}

CFieldListBox& fieldList(CChildFrame& frame) {
    return frame.databaseView()->fieldList();
}

void markModified(CChildFrame& frame) {
    if (CBrevolinDoc* doc = frame.document())
        doc->SetModifiedFlag();
}

void refuse(UINT id) {
    showBoxById(id);
}

// recordList and fieldList dereference the view pointers unchecked, so the record commands call
// this before they use either. The message commands need only the message view and test that
// alone.
bool hasViews(const CChildFrame& frame) {
    return frame.messageView() && frame.destinationsView() && frame.databaseView() &&
           frame.editToolsView();
}

// After the record list changed as a whole: the list shows it, the mailing asks to be saved.
void recordsReplaced(CChildFrame& frame) {
    frame.destinationsView()->UpdateData(false);
    markModified(frame);
}

} // namespace

void OnExportRecords(CChildFrame& frame) {
    if (!hasViews(frame))
        return;
    fillFieldNameTable(fieldList(frame).copyFields());
    frame.databaseView()->UpdateData(true);
    CExportRecordsDlg dlg(&frame, frame.databaseView()->emailField());
    if (runModalDialog(dlg) != QDialog::Accepted)
        return;
    frame.destinationsView()->UpdateData(true);
    frame.databaseView()->UpdateData(true);
    if (frame.databaseView()->separator().empty()) {
        refuse(IDS_FIELD_DELIMITER_EMPTY);
        return;
    }
    // Closed before the model and the field names are read for the export.
    recordList(frame).EndEdit();
    fieldList(frame).EndEdit();

    RecordsExportOptions options;
    options.separator = frame.databaseView()->separator();
    options.exportSeparator = dlg.m_exportSeparator;
    options.includeHeader = dlg.m_includeHeader != 0;
    options.emailField =
        dlg.m_exportEmailField.empty() ? noEmailFieldName() : dlg.m_exportEmailField;
    options.fieldItems = fieldList(frame).copyFields();
    // Without the header, a first record that reads like a header line would be lost when the
    // file is imported again: the header is offered, the choice stays the user's.
    if (!options.includeHeader && exportWithoutHeaderLosesRecords(recordList(frame).model())) {
        // Yes turns the header on, No exports without it, and Cancel ends the command before
        // WriteTextFile is reached.
        const int answer =
            showBoxById(IDS_EXPORT_OFFER_HEADER, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        if (answer == IDCANCEL)
            return;
        options.includeHeader = answer == IDYES;
    }
    // The text is complete in memory before any file is written, so a failed conversion shows its
    // message and writes nothing.
    const TextResult text = exportRecordsText(recordList(frame).model(), options);
    if (!text.ok()) {
        refuse(text.errorId);
        return;
    }
    WriteTextFile(&frame, text.text);
}

void OnImportRecords(CChildFrame& frame) {
    if (!hasViews(frame))
        return;
    CDatabaseView* database = frame.databaseView();
    frame.destinationsView()->UpdateData(true);
    database->UpdateData(true);
    // Checked before a file is read, since the parser needs the separator to split the records.
    if (database->separator().empty()) {
        refuse(IDS_FIELD_DELIMITER_EMPTY);
        return;
    }
    std::string text;
    if (!ReadTextFile(&frame, text))
        return;

    // Parsing touches only the local import object. If it fails, the old records, field names and
    // settings are all still in place.
    RecordsImport import = parseRecordsText(text, database->separator(), database->emailField());
    text = std::string();
    if (!import.ok()) {
        refuse(import.errorId);
        return;
    }
    takeRecordsImport(frame, import);
    // import went to takeRecordsImport by non-const reference, so whatever the status text is
    // built from has to survive that call.
    showStatusText(recordsImportStatus(import));
}

// Tests the views itself because other imports call it directly, without the checks in
// OnImportRecords.
void takeRecordsImport(CChildFrame& frame, RecordsImport& import) {
    if (!hasViews(frame))
        return;
    CDatabaseView* database = frame.databaseView();
    recordList(frame).EndEdit();
    fieldList(frame).EndEdit();
    // The field names, e-mail field and separator are still read from import below, so this step
    // must leave them intact.
    applyRecordsImport(recordList(frame).model(), import);

    CFieldListBox& fields = fieldList(frame);
    fields.DeleteAllFields();
    for (const std::string& name : import.fieldItems)
        fields.AddField(name);
    // An import without field names leaves one entry with an empty name, so that row 0 exists for
    // the selection that follows.
    if (fields.GetCount() == 0)
        fields.AddField(std::string());
    fields.SetCurSel(0);
    // The e-mail field choice offers the new names first, so that showing the new separator
    // (which the view stores as the default for new mailings) keeps the imported e-mail field.
    database->setEmailField(import.emailField);
    database->RefreshFields();
    // A mailing never takes an empty separator: every record would be one field.
    if (!import.separator.empty())
        database->setSeparator(import.separator);
    database->UpdateData(false);
    database->RefreshFields();
    markModified(frame);
    frame.destinationsView()->UpdateData(false);
    // Runs last, when the new fields, e-mail field and separator are already in the views.
    frame.editToolsView()->UpdateDialogControls();
}

// Writes the subject and body as UpdateData(true) has just read them from the controls; if that
// call fails, nothing is written.
void OnExportMessage(CChildFrame& frame) {
    CMessageView* view = frame.messageView();
    if (!view || !view->UpdateData(true))
        return;
    WriteTextFile(&frame, exportMessageText(view->subject(), view->body()));
}

void OnImportMessage(CChildFrame& frame) {
    CMessageView* view = frame.messageView();
    // Reads the shown subject and body into the view before the import. If the file has no
    // subject, the final UpdateData(false) then shows the subject the user had typed, not an older
    // stored one.
    if (!view || !view->UpdateData(true))
        return;
    std::string text;
    if (!ReadTextFile(&frame, text))
        return;
    MessageImport message = parseMessageText(text);
    if (message.hasSubject)
        view->setSubject(std::move(message.subject));
    // The body is replaced in every case, the subject only when the file brings one.
    view->setBody(std::move(message.body));
    markModified(frame);
    view->UpdateData(false);
}

void OnSortRecords(CChildFrame& frame) {
    if (!hasViews(frame))
        return;
    recordList(frame).EndEdit();
    fieldList(frame).EndEdit();
    const std::vector<std::string> items = fieldList(frame).copyFields();
    // The dialog's constructor takes both its choices and its default field from g_fieldNames, so
    // the table must be filled before the dialog is built.
    fillFieldNameTable(items);
    CSortRecordsDlg dlg(&frame);
    if (runModalDialog(dlg) != QDialog::Accepted)
        return;
    frame.databaseView()->UpdateData(true);
    recordList(frame).EndEdit();
    // items is the same copy that filled the dialog's table, so a chosen name belongs to the list
    // passed with it.
    sortRecords(recordList(frame).model(), items, dlg.m_sortField,
                frame.databaseView()->separator(), dlg.m_descending != 0);
    // Marks the mailing modified even if the records were already in this order.
    recordsReplaced(frame);
}

void OnDiscardDeactivated(CChildFrame& frame) {
    if (!hasViews(frame))
        return;
    recordList(frame).EndEdit();
    const int removed = discardDeactivated(recordList(frame).model());
    // A run that finds nothing leaves the modified flag alone, but the list is still shown again
    // and the status line reports 0.
    if (removed > 0)
        markModified(frame);
    frame.destinationsView()->UpdateData(false);
    // The string resource serves as the format, so its text must suit exactly one int argument.
    showStatusText(formatString(LoadString(IDS_DISCARDED_INACTIVE).c_str(), removed));
}

void OnDiscardBlank(CChildFrame& frame) {
    if (!hasViews(frame))
        return;
    recordList(frame).EndEdit();
    // Whether a record is blank is judged with the separator, so the database view is read first.
    frame.databaseView()->UpdateData(true);
    const int removed = discardBlank(recordList(frame).model(), frame.databaseView()->separator());
    if (removed > 0)
        markModified(frame);
    frame.destinationsView()->UpdateData(false);
    showStatusText(formatString(LoadString(IDS_DISCARDED_BLANK).c_str(), removed));
}

namespace {

// One sheet per mailing window, made at the first Find or Replace and kept (hidden when closed)
// so that it remembers what was searched; it goes with the window.
void showFindReplace(CChildFrame& frame, bool replaceFirst) {
    if (!hasViews(frame))
        return;
    // The empty name matches any sheet, and the search stops at the frame's direct children, which
    // is where the sheet made below is placed by its parent argument.
    auto* sheet = frame.findChild<FindReplaceSheet*>(QString(), Qt::FindDirectChildrenOnly);
    if (!sheet)
        sheet = new FindReplaceSheet(std::make_unique<ChildFrameFindHost>(frame), &frame);
    // Set at every call, so a sheet first opened by Find changes over when Replace is chosen
    // later.
    sheet->setReplaceFirst(replaceFirst);
    sheet->show();
    // The sheet may already be visible behind another window, where show() alone would not bring
    // it forward.
    sheet->raise();
    sheet->activateWindow();
}

} // namespace

void OnFind(CChildFrame& frame) {
    showFindReplace(frame, false);
}

void OnReplace(CChildFrame& frame) {
    showFindReplace(frame, true);
}

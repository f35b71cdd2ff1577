#pragma once
// Import CSV... (32830) and Export CSV... (32831) of the mailing window: the records as a
// spreadsheet's CSV file, through the records core's reader and writer (records/record_csv.h),
// which brevolin-cli's import-csv and export-csv call too.
//
// Import CSV reads a CSV file or a spreadsheet (.xlsx, .ods; records/record_import_file.h), asking
// which sheet when the spreadsheet has several (the Choose Sheet dialog). It replaces the records
// and data fields as Import Records does, with the separator and the e-mail field chosen from the
// file (the database view shows both, to be changed as usual);
// the status bar says when the file was read as Windows-1252, and one message names the rows out
// of the ordinary. A file that cannot be read changes nothing. Export CSV asks whether only the
// active records go out and whether the result of the last send goes with them (Status and
// Reason, mailing/send_status.h), then for the file.
class CChildFrame;

void onImportCsv(CChildFrame& frame);
void onExportCsv(CChildFrame& frame);

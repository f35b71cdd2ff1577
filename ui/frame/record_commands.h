#pragma once
// The mailing window's record and message commands that the child frame runs itself: import and
// export (32771-32774), sort (32786), discard (32789, 32790), find (57636) and replace (57641).
// The views are reached through the frame's accessors.
class CChildFrame;
struct RecordsImport;

void OnImportMessage(CChildFrame& frame);
void OnImportRecords(CChildFrame& frame);
void OnExportMessage(CChildFrame& frame);
void OnExportRecords(CChildFrame& frame);
void OnSortRecords(CChildFrame& frame);
void OnDiscardDeactivated(CChildFrame& frame);
void OnDiscardBlank(CChildFrame& frame);
void OnFind(CChildFrame& frame);
void OnReplace(CChildFrame& frame);

// The mailing takes a parsed records import (records/record_text_formats.h or a CSV reader): all
// records and data field names are replaced, the separator and the e-mail field set, the views
// shown again and the mailing marked modified. Closes any in-place edit first. Import Records
// calls it after reading its file; other imports call it the same way.
void takeRecordsImport(CChildFrame& frame, RecordsImport& import);

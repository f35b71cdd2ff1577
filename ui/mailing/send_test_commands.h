#pragma once
// Send Test Message... (20008, File menu): the merged message of the selected record (the first
// active one when none is selected) to one address, the sender's own by default, with "[Test] "
// before the subject, through the mailing core's test send (mailing/test_send.h), which
// brevolin-cli send --test calls too. The dialog asks for the address; the SMTP conversation runs
// on a thread of its own while the status bar says so, and a box tells how it went. No record
// changes, nothing is journalled, the mailing stays unmodified; the send log gets a "test" line.
// A template fault puts the caret on it, as the preview does.
class CBrevolinDoc;

void onSendTest(CBrevolinDoc& doc);
// Enabled while the mailing has no send running and no test message on its way.
bool onUpdateSendTest(const CBrevolinDoc& doc);

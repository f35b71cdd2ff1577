#pragma once
// The mailing document's send commands: Send Options (20000), Send (20001) and Abort send
// (20003), with the update rules of Send and Abort send (true: enabled).
//
// Send reads the mail settings (asking for them in the Options dialog when the server or the
// sender is missing), closes the record list's in-place edit, pulls every view's controls into
// its members, builds the job with the mailing core's set-up and starts the send worker on it.
// The worker reaches the mailing only through the window handles of its views and the
// document's sending flag; the status bar shows its progress texts as they come.
//
// A mailing that has a file is sent as brevolin-cli sends it: under the mailing's lock (a mailing
// that another copy of the program sends is refused), with every delivered record written to its
// send journal before the next one starts, and, when the run has ended, the mailing written back
// to its file with its marks and the journal removed. A mailing never saved keeps its marks in
// the window and counts as modified.
//
// A mailing whose job still runs (also after Abort send, until the job has finished its current
// record and shown its last box) cannot be closed, and the program cannot be quit:
// canCloseDuringSend says why and keeps the window open, so nothing the job uses goes away and
// no mark is lost.
class CBrevolinDoc;

void OnSend(CBrevolinDoc& doc);
// Enabled exactly when the mail mutex can be taken at once (no job of any mailing, in this or
// another running copy of the program, walks its records) and this mailing has no job running.
bool OnUpdateSend(const CBrevolinDoc& doc);
void OnSendOptions(CBrevolinDoc& doc);
// Clears the sending flag; the job ends after the current record.
void OnAbortSend(CBrevolinDoc& doc);
// Enabled exactly while the document's sending flag is set.
bool OnUpdateAbortSend(const CBrevolinDoc& doc);

// True while a job started from this mailing has not ended.
bool isSendJobRunning(const CBrevolinDoc& doc);
// Asked before the mailing's window closes (quitting: because the program ends). While its job
// runs, shows why the window stays open and returns false; else returns true without a box.
bool canCloseDuringSend(const CBrevolinDoc& doc, bool quitting);

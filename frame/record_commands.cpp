/*
 * Defines the functions that the frame's import, export, sort, discard, find and replace commands
 * call; their bodies are empty.
 */
#include "frame/record_commands.h"

#include "frame/child_frame.h"

void OnImportMessage(CChildFrame&) {}
void OnImportRecords(CChildFrame&) {}
void OnExportMessage(CChildFrame&) {}
void OnExportRecords(CChildFrame&) {}
void OnSortRecords(CChildFrame&) {}
void OnDiscardDeactivated(CChildFrame&) {}
void OnDiscardBlank(CChildFrame&) {}
void OnFind(CChildFrame&) {}
void OnReplace(CChildFrame&) {}

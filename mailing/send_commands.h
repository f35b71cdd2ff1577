#pragma once
// The mailing document's send commands: Send (20001), Send Options (20000) and Abort send
// (20003), with the update rules of Send and Abort send (true: enabled).
class CBrevolinDoc;

void OnSend(CBrevolinDoc& doc);
bool OnUpdateSend(const CBrevolinDoc& doc);
void OnSendOptions(CBrevolinDoc& doc);
void OnAbortSend(CBrevolinDoc& doc);
bool OnUpdateAbortSend(const CBrevolinDoc& doc);

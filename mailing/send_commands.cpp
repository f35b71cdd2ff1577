#include "mailing/send_commands.h"

#include "mailing/brevolin_doc.h"

void OnSend(CBrevolinDoc&) {}

bool OnUpdateSend(const CBrevolinDoc& doc) {
    return !doc.IsSending();
}

void OnSendOptions(CBrevolinDoc&) {}

void OnAbortSend(CBrevolinDoc&) {}

bool OnUpdateAbortSend(const CBrevolinDoc& doc) {
    return doc.IsSending();
}

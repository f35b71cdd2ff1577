/*
 * Ties a mailing's send commands to the functions of send_commands and keeps its title, path and
 * modified flag. The title and the flag announce themselves by signal when they change, and the
 * views are looked up through the frame on every call.
 */
#include "mailing/brevolin_doc.h"

#include "frame/child_frame.h"
#include "mailing/bvl_file.h"
#include "mailing/send_commands.h"
#include "res/resource_ids.h"

CBrevolinDoc::CBrevolinDoc(QObject* parent) : QObject(parent) {
    // Send Options has no update rule here, unlike the other two commands.
    OnCommand(ID_SEND, [this] { OnSend(*this); });
    OnUpdateCommandUI(ID_SEND, [this](CCmdUI& ui) { ui.Enable(OnUpdateSend(*this)); });
    OnCommand(ID_SEND_OPTIONS, [this] { OnSendOptions(*this); });
    OnCommand(ID_ABORT_SEND, [this] { OnAbortSend(*this); });
    OnUpdateCommandUI(ID_ABORT_SEND, [this](CCmdUI& ui) { ui.Enable(OnUpdateAbortSend(*this)); });
}

CBrevolinDoc::~CBrevolinDoc() = default;

void CBrevolinDoc::SetModifiedFlag(bool modified) {
    // Setting the same value again emits nothing, so a slot that sets the value it was given does
    // not start a loop.
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void CBrevolinDoc::SetTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void CBrevolinDoc::SetPathName(const QString& path) {
    m_pathName = path;
}

// Null while the document has no frame, as with the three views below; OnSend gives up when one is
// missing.
CMessageView* CBrevolinDoc::messageView() const {
    return m_pFrame ? m_pFrame->messageView() : nullptr;
}

CDestinationsView* CBrevolinDoc::destinationsView() const {
    return m_pFrame ? m_pFrame->destinationsView() : nullptr;
}

CEditToolsView* CBrevolinDoc::editToolsView() const {
    return m_pFrame ? m_pFrame->editToolsView() : nullptr;
}

CDatabaseView* CBrevolinDoc::databaseView() const {
    return m_pFrame ? m_pFrame->databaseView() : nullptr;
}

void CBrevolinDoc::Serialize(BvlMailing&, bool) {}

bool CBrevolinDoc::OnNewDocument() {
    return true;
}

bool CBrevolinDoc::OnOpenDocument(const QString&) {
    return false;
}

bool CBrevolinDoc::OnSaveDocument(const QString&) {
    return false;
}

void CBrevolinDoc::OnCloseDocument() {}

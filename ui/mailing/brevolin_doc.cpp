#include "ui/mailing/brevolin_doc.h"

#include "core/platform/qt_text.h"

#include "core/mailing/bvl_file.h"
#include "core/mailing/mailing_lock.h"
#include "core/mailing/send_journal.h"
#include "core/mailing/send_run.h"
#include "core/platform/message_box.h"
#include "core/platform/profile_table.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "ui/frame/child_frame.h"
#include "ui/mailing/message_options_dlg.h"
#include "ui/mailing/send_commands.h"
#include "ui/mailing/send_test_commands.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/field_list_box.h"
#include "ui/records/record_list_box.h"
#include "ui/res/file_dialogs.h"
#include "ui/res/icons.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"

#include <QFileDialog>
#include <QFileInfo>

CBrevolinDoc::CBrevolinDoc(QObject* parent) : QObject(parent) {
    OnCommand(ID_SEND, [this] { OnSend(*this); });
    OnUpdateCommandUI(ID_SEND, [this](CCmdUI& ui) { ui.Enable(OnUpdateSend(*this)); });
    OnCommand(ID_SEND_OPTIONS, [this] { OnSendOptions(*this); });
    OnCommand(ID_MESSAGE_OPTIONS, [this] { onMessageOptions(*this); });
    OnCommand(ID_SEND_TEST, [this] { onSendTest(*this); });
    OnUpdateCommandUI(ID_SEND_TEST, [this](CCmdUI& ui) { ui.Enable(onUpdateSendTest(*this)); });
    OnCommand(ID_ABORT_SEND, [this] { OnAbortSend(*this); });
    OnUpdateCommandUI(ID_ABORT_SEND, [this](CCmdUI& ui) { ui.Enable(OnUpdateAbortSend(*this)); });
    OnCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    OnCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
}

CBrevolinDoc::~CBrevolinDoc() = default;

void CBrevolinDoc::SetModifiedFlag(bool modified) {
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
    const QFileInfo info(path);
    m_pathName = info.absoluteFilePath();
    SetTitle(info.fileName());
    if (CBrevolinApp* app = AfxGetApp())
        app->AddToRecentFileList(m_pathName);
}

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

void CBrevolinDoc::setMessageOptions(MessageOptions options) {
    if (options == m_messageOptions)
        return;
    m_messageOptions = std::move(options);
    SetModifiedFlag();
}

void CBrevolinDoc::Serialize(BvlMailing& mailing, bool storing, bool copyRecords) {
    CMessageView* message = messageView();
    CDestinationsView* destinations = destinationsView();
    CDatabaseView* database = databaseView();
    if (!message || !destinations || !database)
        return;
    if (storing) {
        // Whatever is being typed in a list belongs to the mailing too.
        destinations->recordList().EndEdit();
        database->fieldList().EndEdit();
        message->UpdateData(true);
        destinations->UpdateData(true);
        database->UpdateData(true);
        mailing.subject = message->subject();
        mailing.body = message->body();
        mailing.emailField = database->emailField();
        mailing.separator = database->separator();
        if (copyRecords)
            mailing.records = destinations->recordList().model().copyRecords();
        mailing.fields = database->fieldList().copyFields();
        mailing.options = m_messageOptions;
        return;
    }
    m_messageOptions = std::move(mailing.options);
    message->setSubject(std::move(mailing.subject));
    message->setBody(std::move(mailing.body));
    database->setEmailField(std::move(mailing.emailField));
    // A separator can never be empty; a file without one gets the one new mailings start with.
    database->setSeparator(mailing.separator.empty() ? GetProfileString(profile::FieldSeparator)
                                                     : std::move(mailing.separator));
    message->UpdateData(false);
    database->UpdateData(false);
    destinations->UpdateData(false);
    destinations->recordList().model().setLoadBuffer(std::move(mailing.records));
    database->fieldList().setLoadBuffer(std::move(mailing.fields));
}

bool CBrevolinDoc::OnNewDocument() {
    BvlMailing mailing = newBvlMailing();
    Serialize(mailing, false);
    SetModifiedFlag(false);
    return true;
}

bool CBrevolinDoc::OnOpenDocument(const QString& path) {
    const std::string file = path.toStdString();
    // While another copy of the program sends this mailing, its journal is that copy's business.
    MailingLock lock;
    const MailingLock::Result locked = MailingLock::acquire(file, lock);
    BvlReadResult loaded = loadBvlFile(file);
    if (!loaded.ok) {
        // The user may have asked for several files at once: say which one.
        MessageBox(loaded.error.find(file) == std::string::npos ? file + "\n" + loaded.error
                                                                : loaded.error,
                   MB_OK | MB_ICONEXCLAMATION);
        ApplyToolTipSetting();
        return false;
    }
    // A journal this program kept for an earlier window of this mailing is the file's now.
    forgetKeptJournal(file);
    if (locked == MailingLock::Result::Acquired) {
        // A send cut short (a crash, a kill) left its journal: its deliveries count before
        // anything else, so that no record is sent twice.
        const JournalRecovery recovery = recoverInterruptedSend(file, loaded.mailing, lock);
        if (!recovery.message.empty()) {
            MessageBox(recovery.message, MB_OK | MB_ICONINFORMATION);
            ApplyToolTipSetting();
        }
    }
    lock.release();
    Serialize(loaded.mailing, false);
    SetModifiedFlag(false);
    return true;
}

bool CBrevolinDoc::OnSaveDocument(const QString& path) {
    // Another copy of the program is sending that file and will write its marks back: saving
    // now would lose them, or have them overwrite this save.
    if (!isSendJobRunning(*this) && isMailingLockedElsewhere(path.toStdString())) {
        MessageBox(formatString(LoadString(IDS_SAVE_WHILE_SENT_ELSEWHERE).c_str(),
                                path.toStdString().c_str()),
                   MB_OK | MB_ICONEXCLAMATION);
        ApplyToolTipSetting();
        return false;
    }
    BvlMailing mailing;
    Serialize(mailing, true, false);
    // The records are written from the list itself, a piece at a time.
    CDestinationsView* destinations = destinationsView();
    const BvlWriteResult saved =
        destinations
            ? saveBvlFile(path.toStdString(), mailing, destinations->recordList().model().records())
            : saveBvlFile(path.toStdString(), mailing);
    if (!saved.ok) {
        MessageBox(saved.error, MB_OK | MB_ICONEXCLAMATION);
        ApplyToolTipSetting();
        return false;
    }
    // The marks a send kept in the journal, while the mailing had unsaved changes, are in the file
    // now.
    if (!isSendJobRunning(*this))
        journalSavedWithMailing(path.toStdString());
    SetModifiedFlag(false);
    return true;
}

void CBrevolinDoc::OnCloseDocument() {}

bool CBrevolinDoc::OnFileSave() {
    return DoSave(m_pathName);
}

bool CBrevolinDoc::OnFileSaveAs() {
    return DoSave(QString());
}

bool CBrevolinDoc::DoSave(const QString& path) {
    QString target = path;
    if (target.isEmpty()) {
        // Proposed: the mailing's file, or its title with the mailing extension.
        QString proposed = m_pathName;
        if (proposed.isEmpty()) {
            proposed = m_title;
            if (QFileInfo(proposed).suffix().isEmpty())
                proposed += QStringLiteral(".bvl");
        }
        QFileDialog dialog(AfxGetMainWnd(), qtFromCore(LoadString(IDS_SAVE_AS_TITLE)), QString(),
                           mailingFileFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("bvl"));
        // A mailing that has a file is saved beside it; a new one where mailings went last.
        prepareFileDialog(dialog, FileFolder::Mailings);
        if (!m_pathName.isEmpty())
            dialog.setDirectory(QFileInfo(m_pathName).absolutePath());
        dialog.selectFile(QFileInfo(proposed).fileName());
        setDialogIcon(&dialog);
        const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        ApplyToolTipSetting();
        if (!chosen)
            return false;
        target = dialog.selectedFiles().first();
        rememberFileFolder(dialog, FileFolder::Mailings);
    }
    if (!OnSaveDocument(target))
        return false;
    SetPathName(target);
    return true;
}

bool CBrevolinDoc::SaveModified() {
    if (!IsModified())
        return true;
    const std::string name =
        (m_pathName.isEmpty() ? m_title : QFileInfo(m_pathName).fileName()).toStdString();
    const int answer =
        MessageBox(formatString(LoadString(AFX_IDP_ASK_TO_SAVE).c_str(), name.c_str()),
                   MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    ApplyToolTipSetting();
    switch (answer) {
    case IDCANCEL:
        return false;
    case IDYES:
        return OnFileSave();
    default:
        return true;
    }
}

void CBrevolinDoc::OnFileClose() {
    if (m_pFrame)
        m_pFrame->close();
}

#pragma once
// One open mailing. The data lives in the four views of its window, which own it: the message
// view holds subject and body, the destinations view's record list the records, the database
// view the e-mail field, the separator and the data field names. The document owns only its
// sending flag and the field list, carries the Send, Send Options and Abort send commands, and
// stores and loads the whole mailing through its views (mailing/bvl_file.h gives the bytes).
//
//     CBrevolinDoc doc;                 // made by the document manager with its frame
//     doc.OnOpenDocument(path);         // false: the user has been told why, nothing changed
//     ... the user edits; the views call doc.SetModifiedFlag() ...
//     doc.OnSaveDocument(path);         // false: the user has been told why, still modified
#include "core/mailing/message_options.h"
#include "ui/shell/cmd_target.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct BvlMailing;
class CChildFrame;
class CDatabaseView;
class CDestinationsView;
class CEditToolsView;
class CMessageView;

class CBrevolinDoc : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    explicit CBrevolinDoc(QObject* parent = nullptr);
    ~CBrevolinDoc() override;

    // m_bSending: 1 while a send job of this mailing runs. The job holds the same flag, so the
    // flag outlives the document while a job still reads it.
    std::shared_ptr<std::atomic<int>> sendingFlag() const { return m_bSending; }
    bool isSending() const { return m_bSending->load() != 0; }

    // m_fieldList: the non-empty data field names in order, rebuilt by the database view.
    std::vector<std::string>& fieldList() { return m_fieldList; }
    const std::vector<std::string>& fieldList() const { return m_fieldList; }

    // What every message carries beyond subject and text (Message Options in the File menu).
    const MessageOptions& messageOptions() const { return m_messageOptions; }
    void setMessageOptions(MessageOptions options);

    void SetModifiedFlag(bool modified = true);
    bool IsModified() const { return m_modified; }

    // "Message1", ... for a new mailing; the file's name once it has one.
    QString title() const { return m_title; }
    void SetTitle(const QString& title);
    // The file the mailing was opened from or saved to; empty for a new mailing.
    QString pathName() const { return m_pathName; }
    void SetPathName(const QString& path);

    // The window that shows the mailing, and its views (null before the window is made).
    CChildFrame* frame() const { return m_pFrame; }
    void setFrame(CChildFrame* frame) { m_pFrame = frame; }
    CMessageView* messageView() const;
    CDestinationsView* destinationsView() const;
    CEditToolsView* editToolsView() const;
    CDatabaseView* databaseView() const;

    // Storing pulls every view's controls into its members and copies the mailing out; loading
    // puts a mailing into the views' members and controls and the lists' load buffers, which
    // the views' initial update moves into the lists. Storing with copyRecords false leaves
    // mailing.records empty: the caller stores the record list's own (a save, which never holds
    // the records twice).
    void Serialize(BvlMailing& mailing, bool storing, bool copyRecords = true);

    // A new mailing: nothing to load, the views start empty.
    bool OnNewDocument();
    // Reads the file and loads it. A file that cannot be read or is damaged is refused with a
    // message; the views are left as they were.
    bool OnOpenDocument(const QString& path);
    // Stores the mailing in the file (whole or not at all). False after telling the user why.
    bool OnSaveDocument(const QString& path);
    void OnCloseDocument();

    // The File commands of a mailing window. Save writes to the mailing's file, or asks for one
    // (Save As) when it has none; both false when nothing was saved.
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnFileClose();
    // Before the mailing closes: asks whether to save a modified mailing (Yes saves, No drops the
    // changes); false when the user cancels or the save fails.
    bool SaveModified();
    // Save As with the file chosen in the dialog; empty path asks for one.
    bool DoSave(const QString& path);

signals:
    void modifiedChanged(bool modified);
    void titleChanged(const QString& title);

private:
    std::shared_ptr<std::atomic<int>> m_bSending = std::make_shared<std::atomic<int>>(0);
    std::vector<std::string> m_fieldList;
    MessageOptions m_messageOptions;
    bool m_modified = false;
    QString m_title;
    QString m_pathName;
    CChildFrame* m_pFrame = nullptr;
};

#pragma once
// The application object: start-up (InitInstance), shut-down (ExitInstance), the mail mutex, the
// recent file list and the commands that belong to the whole program (New, Open, Print Setup,
// About, Exit). There is one per run; AfxGetApp and AfxGetMainWnd reach it and its main frame
// from anywhere in the user-interface code.
#include "core/platform/named_mutex.h"
#include "core/platform/win_types.h"
#include "ui/shell/cmd_target.h"
#include "ui/shell/document_manager.h"
#include "ui/shell/recent_file_list.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class CMainFrame;
class QPrinter;

// What the command line asks for: a new mailing, or the mailing file it names.
struct CCommandLineInfo {
    enum Shell { FileNew, FileOpen };
    Shell m_nShellCommand = FileNew;
    QString m_strFileName;

    // The arguments after the program's name (the toolkit's own options already taken out).
    // The first argument is the file to open; "--" ends the options, anything else starting
    // with "-" is ignored.
    void ParseCommandLine(const QStringList& args);
};

class CBrevolinApp : public CCmdTarget {
public:
    // commandLine: the arguments after the program's name.
    explicit CBrevolinApp(QStringList commandLine);
    // Takes the arguments of the running Qt application.
    CBrevolinApp();
    ~CBrevolinApp() override;

    // Starts the program: TRUE to run the event loop, FALSE to end at once.
    BOOL InitInstance();
    // Ends the program: closes the mail mutex, keeps the recent file list; returns the exit code.
    int ExitInstance();

    // The hook for the mailing documents (see document_manager.h); set before InitInstance.
    void setDocManager(std::unique_ptr<IDocumentManager> manager);
    IDocumentManager* docManager() const { return m_pDocManager.get(); }

    CMainFrame* mainFrame() const { return m_pMainWnd; }
    // The mail mutex, or nullptr before InitInstance step 9 and after ExitInstance.
    NamedMutex* mailMutex() const { return m_hMailMutex.get(); }

    CRecentFileList& recentFileList() { return m_recentFiles; }
    void AddToRecentFileList(const QString& path);

    // The mailing document's actions, through the document manager when there is one.
    bool OnFileNew();
    bool OpenDocumentFile(const QString& path);
    bool SaveAllModified();

    // Commands.
    void OnAppAbout();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();
    void OnOpenRecentFile(int index);

    // The printer the Print Setup dialog sets up, made when first needed.
    QPrinter* printer();

private:
    BOOL ProcessShellCommand(const CCommandLineInfo& info);
    void registerCommands();

    QStringList m_commandLine;
    std::unique_ptr<IDocumentManager> m_pDocManager;
    std::unique_ptr<CMainFrame> m_mainFrame;
    CMainFrame* m_pMainWnd = nullptr;
    std::unique_ptr<NamedMutex> m_hMailMutex;
    CRecentFileList m_recentFiles;
    std::unique_ptr<QPrinter> m_printer;
};

// Part index of the mailing document's string 129: 1 the name new mailings are titled from
// ("Message"), 3 the file dialogs' filter text ("Brevolin Files (*.bvl)").
QString docStringPart(int index);
// The filter of the Open and Save As dialogs.
QString mailingFileFilter();

// The running application object; nullptr when there is none.
CBrevolinApp* AfxGetApp();
// Its main frame; nullptr before InitInstance has made it and after the program has ended.
CMainFrame* AfxGetMainWnd();
// Shows text in the main frame's first status pane; nothing when there is no main frame or bar.
void showStatusText(const std::string& text);

/*
 * Runs the application object from start to exit: it owns the main frame, the recent file list,
 * the printer and the mail mutex, and handles the commands that need no open mailing. The
 * constructor registers the handlers, InitInstance loads the frame, opens the first document and
 * takes the mutex, and ExitInstance releases these again. Opening, creating and saving mailings is
 * passed to the document manager, which has to be installed before InitInstance for a first
 * mailing to appear. Free functions reach the object through one global pointer.
 */
#include "ui/shell/brevolin_app.h"

#include "core/platform/message_box.h"
#include "core/platform/profile_table.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "ui/res/file_dialogs.h"
#include "ui/res/icons.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/about_dlg.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/modal_dialog.h"
#include "ui/shell/status_bar.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrinter>

namespace {

CBrevolinApp* g_app = nullptr;

} // namespace

// The string starts with a line break, so part 0 is empty, part 1 is "Message" and part 3 the file
// filter. An index past the end gives an empty string.
QString docStringPart(int index) {
    // "\nMessage\nBrevolin\nBrevolin Files (*.bvl)\n.BVL\n..."
    const QStringList parts = qtFromCore(LoadString(IDR_BREVOLTYPE)).split('\n');
    return parts.value(index);
}

// The ";;" separates two filters in Qt's file dialogs.
QString mailingFileFilter() {
    // "Brevolin Files (*.bvl)", matching the extension in either case as the shell type does.
    return docStringPart(3).replace(QStringLiteral("(*.bvl)"), QStringLiteral("(*.bvl *.BVL)")) +
           QStringLiteral(";;") + qtFromCore(LoadString(IDS_FILTER_ALL_FILES));
}

// The first argument that is not an option becomes the file to open; later ones are ignored. "-x
// a.bvl b.bvl" opens a.bvl, while "-- -x.bvl" opens -x.bvl because "--" ends the options. Without
// a file name the command stays FileNew.
void CCommandLineInfo::ParseCommandLine(const QStringList& args) {
    m_nShellCommand = FileNew;
    m_strFileName.clear();
    bool options = true;
    for (const QString& arg : args) {
        if (options && arg == QLatin1String("--")) {
            options = false;
            continue;
        }
        // A lone "-" is too short to be an option and counts as a file name.
        if (options && arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
            continue;
        if (m_strFileName.isEmpty()) {
            m_strFileName = arg;
            m_nShellCommand = FileOpen;
        }
    }
}

CBrevolinApp::CBrevolinApp(QStringList commandLine)
    : m_commandLine(std::move(commandLine)),
      m_recentFiles(profile::RecentFileListSection, profile::RecentFileCount) {
    g_app = this;
    registerCommands();
}

// Drops the program's own name, the first argument. The Qt application object must already exist.
CBrevolinApp::CBrevolinApp() : CBrevolinApp(QCoreApplication::arguments().mid(1)) {}

// The global pointer is cleared after the frame is gone, so AfxGetApp still answers while the
// frame is being destroyed. It is left alone if another application object has replaced this one.
CBrevolinApp::~CBrevolinApp() {
    m_pMainWnd = nullptr;
    m_mainFrame.reset();
    if (g_app == this)
        g_app = nullptr;
}

CBrevolinApp* AfxGetApp() {
    return g_app;
}

CMainFrame* AfxGetMainWnd() {
    return g_app ? g_app->mainFrame() : nullptr;
}

void showStatusText(const std::string& text) {
    if (CMainFrame* main = AfxGetMainWnd()) {
        if (CStatusBar* bar = main->frameStatusBar())
            bar->SetPaneText(0, qtFromCore(text));
    }
}

void CBrevolinApp::registerCommands() {
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    // Each slot captures its own index: slot 2 is command 57618. The ids reserved for the list end
    // at 57631, which limits it to 16 entries.
    for (int i = 0; i < profile::RecentFileCount; ++i) {
        const UINT id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        OnCommand(id, [this, i] { OnOpenRecentFile(i); });
        OnUpdateCommandUI(id, [this, i](CCmdUI& ui) {
            // With an empty list the first slot stays as a greyed "Recent File". The text is set
            // again because the slot may have shown a file name before.
            if (i == 0 && m_recentFiles.count() == 0) {
                ui.SetText(QStringLiteral("Recent File"));
                ui.Enable(FALSE);
                return;
            }
            ui.Enable(i < m_recentFiles.count());
            if (i < m_recentFiles.count())
                ui.SetText(m_recentFiles.menuText(i, QDir::currentPath()));
        });
    }
}

// FALSE means the start failed: the frame did not load, the first document did not open, or the
// mutex could not be created.
BOOL CBrevolinApp::InitInstance() {
    // The recent file list (four entries) comes from the profile.
    m_recentFiles.readList();
    QApplication::setWindowIcon(appIcon());

    // The main frame; the mailing document type (its string, menu and icon) comes with the
    // document manager that setDocManager installed.
    m_mainFrame = std::make_unique<CMainFrame>();
    if (!m_mainFrame->LoadFrame(IDR_MAINFRAME)) {
        m_mainFrame.reset();
        return FALSE;
    }
    m_pMainWnd = m_mainFrame.get();

    // Files dropped on the window open as mailings. Opening from the file manager and the
    // ".bvl" type come with the installed desktop entry and shared-mime-info type.
    m_pMainWnd->DragAcceptFiles();

    // The command line: a new mailing, or the file it names.
    CCommandLineInfo cmdInfo;
    cmdInfo.ParseCommandLine(m_commandLine);
    // Runs before the window is shown, so a document that fails to open ends the start without
    // showing the frame maximized.
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    m_pMainWnd->showMaximized();
    m_pMainWnd->update();

    // Every start puts the send workers' mutex wait back to 30 seconds.
    keepProfileInt(profile::MailMutexTimeout, 30000);

    // The mail mutex, shared by every running copy of the program.
    m_hMailMutex = NamedMutex::create(kMailMutexName);
    if (!m_hMailMutex) {
        showBoxById(IDS_NO_MAIL_MUTEX);
        return FALSE;
    }

    return TRUE;
}

BOOL CBrevolinApp::ProcessShellCommand(const CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        return OnFileNew() ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) ? TRUE : FALSE;
    }
    return FALSE;
}

// The list is saved here, so entries added during the run reach the profile only if this is
// called. The raw window pointer is cleared before the frame it points to is destroyed.
int CBrevolinApp::ExitInstance() {
    m_hMailMutex.reset();
    m_recentFiles.writeList();
    m_pMainWnd = nullptr;
    m_mainFrame.reset();
    m_printer.reset();
    return 0;
}

void CBrevolinApp::setDocManager(std::unique_ptr<IDocumentManager> manager) {
    m_pDocManager = std::move(manager);
}

void CBrevolinApp::AddToRecentFileList(const QString& path) {
    m_recentFiles.Add(path);
}

// Without a document manager this reports success, as do the two methods below, so the frame can
// start with no mailing.
bool CBrevolinApp::OnFileNew() {
    return m_pDocManager ? m_pDocManager->OnFileNew() : true;
}

bool CBrevolinApp::OpenDocumentFile(const QString& path) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : true;
}

bool CBrevolinApp::SaveAllModified() {
    return m_pDocManager ? m_pDocManager->SaveAllModified() : true;
}

void CBrevolinApp::OnAppAbout() {
    CAboutDlg aboutDlg(m_pMainWnd);
    runModalDialog(aboutDlg);
}

void CBrevolinApp::OnFileOpen() {
    QFileDialog dialog(m_pMainWnd, QStringLiteral("Open"), QString(), mailingFileFilter());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepareFileDialog(dialog, FileFolder::Mailings);
    const bool chosen =
        runModalDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!chosen)
        return;
    // The folder is remembered before the file is opened, so it is kept even when opening fails.
    rememberFileFolder(dialog, FileFolder::Mailings);
    OpenDocumentFile(dialog.selectedFiles().first());
}

// Created on first use and kept until ExitInstance, so page setup choices last for the run.
QPrinter* CBrevolinApp::printer() {
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return m_printer.get();
}

void CBrevolinApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(printer(), m_pMainWnd);
    runModalDialog(dialog);
}

// Closing the window instead of quitting directly lets the frame's close handling run, and a close
// event can be refused.
void CBrevolinApp::OnAppExit() {
    if (m_pMainWnd)
        m_pMainWnd->close();
}

void CBrevolinApp::OnOpenRecentFile(int index) {
    // A copy, so the path stays intact if opening the file changes the list.
    const QString path = m_recentFiles[index];
    if (path.isEmpty())
        return;
    // A file that cannot be opened any more leaves the list.
    if (!OpenDocumentFile(path))
        m_recentFiles.Remove(index);
}

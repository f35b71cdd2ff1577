#pragma once
// What the application object needs from the mailing documents: the document code installs one
// of these with CBrevolinApp::setDocManager before InitInstance. Until it does, New opens
// nothing and a file named on the command line, dropped on the window or picked from the Open
// dialog is accepted and left unopened.
#include <QString>

class IDocumentManager {
public:
    virtual ~IDocumentManager() = default;

    // A new mailing ("Message1", "Message2", ...). False when it could not be made.
    virtual bool OnFileNew() = 0;
    // Opens the mailing in a file, or activates its window when it is open already. False when
    // it could not be opened (the document code has told the user why). A mailing opened or
    // saved under a name goes on the recent file list through CBrevolinApp::AddToRecentFileList.
    virtual bool OpenDocumentFile(const QString& path) = 0;
    // Before the program ends: asks about every changed mailing; false keeps the program running.
    virtual bool SaveAllModified() { return true; }
};

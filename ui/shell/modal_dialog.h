#pragma once
// Running a modal dialog the way every command of the program does: the program's icon on it,
// its own event loop, and afterwards the tool-tip setting applied again, since the dialog may have
// changed it (the Options dialog) or a box inside it may have left the tool tips off.
//
//     CAboutDlg dlg(mainWindow);
//     runModalDialog(dlg);
//
// Header only, so that every window library can use it without linking the shell. UI thread only;
// a worker reaches a dialog through runOnUiThread.
#include "core/platform/tooltips.h"
#include "ui/res/icons.h"

#include <QDialog>

// Returns what QDialog::exec returns (QDialog::Accepted, QDialog::Rejected, or a done() code).
inline int runModalDialog(QDialog& dlg) {
    setDialogIcon(&dlg);
    const int result = dlg.exec();
    ApplyToolTipSetting();
    return result;
}

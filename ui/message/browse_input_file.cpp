#include "ui/message/browse_input_file.h"

#include "ui/res/file_dialogs.h"
#include "ui/shell/modal_dialog.h"

#include <QFileDialog>

QString browseInputFile(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Input File"), QString(),
                       QStringLiteral("Text Files (*.txt);;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepareFileDialog(dialog, FileFolder::InputFiles);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    rememberFileFolder(dialog, FileFolder::InputFiles);
    return dialog.selectedFiles().first();
}

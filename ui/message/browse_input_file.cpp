#include "ui/message/browse_input_file.h"

#include "ui/shell/modal_dialog.h"

#include <QFileDialog>

QString BrowseInputFile(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Input File"), QString(),
                       QStringLiteral("Text Files (*.txt);;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

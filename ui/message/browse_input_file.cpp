/*
 * Asks for one existing file through a modal open dialog and returns its path, handling the input
 * file folder before and after the dialog runs.
 */
#include "ui/message/browse_input_file.h"

#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include "ui/res/file_dialogs.h"
#include "ui/shell/modal_dialog.h"

#include <QFileDialog>

QString browseInputFile(QWidget* parent) {
    // Qt splits the filter string at ";;"; the text filter comes first and is therefore the one
    // initially active.
    QFileDialog dialog(parent, qtFromCore(LoadString(IDS_INPUT_FILE_TITLE)), QString(),
                       qtFromCore(LoadString(IDS_FILTER_TEXT_FILES)) + QStringLiteral(";;") +
                           qtFromCore(LoadString(IDS_FILTER_ALL_FILES)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepareFileDialog(dialog, FileFolder::InputFiles);
    // The emptiness test also protects first() below, which needs a non-empty list.
    if (runModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Reached only after a file was chosen, so cancelling does not record a folder.
    rememberFileFolder(dialog, FileFolder::InputFiles);
    return dialog.selectedFiles().first();
}

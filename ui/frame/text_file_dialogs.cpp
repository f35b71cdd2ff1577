/*
 * Lets the user choose a file to import or export and moves its contents between disk and a string
 * in one piece. ReadTextFile and WriteTextFile join two steps: chooseFile yields a path, an empty
 * one ending the command without a message, and readWholeFile or writeWholeFile does the disk
 * work, whose failure is shown in a box. The replaceable chooser is the one state kept between
 * calls; while set, it takes the place of the Qt dialog.
 */
#include "ui/frame/text_file_dialogs.h"

#include "core/platform/file_replace.h"
#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "ui/res/file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

constexpr unsigned kFileExceptionId = 10000;

// Starts out empty, which chooseFile takes to mean the Qt dialog. The reference lets
// setTextFileChooser replace the stored function.
TextFileChooser& chooser() {
    static TextFileChooser current;
    return current;
}

// "All Files" matches every name: on this system many files have no dot in their name.
// Import CSV opens spreadsheets too; Export CSV writes CSV only.
QStringList filters(FileKind kind, bool save) {
    const QString all = qtFromCore(LoadString(IDS_FILTER_ALL_FILES));
    if (kind == FileKind::Csv && !save)
        return {qtFromCore(LoadString(IDS_FILTER_CSV_AND_SHEETS)),
                qtFromCore(LoadString(IDS_FILTER_CSV_FILES)), all};
    if (kind == FileKind::Csv)
        return {qtFromCore(LoadString(IDS_FILTER_CSV_FILES)), all};
    return {qtFromCore(LoadString(IDS_FILTER_TEXT_FILES)), all};
}

} // namespace

QString chooseFile(QWidget* parent, bool save, FileKind kind) {
    if (chooser())
        return chooser()(parent, save, kind);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters(kind, save));
    dialog.setDefaultSuffix(kind == FileKind::Csv ? QStringLiteral("csv") : QStringLiteral("txt"));
    const FileFolder folder = kind == FileKind::Csv ? FileFolder::CsvFiles : FileFolder::TextFiles;
    prepareFileDialog(dialog, folder);
    const int result = dialog.exec();
    // Cancelling returns before rememberFileFolder, so a folder is remembered here only once a
    // file was chosen in it.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    rememberFileFolder(dialog, folder);
    return dialog.selectedFiles().constFirst();
}

namespace {

void fileException() {
    showBoxById(kFileExceptionId);
}

} // namespace

void showReadError(const QString& path, const QString& reason) {
    // The strings made by coreFromQt live until the whole statement ends, so the c_str pointers
    // stay valid while formatString reads them.
    showBox(formatString(LoadString(IDS_FILE_EXCEPTION_REASON).c_str(),
                         coreFromQt(QFileInfo(path).fileName()).c_str(),
                         coreFromQt(reason).c_str()));
}

TextFileChooser setTextFileChooser(TextFileChooser next) {
    // The old chooser goes back to the caller, who can reinstall it by passing it in again.
    TextFileChooser previous = std::move(chooser());
    chooser() = std::move(next);
    return previous;
}

bool readWholeFile(const QString& path, std::string& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    std::string data;
    if (size > 0)
        data.reserve(static_cast<size_t>(size));
    // Read to the end rather than trusting the size: a file may grow or be a pipe.
    char buffer[65536];
    for (;;) {
        // A regular file of 150000 bytes arrives as 65536, 65536 and 18928 bytes, then 0 marks the
        // end. A negative count is an error, and what was read so far is dropped.
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) {
            if (error)
                *error = file.errorString();
            return false;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    // The caller's string is touched only here, after the end was reached, so a failed read leaves
    // it alone.
    bytes = std::move(data);
    return true;
}

bool writeWholeFile(const QString& path, const std::string& bytes) {
    // As every save: a new file renamed over the old one, which a failure leaves as it was.
    return replaceFileContents(QFile::encodeName(path).toStdString(), bytes).ok();
}

int ReadTextFile(QWidget* parent, std::string& text) {
    const QString path = chooseFile(parent, false);
    if (path.isEmpty()) {
        ApplyToolTipSetting();
        return 0;
    }
    std::string bytes;
    QString error;
    if (!readWholeFile(path, bytes, &error)) {
        showReadError(path, error);
        return 0;
    }
    text = std::move(bytes);
    return 1;
}

int WriteTextFile(QWidget* parent, const std::string& text) {
    const QString path = chooseFile(parent, true);
    if (path.isEmpty()) {
        ApplyToolTipSetting();
        return 0;
    }
    // writeWholeFile answers only yes or no, so this message carries no reason, unlike the one
    // after a failed read.
    if (!writeWholeFile(path, text)) {
        fileException();
        return 0;
    }
    return 1;
}

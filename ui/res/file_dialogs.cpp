#include "ui/res/file_dialogs.h"

#include "core/platform/qt_text.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

namespace {

// Big enough for a name column of about forty characters beside size, type and date.
constexpr int kDialogWidth = 780;
constexpr int kDialogHeight = 480;

// Every column but the name is as wide as its widest entry, also as the sizes and dates come in
// after the folder has been read; the name takes the rest.
void sizeColumns(QTreeView* view) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    if (header->count() == 0)
        return;
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

} // namespace

const StringSetting& fileFolderSetting(FileFolder kind) {
    switch (kind) {
    case FileFolder::Mailings:
        return profile::MailingFolder;
    case FileFolder::TextFiles:
        return profile::TextFileFolder;
    case FileFolder::CsvFiles:
        return profile::CsvFileFolder;
    case FileFolder::InputFiles:
        return profile::InputFileFolder;
    case FileFolder::LogFiles:
        return profile::LogFileFolder;
    case FileFolder::CaFiles:
        return profile::CaFileFolder;
    }
    return profile::TextFileFolder;
}

QString lastFileFolder(FileFolder kind) {
    const QString folder = qtFromCore(GetProfileString(fileFolderSetting(kind)));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

void rememberFileFolderOf(const QString& path, FileFolder kind) {
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        keepProfileString(fileFolderSetting(kind), coreFromQt(QDir::cleanPath(folder)));
}

void prepareFileDialog(QFileDialog& dialog, FileFolder kind) {
    if (const QString folder = lastFileFolder(kind); !folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(dialog.size().expandedTo(QSize(kDialogWidth, kDialogHeight)));
    // The program's own dialog has a details view to size; a desktop's native one sizes itself.
    auto* view = dialog.findChild<QTreeView*>();
    if (!view)
        return;
    sizeColumns(view);
    // The header may learn of its columns only once the model has them.
    if (QAbstractItemModel* model = view->model())
        QObject::connect(model, &QAbstractItemModel::columnsInserted, view,
                         [view] { sizeColumns(view); });
}

void rememberFileFolder(const QFileDialog& dialog, FileFolder kind) {
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        rememberFileFolderOf(files.constFirst(), kind);
}

#pragma once
// What every file dialog of the program shares: it opens in the folder last used for its kind of
// file (the working folder the first time), in the details view with columns wide enough to read
// names, sizes and dates, and the folder of the file the user chose is kept in the profile for the
// next dialog of that kind.
//
//   QFileDialog dialog(parent, caption, QString(), filter);
//   prepareFileDialog(dialog, FileFolder::TextFiles);
//   if (runModalDialog(dialog) == QDialog::Accepted) {
//       rememberFileFolder(dialog, FileFolder::TextFiles);
//       ...
//   }
#include "core/platform/profile_table.h"

class QFileDialog;
class QString;

enum class FileFolder { Mailings, TextFiles, CsvFiles, InputFiles, LogFiles, CaFiles };

// The profile entry that holds the folder of a kind of file.
const StringSetting& fileFolderSetting(FileFolder kind);

// The folder the next dialog of that kind opens in; empty when none has been used yet (or the
// folder has gone since).
QString lastFileFolder(FileFolder kind);
// Keeps the folder of path as the one the next dialog of that kind opens in.
void rememberFileFolderOf(const QString& path, FileFolder kind);

// Sets the dialog's folder, view and size; the columns are sized once it shows its folder.
void prepareFileDialog(QFileDialog& dialog, FileFolder kind);
// After OK: keeps the folder of the first chosen file.
void rememberFileFolder(const QFileDialog& dialog, FileFolder kind);

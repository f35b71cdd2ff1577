#pragma once
// The file dialogs and file access of the import and export commands: a text file is chosen with
// the open or save dialog (filters "Text Files (*.txt)" and "All Files"), then read whole or
// written whole. A file that cannot be read says why (the system's reason); one that cannot be
// written gives message 10000 ("A file exception occured."); either changes nothing: an export that
// fails leaves any earlier file as it was, since the new one replaces it only once it is written
// completely.
#include <QString>

#include <functional>
#include <string>

class QWidget;

// 1 when a file was chosen and read whole into text; 0 when the user cancelled or reading failed
// (text unchanged).
int ReadTextFile(QWidget* parent, std::string& text);
// 1 when a file was chosen and text was written to it; 0 when the user cancelled or writing
// failed, which it has told the user.
int WriteTextFile(QWidget* parent, const std::string& text);

// What a file dialog offers: text files ("Text Files (*.txt)", suffix "txt") or CSV files
// ("CSV Files (*.csv)", suffix "csv"; for opening, first with the spreadsheets Import CSV reads
// too), each with "All Files" besides.
enum class FileKind { Text, Csv };

// Asks for a file to open or to save; an empty name means cancelled (nothing else is said).
QString chooseFile(QWidget* parent, bool save, FileKind kind = FileKind::Text);

// The function that asks for the file: for saving or for opening; an empty name means cancelled.
// Tests install one that answers with a path; an empty function restores the file dialogs.
using TextFileChooser = std::function<QString(QWidget* parent, bool save, FileKind kind)>;
TextFileChooser setTextFileChooser(TextFileChooser chooser);

// The whole file as bytes; false when it cannot be opened or read, with the system's reason in
// *error when error is given.
bool readWholeFile(const QString& path, std::string& bytes, QString* error = nullptr);
// The message after a file could not be read: "Cannot read the file 'NAME': REASON."
void showReadError(const QString& path, const QString& reason);
// Creates or replaces the file with exactly these bytes; false when that fails (the old file then
// stays as it was).
[[nodiscard]] bool writeWholeFile(const QString& path, const std::string& bytes);

#pragma once
// The Browse buttons of the insert dialogs: a file-open dialog titled "Input File" for text files
// or any file that exists.
#include <QString>

class QWidget;

// The chosen file's full path; empty when the user cancels.
QString browseInputFile(QWidget* parent);

#pragma once
// Builds a dialog or form view from its template (res/dialog_template.h): the dialog font, the
// size, every control at its rectangle converted with that font's dialog units, in table order
// (which is the tab order), each with its objectName and its id for dlgControl. A dialog also gets
// its caption, the program's icon, a fixed size and dialogWindowFlags(). Static texts are always
// plain text.
//
//     CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
//         buildDialog(this, kAboutDlg);
//         connect(dlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this,
//         &QDialog::accept);
//     }
//
// Controls of kind Custom come from the factory registered under their window class (a split list
// box, a field list); an unregistered class gives an empty placeholder widget and a warning.
#include "ui/res/dialog_template.h"

#include <QWidget>

#include <functional>
#include <string>

class QComboBox;
class QListWidget;

void buildDialog(QWidget* host, const DlgTemplate& t);

// The window flags of a dialog: caption, system menu and close box, no minimise or maximise box.
// buildDialog gives them to every DlgFrame::Dialog host; message boxes use them too.
Qt::WindowFlags dialogWindowFlags();

// The control built for id among host's controls (the first one for IDC_STATIC); nullptr when
// there is none or it is not a W.
QWidget* dlgItemWidget(const QWidget* host, int id);
template <class W> W* dlgControl(const QWidget* host, int id) {
    return qobject_cast<W*>(dlgItemWidget(host, id));
}

// The id a control was built with; 0 for a widget the builder did not make.
int dlgItemId(const QWidget* control);

// The objectName a control gets when its table row names none.
std::string dlgDefaultName(int id);

// Makes the widget for a Custom control; the builder then names and places it.
using DlgControlFactory = std::function<QWidget*(QWidget* parent, const DlgItem& item)>;
// Registers (or, with an empty factory, removes) the factory of a window class. UI thread only.
void registerDlgControlClass(const std::string& windowClass, DlgControlFactory factory);

// Adds a text to a combo box or list box, in sorted place (ignoring case, as the box sorts) when
// its template gives DlgStyle::Sort; returns the index it got.
int dlgAddString(QComboBox* box, const QString& text);
int dlgAddString(QListWidget* box, const QString& text);

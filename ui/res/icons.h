#pragma once
// The program's icons and tool-bar images, drawn in code.
#include "core/platform/win_types.h"

#include <QIcon>
#include <QImage>
#include <QPalette>

class QWidget;

// Icon 128, the application's icon, at size x size pixels. Needs no application object, so that
// the build can write it out for the desktop files.
QImage appIconImage(int size);
// Icon 128 in the sizes the desktop asks for (16, 24, 32, 48, 64).
QIcon appIcon();
// Icon 129, the mailing document's icon (the mailing windows and the file type).
QImage mailingIconImage(int size);
QIcon mailingIcon();

// Width and height of a tool-bar button image.
inline constexpr int kToolBarImageWidth = 16;
inline constexpr int kToolBarImageHeight = 15;
// The 16 x 15 image of a tool-bar command; a transparent image for a command without one.
QImage toolBarImage(UINT id);
QIcon toolBarIcon(UINT id);
// Whether a palette is a dark one: its window colour is darker than its text.
bool isDarkPalette(const QPalette& palette);
// The button's glyph for a tool bar in this palette: on a dark one, the black outlines and strokes
// are drawn in the palette's button text colour, so that they stand out from the bar.
QImage toolBarImage(UINT id, const QPalette& palette);
QIcon toolBarIcon(UINT id, const QPalette& palette);

// Sets the application icon as a window's large and small icon; every dialog calls it when it
// opens.
void setDialogIcon(QWidget* dialog);

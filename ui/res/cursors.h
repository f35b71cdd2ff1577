#pragma once
// The program's cursors, drawn in code.
#include "core/platform/win_types.h"

#include <QCursor>
#include <QImage>

inline constexpr UINT IDC_SPLIT_COLUMNS = 137;

// Cursor 137, the column-resize cursor: 32 x 32 pixels, monochrome, hot spot (15, 15). Two short
// parallel vertical bars with a horizontal double-headed arrow through them, black with a white
// rim so that it shows on any background. Needs a QGuiApplication.
QCursor splitColumnsCursor();
// Its black pixels (color 1) and its opaque pixels (the black ones and the rim), as 32 x 32
// monochrome images; needs no application object.
QImage splitColumnsCursorShape();
QImage splitColumnsCursorMask();

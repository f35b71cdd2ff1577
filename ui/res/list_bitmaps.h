#pragma once
// The five 12 x 12 bitmaps of the list controls' state cells, drawn in code: each a small sunken
// square (dark grey edge top and left, white edge bottom and right).
//
//   painter.drawImage(left, top, listBitmap(IDB_ACTIVE));
#include "core/platform/win_types.h"

#include <QImage>

inline constexpr UINT IDB_MARKED = 141;   // white with a black diagonal cross
inline constexpr UINT IDB_UNMARKED = 142; // white
inline constexpr UINT IDB_PREVIEW = 146;  // light grey with a black magnifying glass
inline constexpr UINT IDB_INACTIVE = 147; // solid red
inline constexpr UINT IDB_ACTIVE = 148;   // solid green

inline constexpr int kListBitmapSize = 12;

// The bitmap with the given number; a null image for any other number. Drawn once and shared.
const QImage& listBitmap(UINT id);

#pragma once
// Where the mailing windows go inside the main frame's MDI area when they are not maximised.
//
// A window's normal size is three quarters of the area, never less than its usable minimum (what
// its widget needs, as the widget's minimum size says, with the title bar and the frame), so that
// a restored or cascaded mailing window shows every pane. Cascade gives each window that size,
// one title bar lower and further right than the one before; Tile stacks the windows one above the
// other at the area's full width (the horizontal tiling of the Window menu), each as high as an
// equal share of the area, or its minimum when that share is smaller (the area then scrolls).
// Both leave minimised windows where they are, in their row along the bottom, and keep it clear.
// A window restored from maximised or minimised that has never had a normal place, or whose
// place is too small, gets the normal size of its slot.
#include <QRect>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;

// What the window needs to show its widget whole, title bar and frame included.
QSize usableMinimumSize(const QMdiSubWindow& window);
// Three quarters of the area's visible part, at least the usable minimum.
QSize normalWindowSize(const QMdiArea& area, const QMdiSubWindow& window);
// The normal place of the window that comes slot-th in a cascade.
QRect cascadeSlotRect(const QMdiArea& area, const QMdiSubWindow& window, int slot);

// Window > Cascade (57650).
void cascadeWindows(QMdiArea& area);
// Window > Tile (57651).
void tileWindowsHorizontally(QMdiArea& area);
// Window > Arrange Icons (57649): the minimised windows in rows along the bottom, left to right,
// row above row when one row is full.
void arrangeIcons(QMdiArea& area);

// Makes window keep a usable normal size from now on (see above).
void keepNormalSizeUsable(QMdiSubWindow& window);

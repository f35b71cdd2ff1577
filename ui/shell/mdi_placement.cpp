#include "ui/shell/mdi_placement.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

namespace {

// Set on a window once it has had a normal place of its own.
constexpr const char* kPlacedProperty = "brevolinNormalPlaced";

// The windows a Cascade or a Tile places, in the order they were opened.
QList<QMdiSubWindow*> placedWindows(const QMdiArea& area) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder))
        if (!w->isHidden() && !w->isMinimized())
            windows.append(w);
    return windows;
}

bool anyMinimised(const QMdiArea& area) {
    for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder))
        if (!w->isHidden() && w->isMinimized())
            return true;
    return false;
}

int titleBarHeight(const QMdiSubWindow& window) {
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    return std::max(1, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window));
}

// The visible part of the area that windows are placed in; the row of minimised windows along the
// bottom stays clear.
QRect placementRect(const QMdiArea& area) {
    QRect rect = area.viewport()->rect();
    if (anyMinimised(area)) {
        int iconHeight = 0;
        for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder))
            if (!w->isHidden() && w->isMinimized())
                iconHeight = std::max(iconHeight, w->height());
        rect.setBottom(std::max(rect.top(), rect.bottom() - iconHeight));
    }
    return rect;
}

void placeNormal(QMdiSubWindow& window, const QRect& rect) {
    if (window.isMaximized() || window.isMinimized())
        window.showNormal();
    window.setGeometry(rect);
    window.setProperty(kPlacedProperty, true);
}

} // namespace

QSize usableMinimumSize(const QMdiSubWindow& window) {
    QSize content;
    if (const QWidget* widget = window.widget())
        content = widget->minimumSize().expandedTo(widget->minimumSizeHint());
    QMargins margins;
    if (const QLayout* layout = window.layout())
        margins = layout->contentsMargins();
    // A minimised window's layout may have given up its margins: use the style's own figures.
    if (margins.top() <= 0) {
        const int frame =
            window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
        margins = QMargins(frame, titleBarHeight(window), frame, frame);
    }
    return content.grownBy(margins).expandedTo(QSize(1, 1));
}

QSize normalWindowSize(const QMdiArea& area, const QMdiSubWindow& window) {
    const QSize visible = area.viewport()->size();
    return QSize(visible.width() * 3 / 4, visible.height() * 3 / 4)
        .expandedTo(usableMinimumSize(window));
}

QRect cascadeSlotRect(const QMdiArea& area, const QMdiSubWindow& window, int slot) {
    const QRect domain = placementRect(area);
    const QSize size = normalWindowSize(area, window);
    const int step = titleBarHeight(window);
    // As many steps as fit before a window would reach past the area; then from the top again.
    const int room = std::min(domain.width() - size.width(), domain.height() - size.height());
    const int steps = std::max(1, room / step + 1);
    const int offset = (std::max(0, slot) % steps) * step;
    return QRect(domain.topLeft() + QPoint(offset, offset), size);
}

void cascadeWindows(QMdiArea& area) {
    QMdiSubWindow* active = area.activeSubWindow();
    const QList<QMdiSubWindow*> windows = placedWindows(area);
    // Restored first, so that the area no longer lays out a maximised window while they move.
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized())
            w->showNormal();
    int slot = 0;
    for (QMdiSubWindow* w : windows) {
        placeNormal(*w, cascadeSlotRect(area, *w, slot++));
        w->raise();
    }
    if (active && windows.contains(active))
        area.setActiveSubWindow(active);
}

void tileWindowsHorizontally(QMdiArea& area) {
    QMdiSubWindow* active = area.activeSubWindow();
    const QList<QMdiSubWindow*> windows = placedWindows(area);
    if (windows.isEmpty())
        return;
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized())
            w->showNormal();
    const QRect domain = placementRect(area);
    const int n = static_cast<int>(windows.size());
    int minHeight = 1;
    int minWidth = 1;
    for (QMdiSubWindow* w : windows) {
        minHeight = std::max(minHeight, usableMinimumSize(*w).height());
        minWidth = std::max(minWidth, usableMinimumSize(*w).width());
    }
    const int share = domain.height() / n;
    const int height = std::max(share, minHeight);
    const int width = std::max(domain.width(), minWidth);
    int top = domain.top();
    for (int i = 0; i < n; ++i) {
        // The last window takes what the equal shares leave over.
        const bool last = i == n - 1;
        const int h = last && height == share ? domain.bottom() + 1 - top : height;
        placeNormal(*windows[i], QRect(domain.left(), top, width, h));
        top += h;
    }
    if (active && windows.contains(active))
        area.setActiveSubWindow(active);
}

void arrangeIcons(QMdiArea& area) {
    const QRect visible = area.viewport()->rect();
    int x = 0;
    int bottom = visible.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized() || w->isHidden())
            continue;
        const QSize s = w->size();
        if (x > 0 && x + s.width() > visible.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, bottom - s.height());
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
    }
}

void keepNormalSizeUsable(QMdiSubWindow& window) {
    // Nor can the user drag it smaller (a minimised window is exempt: the area takes care of that).
    window.setMinimumSize(usableMinimumSize(window));
    QObject::connect(
        &window, &QMdiSubWindow::windowStateChanged, &window,
        [w = &window](Qt::WindowStates oldState, Qt::WindowStates newState) {
            constexpr Qt::WindowStates away = Qt::WindowMaximized | Qt::WindowMinimized;
            // The window's own area, asked anew: while the main window is destroyed the area is
            // half gone, and a pointer kept from before would be used as the area it no longer
            // is (the sub-windows change state as they are taken down).
            QMdiArea* guardedArea = w->mdiArea();
            if (!guardedArea || (newState & away) || !(oldState & away))
                return;
            // The area has put the window back at the place it had before; a window that never
            // had one (mailing windows open maximised) or had one too small gets its own.
            const QSize minimum = usableMinimumSize(*w);
            const bool placed = w->property(kPlacedProperty).toBool();
            if (placed && w->width() >= minimum.width() && w->height() >= minimum.height())
                return;
            const int slot =
                static_cast<int>(guardedArea->subWindowList(QMdiArea::CreationOrder).indexOf(w));
            placeNormal(*w, cascadeSlotRect(*guardedArea, *w, slot));
        });
}

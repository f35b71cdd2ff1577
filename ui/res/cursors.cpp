/*
 * Draws the column-resize cursor from coordinates into a grid of booleans. The shape image holds
 * the black pixels, the mask image the same pixels grown by one on all sides; both start from one
 * grid, so the rim follows when the drawing is changed.
 */
#include "ui/res/cursors.h"

#include <QBitmap>

#include <array>

namespace {

constexpr int kSize = 32;
constexpr int kHot = 15;

using Grid = std::array<std::array<bool, kSize>, kSize>;

Grid blackPixels() {
    Grid g{};
    auto set = [&g](int x, int y) {
        if (x >= 0 && x < kSize && y >= 0 && y < kSize)
            g[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
    };
    // The two bars, a pixel either side of the hot spot, 13 pixels high.
    for (int y = kHot - 6; y <= kHot + 6; ++y) {
        set(kHot - 1, y);
        set(kHot + 1, y);
    }
    // The shaft of the arrow through them.
    for (int x = kHot - 9; x <= kHot + 9; ++x)
        set(x, kHot);
    // Its two heads: widening back from each tip.
    for (int d = 1; d <= 3; ++d) {
        // For d = 1 the columns at x = 7 and x = 23 are three pixels high, for d = 3 those at x =
        // 9 and x = 21 are seven high.
        for (int y = kHot - d; y <= kHot + d; ++y) {
            set(kHot - 9 + d, y);
            set(kHot + 9 - d, y);
        }
    }
    return g;
}

QImage toImage(const Grid& g) {
    QImage image(kSize, kSize, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // A new QImage has uninitialised pixels, so they are all set to white first.
    image.fill(0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (g[static_cast<size_t>(y)][static_cast<size_t>(x)])
                image.setPixel(x, y, 1);
        }
    }
    return image;
}

} // namespace

QImage splitColumnsCursorShape() {
    return toImage(blackPixels());
}

QImage splitColumnsCursorMask() {
    const Grid black = blackPixels();
    Grid mask{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // The range check has to come before the lookup: at x = 0 the neighbour nx is
                    // -1.
                    near = nx >= 0 && nx < kSize && ny >= 0 && ny < kSize &&
                           black[static_cast<size_t>(ny)][static_cast<size_t>(nx)];
                }
            }
            mask[static_cast<size_t>(y)][static_cast<size_t>(x)] = near;
        }
    }
    return toImage(mask);
}

QCursor splitColumnsCursor() {
    // Mask 1 with shape 1 shows black, mask 1 with shape 0 white, mask 0 with shape 0 nothing.
    return QCursor(QBitmap::fromImage(splitColumnsCursorShape()),
                   QBitmap::fromImage(splitColumnsCursorMask()), kHot, kHot);
}

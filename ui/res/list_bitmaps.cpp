#include "ui/res/list_bitmaps.h"

#include <QColor>

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kDarkGrey = qRgb(128, 128, 128);
const QRgb kLightGrey = qRgb(192, 192, 192);
const QRgb kWhite = qRgb(255, 255, 255);

constexpr int kLast = kListBitmapSize - 1;

// The sunken square: the dark edge runs along the top and the left, the white edge along the
// bottom and the right (the white wins the two corners it shares with the dark edge). With an
// inner edge, a light grey line lies just inside the white one.
QImage sunkenSquare(QRgb inside, bool innerEdge) {
    QImage image(kListBitmapSize, kListBitmapSize, QImage::Format_RGB32);
    image.fill(inside);
    for (int i = 0; i < kListBitmapSize; ++i) {
        image.setPixel(i, 0, kDarkGrey);
        image.setPixel(0, i, kDarkGrey);
    }
    if (innerEdge) {
        for (int i = 1; i < kLast; ++i) {
            image.setPixel(i, kLast - 1, kLightGrey);
            image.setPixel(kLast - 1, i, kLightGrey);
        }
    }
    for (int i = 0; i < kListBitmapSize; ++i) {
        image.setPixel(i, kLast, kWhite);
        image.setPixel(kLast, i, kWhite);
    }
    return image;
}

QImage crossedBox() {
    QImage image = sunkenSquare(kWhite, true);
    for (int i = 2; i <= 8; ++i) {
        image.setPixel(i, i, kBlack);
        image.setPixel(10 - i, i, kBlack);
    }
    return image;
}

// A ring in the upper right of the inside and a two-pixel handle towards the lower left.
QImage magnifier() {
    QImage image = sunkenSquare(kLightGrey, true);
    static const int ring[][2] = {{5, 2}, {6, 2}, {7, 2}, {4, 3}, {8, 3}, {4, 4},
                                  {8, 4}, {4, 5}, {8, 5}, {5, 6}, {6, 6}, {7, 6}};
    static const int handle[][2] = {{4, 7}, {3, 7}, {3, 8}, {2, 8}, {2, 9}};
    for (const auto& p : ring)
        image.setPixel(p[0], p[1], kBlack);
    for (const auto& p : handle)
        image.setPixel(p[0], p[1], kBlack);
    return image;
}

} // namespace

const QImage& listBitmap(UINT id) {
    static const QImage marked = crossedBox();
    static const QImage unmarked = sunkenSquare(kWhite, true);
    static const QImage preview = magnifier();
    static const QImage inactive = sunkenSquare(qRgb(255, 0, 0), false);
    static const QImage active = sunkenSquare(qRgb(0, 255, 0), false);
    static const QImage none;
    switch (id) {
    case IDB_MARKED:
        return marked;
    case IDB_UNMARKED:
        return unmarked;
    case IDB_PREVIEW:
        return preview;
    case IDB_INACTIVE:
        return inactive;
    case IDB_ACTIVE:
        return active;
    default:
        return none;
    }
}

/*
 * Draws the program's icons and tool-bar images in code. The two large icons are painted smoothly
 * in a 32-unit design scaled to the size asked for; the tool-bar glyphs are set at fixed pixels
 * through Pixels on a transparent image, with smoothing switched on for some strokes. toolBarImage
 * picks the glyph by command id, and its overload with a palette recolours the finished image for
 * dark windows. The functions that return a QIcon go through QPixmap and so need a
 * QGuiApplication; those that return a QImage do not.
 */
#include "ui/res/icons.h"

#include "ui/res/resource_ids.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QWidget>

namespace {

const QColor kOutline(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kLight(192, 192, 192);
const QColor kYellow(255, 255, 0);
const QColor kDarkYellow(128, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kTeal(0, 128, 128);
const QColor kGreen(0, 160, 0);
const QColor kRed(192, 0, 0);
const QColor kBrown(128, 64, 0);

// The memory of a new QImage is uninitialised, so the transparent fill has to come before any
// drawing.
QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Pixel-exact drawing on a tool-bar image: rectangles and lines cover whole pixels.
class Pixels {
public:
    // The painter stays active on image until this object is destroyed, so image has to outlive
    // it.
    explicit Pixels(QImage& image) : m_p(&image) {
        m_p.setRenderHint(QPainter::Antialiasing, false);
    }
    // For shapes the methods below do not cover. Whoever turns smoothing on here has to turn it
    // off again before calling line or polygon, which count on whole pixels.
    QPainter& painter() { return m_p; }

    // Filled box with a one-pixel outline; x, y, w, h count pixels, outline included.
    void box(int x, int y, int w, int h, const QColor& fill, const QColor& line = kOutline) {
        // The whole box is painted in the line colour and the inside laid over it. A box only one
        // or two pixels wide or high has no inside and stays all outline.
        m_p.fillRect(x, y, w, h, line);
        if (w > 2 && h > 2)
            m_p.fillRect(x + 1, y + 1, w - 2, h - 2, fill);
    }
    void fill(int x, int y, int w, int h, const QColor& c) { m_p.fillRect(x, y, w, h, c); }
    // Both end points are painted: from x = 5 to x = 7 colours three pixels.
    void line(int x1, int y1, int x2, int y2, const QColor& c) {
        m_p.setPen(QPen(c, 1));
        m_p.drawLine(x1, y1, x2, y2);
    }
    void dot(int x, int y, const QColor& c) { m_p.fillRect(x, y, 1, 1, c); }
    // The outline runs through the points themselves, so a shape w pixels wide goes from x to x +
    // w - 1.
    void polygon(const QPolygon& poly, const QColor& fill, const QColor& line = kOutline) {
        m_p.setPen(QPen(line, 1));
        m_p.setBrush(fill);
        m_p.drawPolygon(poly);
        // drawContextHelp strokes an open path after its polygon; a brush left set here would fill
        // that path.
        m_p.setBrush(Qt::NoBrush);
    }

private:
    QPainter m_p;
};

// A sheet with a folded corner and text lines.
void page(Pixels& px, int x, int y, int w, int h, bool lines) {
    // The corner is cut by three pixels: for x = 3, y = 0 and w = 10 the slanted edge goes from
    // (9, 0) to (12, 3). The two lines after it draw the fold inside that corner.
    px.polygon(QPolygon({QPoint(x, y), QPoint(x + w - 4, y), QPoint(x + w - 1, y + 3),
                         QPoint(x + w - 1, y + h - 1), QPoint(x, y + h - 1)}),
               kPaper);
    px.line(x + w - 4, y, x + w - 4, y + 3, kOutline);
    px.line(x + w - 4, y + 3, x + w - 1, y + 3, kOutline);
    // The text starts below the fold and takes every second row: a page at y = 0 with h = 10 gets
    // lines at 5 and 7.
    if (lines)
        for (int ly = y + 5; ly < y + h - 2; ly += 2)
            px.line(x + 2, ly, x + w - 3, ly, kShadow);
}

// A record list: rows with their green (active) or red (inactive) markers.
void records(Pixels& px, int x, int y, int w, int h) {
    px.box(x, y, w, h, kPaper);
    int row = 0;
    // Each record takes two pixel rows and a gap. With y = 0 and h = 15 they start at 2, 5, 8 and
    // 11; the next would start at 14, on the frame, and is left out. The second record is the red
    // one, then every third after it.
    for (int ry = y + 2; ry + 1 < y + h - 1; ry += 3, ++row) {
        px.fill(x + 2, ry, 2, 2, row % 3 == 1 ? kRed : kGreen);
        px.line(x + 5, ry, x + w - 3, ry, kShadow);
        px.line(x + 5, ry + 1, x + w - 4, ry + 1, kShadow);
    }
}

// A horizontal arrow, pointing right when right is true.
void arrow(Pixels& px, int x1, int x2, int y, bool right, const QColor& c) {
    // The shaft is two pixels thick, rows y and y + 1, and x1 and x2 may come in either order.
    px.fill(std::min(x1, x2), y, std::abs(x2 - x1) + 1, 2, c);
    const int tip = right ? std::max(x1, x2) : std::min(x1, x2);
    const int dir = right ? -1 : 1;
    // The head widens back from the tip, and the extra 1 centres it on the two-row shaft. With the
    // tip at x = 9 and y = 6, pointing right, column 8 covers rows 5 to 8 and column 6 rows 3 to
    // 10.
    for (int i = 1; i <= 3; ++i)
        px.line(tip + dir * i, y - i, tip + dir * i, y + 1 + i, c);
}

void envelope(Pixels& px, int x, int y, int w, int h, const QColor& body) {
    px.box(x, y, w, h, body);
    // The two flap lines meet just below the middle: for a box at (4, 3) of 12 x 9 they run from
    // (5, 4) and (14, 4) to (10, 8).
    const int mx = x + w / 2;
    px.line(x + 1, y + 1, mx, y + h / 2 + 1, kOutline);
    px.line(x + w - 2, y + 1, mx, y + h / 2 + 1, kOutline);
}

// The glyph functions from here on use fixed pixel positions, up to about x = 15, and do not
// follow the image size: a change of kToolBarImageWidth or kToolBarImageHeight needs new
// coordinates. Later shapes cover earlier ones, so the order of the calls is the depth of the
// picture.
void drawNew(Pixels& px) {
    page(px, 3, 0, 10, 14, false);
}

void drawOpen(Pixels& px) {
    px.box(1, 2, 6, 3, kYellow);
    px.box(1, 3, 11, 10, kYellow);
    // The open front of the folder goes over the body, so it has to be drawn after it.
    px.polygon(QPolygon({QPoint(4, 7), QPoint(15, 7), QPoint(12, 12), QPoint(1, 12)}), kDarkYellow);
    px.line(9, 1, 12, 1, kOutline);
    px.line(13, 2, 13, 4, kOutline);
    px.dot(12, 1, kOutline);
}

void drawSave(Pixels& px) {
    px.box(1, 1, 14, 13, kTeal);
    px.box(4, 1, 8, 6, kPaper);
    px.line(5, 3, 10, 3, kShadow);
    px.line(5, 5, 10, 5, kShadow);
    px.box(4, 9, 8, 5, kLight);
    px.fill(9, 10, 2, 3, kNavy);
}

void drawUndo(Pixels& px) {
    QPainter& p = px.painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.moveTo(4.5, 6.5);
    path.cubicTo(7, 2.5, 14, 3.5, 13.5, 9);
    path.cubicTo(13, 12, 10, 12.5, 8, 12.5);
    p.setPen(QPen(kNavy, 2, Qt::SolidLine, Qt::FlatCap));
    // The curve is stroked while the painter has no brush yet: drawPath also fills, and with the
    // navy brush set the open curve would become a solid shape.
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawPolygon(QPolygonF({QPointF(1, 9.5), QPointF(2.5, 2.5), QPointF(8, 7)}));
    p.setRenderHint(QPainter::Antialiasing, false);
}

void drawCut(Pixels& px) {
    QPainter& p = px.painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kNavy, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 9.5, 4, 4));
    p.drawEllipse(QRectF(9.5, 9.5, 4, 4));
    p.setPen(QPen(kOutline, 1.2));
    p.drawLine(QPointF(4.5, 9.5), QPointF(10, 1));
    p.drawLine(QPointF(10.5, 9.5), QPointF(5, 1));
    p.setRenderHint(QPainter::Antialiasing, false);
    // The pivot sits a little below the point where the blades cross, about (7.5, 4.9).
    px.dot(7, 6, kShadow);
}

void drawCopy(Pixels& px) {
    page(px, 1, 0, 9, 10, true);
    page(px, 6, 4, 9, 11, true);
}

void drawPaste(Pixels& px) {
    px.box(1, 2, 11, 12, kBrown);
    px.box(4, 0, 5, 4, kLight);
    px.line(5, 1, 7, 1, kShadow);
    page(px, 6, 5, 9, 10, true);
}

void drawPrint(Pixels& px) {
    px.box(4, 0, 8, 6, kPaper);
    px.line(6, 2, 9, 2, kShadow);
    px.line(6, 4, 9, 4, kShadow);
    px.box(1, 5, 14, 7, kLight);
    px.line(2, 7, 13, 7, kPaper);
    px.dot(12, 9, kGreen);
    px.dot(11, 9, kGreen);
    // The printed sheet comes last, because it covers the two lowest rows of the body, 10 and 11.
    px.box(4, 10, 8, 5, kPaper);
}

void drawFont(Pixels& px) {
    // A bold capital A with a small blue a beside it.
    QPainter& p = px.painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The miter join gives the letter a sharp top, and the flat caps end its feet at y = 14.
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPolyline(QPolygonF({QPointF(1, 14), QPointF(5.5, 1.5), QPointF(10, 14)}));
    p.setPen(QPen(kOutline, 1.5));
    // At this height the legs are at about x = 2.6 and x = 8.4; the bar ends just short of them
    // and its square caps close the gap.
    p.drawLine(QPointF(3.2, 9.5), QPointF(7.8, 9.5));
    p.setPen(QPen(kBlue, 1.3));
    p.drawEllipse(QRectF(10.5, 9.5, 3.5, 3.5));
    p.drawLine(QPointF(14.5, 8.5), QPointF(14.5, 14));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// In the four import and export glyphs the arrow points right, and its place tells the direction:
// here it starts left of the sheet and its tip at x = 9 lies inside, while for export it starts
// inside at x = 6 and leaves to x = 15.
void drawImportMessage(Pixels& px) {
    page(px, 6, 0, 10, 15, true);
    arrow(px, 0, 9, 6, true, kGreen);
}

void drawExportMessage(Pixels& px) {
    page(px, 0, 0, 10, 15, true);
    arrow(px, 6, 15, 6, true, kBlue);
}

void drawImportRecords(Pixels& px) {
    records(px, 6, 0, 10, 15);
    arrow(px, 0, 9, 6, true, kGreen);
}

void drawExportRecords(Pixels& px) {
    records(px, 0, 0, 10, 15);
    arrow(px, 6, 15, 6, true, kBlue);
}

void drawSend(Pixels& px) {
    envelope(px, 4, 3, 12, 9, kPaper);
    px.line(0, 5, 2, 5, kNavy);
    px.line(1, 8, 2, 8, kNavy);
    px.line(0, 11, 2, 11, kNavy);
}

void drawMessageOptions(Pixels& px) {
    envelope(px, 0, 4, 12, 9, kPaper);
    // A paper clip over the envelope's corner.
    px.line(12, 1, 12, 9, kNavy);
    px.line(14, 3, 14, 11, kNavy);
    px.line(13, 0, 13, 0, kNavy);
    px.line(12, 9, 13, 10, kNavy);
    px.line(13, 11, 14, 11, kNavy);
    px.line(10, 3, 10, 8, kNavy);
}

void drawAbortSend(Pixels& px) {
    envelope(px, 0, 1, 12, 9, kLight);
    QPainter& p = px.painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QRectF(7, 6, 9, 9));
    p.setPen(QPen(kPaper, 1.6));
    // The strokes cross at (11.5, 10.5), the centre of the red disc; if the disc moves, both have
    // to move with it.
    p.drawLine(QPointF(9.5, 8.5), QPointF(13.5, 12.5));
    p.drawLine(QPointF(13.5, 8.5), QPointF(9.5, 12.5));
    p.setRenderHint(QPainter::Antialiasing, false);
}

void drawContextHelp(Pixels& px) {
    // The arrow pointer with a question mark.
    px.polygon(QPolygon({QPoint(1, 0), QPoint(1, 11), QPoint(4, 8), QPoint(6, 13), QPoint(8, 12),
                         QPoint(6, 7), QPoint(9, 7)}),
               kPaper);
    QPainter& p = px.painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The flat cap ends the stem of the question mark at y = 8, which leaves two free rows above
    // its dot.
    p.setPen(QPen(kNavy, 1.6, Qt::SolidLine, Qt::FlatCap));
    QPainterPath q;
    q.moveTo(10, 3.5);
    q.cubicTo(10, 0.5, 15, 0.5, 15, 3.5);
    q.cubicTo(15, 5.5, 12.5, 5.5, 12.5, 8);
    p.drawPath(q);
    p.setRenderHint(QPainter::Antialiasing, false);
    px.fill(12, 10, 2, 2, kNavy);
}

// One drawing for 16 x 16 to 64 x 64: a stack of letters, the front one with the merge mark.
void drawAppIcon(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing, true);
    // The drawing is laid out on 32 x 32 units, and pen widths scale along: at size 16 a pen of
    // 1.2 is 0.6 pixels wide. The divisor must stay a floating-point number, since 16 / 32 in
    // integers is 0 and would leave nothing to see.
    p.scale(size / 32.0, size / 32.0);
    const QColor edge(40, 50, 90);
    auto letter = [&](qreal x, qreal y, const QColor& body) {
        const QRectF r(x, y, 22, 15);
        p.setPen(QPen(edge, 1.2));
        p.setBrush(body);
        p.drawRoundedRect(r, 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({r.topLeft() + QPointF(1, 1), QPointF(r.center().x(), y + 9),
                                  r.topRight() + QPointF(-1, 1)}));
    };
    // Back to front, each letter four units further left and five lower, and lighter than the one
    // behind it.
    letter(9, 3, QColor(170, 190, 230));
    letter(5, 8, QColor(210, 222, 245));
    letter(1, 13, QColor(255, 255, 250));
    // The merge arrow: a green arrow leaving the stack.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 150, 60));
    QPainterPath arrowPath;
    arrowPath.moveTo(19, 22);
    arrowPath.lineTo(25, 22);
    arrowPath.lineTo(25, 18.5);
    arrowPath.lineTo(31.5, 25);
    arrowPath.lineTo(25, 31.5);
    arrowPath.lineTo(25, 28);
    arrowPath.lineTo(19, 28);
    arrowPath.closeSubpath();
    p.setPen(QPen(QColor(0, 80, 30), 1));
    p.drawPath(arrowPath);
}

void drawMailingIcon(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 32.0, size / 32.0);
    const QColor edge(40, 50, 90);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(5, 1.5), QPointF(21, 1.5), QPointF(27, 7.5), QPointF(27, 30.5),
                             QPointF(5, 30.5)}));
    p.drawPolyline(QPolygonF({QPointF(21, 1.5), QPointF(21, 7.5), QPointF(27, 7.5)}));
    p.setPen(QPen(QColor(120, 120, 140), 1.2));
    // Gives three lines, at 11, 14 and 17; the envelope begins at 20.
    for (qreal y = 11; y < 20; y += 3)
        p.drawLine(QPointF(9, y), QPointF(23, y));
    p.setPen(QPen(edge, 1.2));
    p.setBrush(QColor(210, 222, 245));
    const QRectF env(11, 20, 18, 11);
    // Drawn after the sheet, whose lower right corner it covers; it reaches to x = 29, two units
    // past the sheet's edge.
    p.drawRect(env);
    p.drawPolyline(QPolygonF({QPointF(11.5, 20.5), QPointF(20, 26.5), QPointF(28.5, 20.5)}));
}

// Each size is drawn anew instead of scaled from one picture, which keeps the thin lines clear.
// QIcon does not enlarge a pixmap, so a request above 64 gets the 64-pixel one.
QIcon iconFrom(QImage (*draw)(int)) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(draw(size)));
    return icon;
}

} // namespace

// size has to be at least 1: with 0 the image is null and a painter cannot start on it.
QImage appIconImage(int size) {
    QImage image = blank(size, size);
    QPainter p(&image);
    drawAppIcon(p, size);
    return image;
}

QImage mailingIconImage(int size) {
    QImage image = blank(size, size);
    QPainter p(&image);
    drawMailingIcon(p, size);
    return image;
}

QIcon appIcon() {
    // Drawn on the first call, which therefore has to come after the QGuiApplication is made;
    // later calls return a copy that shares the same pixmaps.
    static const QIcon icon = iconFrom(&appIconImage);
    return icon;
}

QIcon mailingIcon() {
    static const QIcon icon = iconFrom(&mailingIconImage);
    return icon;
}

QImage toolBarImage(UINT id) {
    QImage image = blank(kToolBarImageWidth, kToolBarImageHeight);
    Pixels px(image);
    switch (id) {
    case ID_FILE_NEW:
        drawNew(px);
        break;
    case ID_FILE_OPEN:
        drawOpen(px);
        break;
    case ID_FILE_SAVE:
        drawSave(px);
        break;
    case ID_EDIT_UNDO:
        drawUndo(px);
        break;
    case ID_EDIT_CUT:
        drawCut(px);
        break;
    case ID_EDIT_COPY:
        drawCopy(px);
        break;
    case ID_EDIT_PASTE:
        drawPaste(px);
        break;
    case ID_FILE_PRINT:
        drawPrint(px);
        break;
    case ID_SELECT_FONT:
        drawFont(px);
        break;
    case ID_IMPORT_MESSAGE:
        drawImportMessage(px);
        break;
    case ID_EXPORT_MESSAGE:
        drawExportMessage(px);
        break;
    case ID_IMPORT_RECORDS:
        drawImportRecords(px);
        break;
    case ID_EXPORT_RECORDS:
        drawExportRecords(px);
        break;
    case ID_SEND:
        drawSend(px);
        break;
    case ID_ABORT_SEND:
        drawAbortSend(px);
        break;
    case ID_MESSAGE_OPTIONS:
        drawMessageOptions(px);
        break;
    case ID_CONTEXT_HELP:
        drawContextHelp(px);
        break;
    // An id without a drawing leaves the image fully transparent but not null, so a caller cannot
    // detect it with isNull().
    default:
        break;
    }
    return image;
}

QIcon toolBarIcon(UINT id) {
    return QIcon(QPixmap::fromImage(toolBarImage(id)));
}

// Compares the background with its text instead of with a fixed limit: a window of lightness 40
// with text of 230 is dark, one of 240 with text of 0 is not. Equal values count as light.
bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

QImage toolBarImage(UINT id, const QPalette& palette) {
    // Converted before the test, so both results have the same format. ARGB32 keeps colour and
    // alpha apart, and half-transparent pixels can be recoloured without rounding through
    // premultiplied values.
    QImage image = toolBarImage(id).convertToFormat(QImage::Format_ARGB32);
    if (!isDarkPalette(palette))
        return image;
    // Black and the near-black of smoothed strokes take the ink, keeping their transparency; dark
    // colours (the navy of Undo) are brightened; the rest of a glyph stays as it is.
    const QColor ink = palette.color(QPalette::Active, QPalette::ButtonText);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0 || c.lightness() >= 96)
                continue;
            // kOutline has saturation 0 and lightness 0 and becomes the ink. kNavy has lightness
            // 64 and full saturation, so lighter(200) turns it into a blue near (0, 0, 255).
            // kShadow, with lightness 128, has already been skipped.
            QColor changed = c.hslSaturation() < 64 && c.lightness() < 64 ? ink : c.lighter(200);
            // The ink brings its own alpha; without the pixel's old one the smoothed edges would
            // turn hard.
            changed.setAlpha(c.alpha());
            image.setPixelColor(x, y, changed);
        }
    return image;
}

// The colours are fixed when the icon is made, so after a change of palette it has to be requested
// again.
QIcon toolBarIcon(UINT id, const QPalette& palette) {
    return QIcon(QPixmap::fromImage(toolBarImage(id, palette)));
}

void setDialogIcon(QWidget* dialog) {
    if (dialog)
        dialog->setWindowIcon(appIcon());
}

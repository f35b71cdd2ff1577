/*
 * Keeps the left edge of each column in one array, which painting, hit testing, dragging and the
 * profile all use. Columns are added first, because loading fills only as many positions as there
 * are columns. A press fixes the dragged column and its limits, each move changes the array and
 * repaints header and companion, and the release saves the result. Registration makes the header
 * and its list available to dialog templates.
 */
#include "ui/frame/split_lb.h"

#include "core/platform/profile.h"
#include "core/platform/profile_table.h"
#include "ui/frame/preview_list_box.h"
#include "ui/res/cursors.h"
#include "ui/res/dialog_builder.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdlib>

namespace {

const QColor kBackground(192, 192, 192);
const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);

// A line as the platform draws one: from the first point up to, not including, the second.
// Only horizontal and vertical lines are needed here.
void lineExcludingEnd(QPainter& p, int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2)
        return;
    // QPainter draws both end points of an integer line, so the end is pulled back one pixel
    // towards the start: (0,0) to (10,0) covers x 0 to 9.
    if (x1 == x2)
        p.drawLine(x1, y1, x2, y2 > y1 ? y2 - 1 : y2 + 1);
    else
        p.drawLine(x1, y1, x2 > x1 ? x2 - 1 : x2 + 1, y2);
}

// The integer at the start of s as the C library reads one (blanks, a sign, digits; 0 if none).
int leadingInteger(const std::string& s) {
    // atoi stops at the first character that is not a digit, so the rest of a list can be passed
    // whole: "30,80" gives 30.
    return std::atoi(s.c_str());
}

// The widget a companion paints its rows on.
QWidget* paintSurface(QWidget* companion) {
    // A scroll area shows its rows on the viewport, so updating the area itself would not repaint
    // them. A null companion comes back as null.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(companion))
        return area->viewport();
    return companion;
}

} // namespace

CSplitLB::CSplitLB(QWidget* parent) : QWidget(parent), m_hSplitCursor(splitColumnsCursor()) {
    // Without tracking, moves arrive only while a button is down and the cursor could not change
    // over a grab zone.
    setMouseTracking(true);
    // Tells Qt not to erase the background, which obliges paintEvent to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSplitLB::~CSplitLB() = default;

void CSplitLB::SetCompanion(QWidget* companion, const std::string& profileEntry) {
    // Held in a QPointer, so the header becomes inert by itself when the companion is destroyed.
    m_pCompanion = companion;
    m_profileEntry = profileEntry;
    update();
}

void CSplitLB::AddColumn(const QString& caption) {
    const int n = static_cast<int>(m_columns.size());
    m_columns.push_back(n == 0 ? 0 : m_columns.back() + 10);
    const int w = width();
    // Spaces all columns evenly again, dropping earlier positions: a third column at width 300
    // gives 0, 100 and 200.
    for (int i = 0; i <= n; ++i)
        m_columns[static_cast<size_t>(i)] = i * w / (n + 1);
    m_captions.append(caption);
    update();
}

// The lines "A", "B", an empty line and "C" give the columns A and B. The result 1 says that there
// was text, not that a column was added.
int CSplitLB::CreateColumnsFromText() {
    QString text = m_windowText;
    if (text.isEmpty())
        return 0;
    while (!text.isEmpty()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'));
        if (lf < 0) {
            AddColumn(text);
            text.clear();
        } else if (lf == 0) {
            break;
        } else {
            AddColumn(text.left(lf));
            text = text.mid(lf + 1);
        }
    }
    return 1;
}

void CSplitLB::LoadColumnPositions() {
    if (m_profileEntry.empty())
        return;
    const int n = static_cast<int>(m_columns.size());
    m_columns.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        m_columns[static_cast<size_t>(i)] = 5 * i;
    std::string s = GetProfileString(profile::SplitLBSection, m_profileEntry, "");
    if (s.empty()) {
        // The divisor is n + 1: the last column gets two shares.
        const double share = static_cast<double>(width()) / (n + 1);
        // At width 300 with two columns the edges are 0 and 100, and the last column runs from 100
        // to the right side.
        for (int i = 0; i < n; ++i)
            m_columns[static_cast<size_t>(i)] = static_cast<int>(share * i);
    }
    int j = 0;
    // Stops after n numbers, so surplus stored positions are ignored.
    while (!s.empty() && j < n) {
        m_columns[static_cast<size_t>(j)] = leadingInteger(s);
        ++j;
        const size_t comma = s.find(',');
        s = comma == std::string::npos ? std::string() : s.substr(comma + 1);
    }
    // Fills up a list that is too short: three columns with "0,120" stored give 0, 120 and 125.
    // With nothing stored j is 0 and the even spread stays.
    while (j > 0 && j < n) {
        m_columns[static_cast<size_t>(j)] = m_columns[static_cast<size_t>(j - 1)] + 5;
        ++j;
    }
    SaveColumnPositions();
    update();
    emit columnsChanged();
}

void CSplitLB::SaveColumnPositions() const {
    // Without this test, a header with no columns would replace the stored positions with an empty
    // value.
    if (m_profileEntry.empty() || m_columns.empty())
        return;
    std::string value;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            value += ',';
        value += std::to_string(m_columns[i]);
    }
    keepProfileString(profile::SplitLBSection, m_profileEntry, value);
}

int CSplitLB::grabZoneAt(int x) const {
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // An edge at 100 is grabbed at x 98 or 99. Where the zones of close edges overlap, the
        // lower column wins.
        if (x >= m_columns[i] - 2 && x <= m_columns[i] - 1)
            return static_cast<int>(i);
    }
    return -1;
}

void CSplitLB::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    if (isInert())
        return;
    p.setFont(m_pFont ? *m_pFont : (parentWidget() ? parentWidget()->font() : font()));
    p.setBackgroundMode(Qt::TransparentMode);
    const int l = 0;
    const int t = 0;
    const int r = width();
    const int b = height();
    const QPen white(kWhite, 1);
    const QPen grey(kGrey, 1);
    p.setPen(white);
    lineExcludingEnd(p, l, b - 1, l, t);
    lineExcludingEnd(p, l, t, r - 1, t);
    p.setPen(grey);
    lineExcludingEnd(p, r - 1, t, r - 1, b - 1);
    lineExcludingEnd(p, r - 1, b - 1, l, b - 1);
    const size_t n = m_columns.size();
    for (size_t i = 0; i < n; ++i) {
        const int left = m_columns[i];
        // Stops two pixels before the next edge: with the next edge at 100 the grey line is at 98,
        // background shows at 99 and the next white line is at 100.
        const int right = i + 1 < n ? m_columns[i + 1] - 2 : r - 1;
        p.setPen(white);
        lineExcludingEnd(p, left, t, left, b);
        p.setPen(grey);
        lineExcludingEnd(p, right, t, right, b);
        if (right > left && i < static_cast<size_t>(m_captions.size())) {
            p.setPen(palette().color(QPalette::WindowText));
            // QRect includes both corners, so right - 1 keeps the caption off the grey line.
            p.drawText(QRect(QPoint(left, t), QPoint(right - 1, b - 1)),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                       m_captions[static_cast<qsizetype>(i)]);
        }
    }
}

int CSplitLB::clampDrag(int x) const {
    // std::clamp needs an upper bound not below the lower one. Neighbours at 50 and 51 give the
    // limits 51 and 50, and the edge then stays at 51.
    return std::clamp(x, m_dragMin, std::max(m_dragMin, m_dragMax));
}

void CSplitLB::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || isInert())
        return;
    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber && grabber != this)
        return;
    const int x = event->position().toPoint().x();
    const int i = grabZoneAt(x);
    if (i < 0)
        return;
    const size_t index = static_cast<size_t>(i);
    m_dragIndex = i;
    // The limits keep the edges in strictly rising order: with edges at 0, 100 and 200, the middle
    // one can move from 1 to 199. The last column is bounded by the header's width instead.
    m_dragMin = i == 0 ? 1 : m_columns[index - 1] + 1;
    m_dragMax = index + 1 < m_columns.size() ? m_columns[index + 1] - 1 : width() - 2;
    QWidget* surface = paintSurface(m_pCompanion);
    m_companionTop = 0;
    m_companionBottom = surface ? surface->height() : 0;
    m_lastDragX = x;
}

// Only valid during a drag, since m_dragIndex is used as an index unchecked.
void CSplitLB::moveDraggedEdge(int x) {
    const int edge = clampDrag(x);
    m_columns[static_cast<size_t>(m_dragIndex)] = edge;
    update(QRect(QPoint(m_dragMin, 0), QPoint(m_dragMax, height() - 1)));
    // Starts 5 pixels left of the old or new edge, whichever is further left, so that the old
    // boundary line is painted over: a move from 120 to 100 repaints from 95. m_lastDragX must
    // still hold the old edge here.
    repaintCompanion(std::min(edge, m_lastDragX) - 5, m_dragMax);
    m_lastDragX = edge;
    emit columnsChanged();
}

void CSplitLB::repaintCompanion(int fromX, int toX) {
    QWidget* surface = paintSurface(m_pCompanion);
    if (!surface)
        return;
    // The header and the list sit side by side in one dialog: carry the header's x over.
    const int offset = surface->mapFromGlobal(mapToGlobal(QPoint(0, 0))).x();
    surface->update(QRect(QPoint(fromX + offset, m_companionTop),
                          QPoint(toX + offset, std::max(m_companionTop, m_companionBottom))));
}

void CSplitLB::mouseMoveEvent(QMouseEvent* event) {
    if (isInert())
        return;
    const int x = event->position().toPoint().x();
    // A drag skips the cursor choice below, so the split cursor stays even when the pointer runs
    // past the limits.
    if (isDragging()) {
        moveDraggedEdge(x);
        return;
    }
    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber && grabber != this)
        return;
    const ShownCursor wanted = grabZoneAt(x) >= 0 ? ShownCursor::Split : ShownCursor::Arrow;
    if (wanted != m_hCurrentCursor) {
        setCursor(wanted == ShownCursor::Split ? m_hSplitCursor : m_hArrowCursor);
        m_hCurrentCursor = wanted;
    }
}

void CSplitLB::mouseReleaseEvent(QMouseEvent* event) {
    if (isInert() || !isDragging() || event->button() != Qt::LeftButton)
        return;
    const int edge = clampDrag(event->position().toPoint().x());
    // Stored before m_dragIndex is reset, because the reset ends the drag and loses the column.
    // The limits stay set for the repaint below.
    m_columns[static_cast<size_t>(m_dragIndex)] = edge;
    m_dragIndex = -1;
    update();
    repaintCompanion(std::min(edge, m_lastDragX) - 5, m_dragMax);
    // Positions are saved once, at the end of the drag, not at each move.
    SaveColumnPositions();
    emit columnsChanged();
}

void RegisterSplitLBClass() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerDlgControlClass(kSplitLBClassName, [](QWidget* parent, const DlgItem& item) {
        auto* header = new CSplitLB(parent);
        // The template text is only stored here; columns appear when CreateColumnsFromText or
        // AddColumn is called. A null text becomes empty, for which CreateColumnsFromText returns
        // 0.
        header->setWindowText(item.text ? QString::fromUtf8(item.text) : QString());
        return static_cast<QWidget*>(header);
    });
    registerDlgControlClass(kPreviewListBoxClassName, [](QWidget* parent, const DlgItem&) {
        return static_cast<QWidget*>(new CPreviewListBox(parent));
    });
}

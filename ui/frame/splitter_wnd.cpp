#include "ui/frame/splitter_wnd.h"

#include "ui/res/icons.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

SplitBarHandle::SplitBarHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent) {
    setAttribute(Qt::WA_Hover);
}

void SplitBarHandle::enterEvent(QEnterEvent* event) {
    m_hot = true;
    update();
    QSplitterHandle::enterEvent(event);
}

void SplitBarHandle::leaveEvent(QEvent* event) {
    m_hot = false;
    update();
    QSplitterHandle::leaveEvent(event);
}

void SplitBarHandle::paintEvent(QPaintEvent*) {
    // A raised strip across the whole length of the bar, a shade darker than the panes beside it
    // (light edge, face, dark edge), with a grip of raised dots in the middle. Under the pointer
    // the face takes the highlight colour.
    // The shades are taken from the window colour, so that the bar stands out from the panes
    // whether the palette is light or dark.
    QPainter painter(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    const bool across = orientation() == Qt::Vertical; // a horizontal bar between two rows
    const QColor window = pal.color(QPalette::Window);
    const bool dark = isDarkPalette(pal);
    const QColor plain = dark ? window.lighter(175) : window.darker(125);
    const QColor face = m_hot ? pal.color(QPalette::Highlight) : plain;
    const QColor light = dark ? plain.lighter(150) : pal.color(QPalette::Light);
    const QColor shadow = dark ? window.darker(200) : pal.color(QPalette::Shadow);
    painter.fillRect(r, face);
    if (across) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shadow);
    } else {
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), shadow);
    }
    // Seven dots of 2 x 2 pixels, 5 pixels apart along the bar, each with a light pixel beside.
    constexpr int kDots = 7;
    constexpr int kStep = 5;
    const QColor dot = m_hot ? pal.color(QPalette::HighlightedText) : dark ? light : shadow;
    const int length = (kDots - 1) * kStep + 2;
    for (int i = 0; i < kDots; ++i) {
        QPoint at = across ? QPoint(r.center().x() - length / 2 + i * kStep, r.center().y() - 1)
                           : QPoint(r.center().x() - 1, r.center().y() - length / 2 + i * kStep);
        painter.fillRect(QRect(at + QPoint(1, 1), QSize(2, 2)), light);
        painter.fillRect(QRect(at, QSize(2, 2)), dot);
    }
}

SplitBar::SplitBar(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    setHandleWidth(kBarWidth);
}

QSplitterHandle* SplitBar::createHandle() {
    return new SplitBarHandle(orientation(), this);
}

CSplitterWnd::CSplitterWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Splitter"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rows = new SplitBar(Qt::Vertical, this);
    m_rows->setObjectName(QStringLiteral("RowSplitter"));
    m_rows->setChildrenCollapsible(false);
    layout->addWidget(m_rows);
    for (int row = 0; row < 2; ++row) {
        m_columns[row] = new SplitBar(Qt::Horizontal, m_rows);
        m_columns[row]->setObjectName(QStringLiteral("ColumnSplitter%1").arg(row));
        m_columns[row]->setChildrenCollapsible(false);
        m_rows->addWidget(m_columns[row]);
        connect(m_columns[row], &QSplitter::splitterMoved, this, [this, row] {
            if (m_following)
                return;
            m_idealColumn = m_columns[row]->sizes().value(0, m_idealColumn);
            followColumns(row);
            emit barsMoved();
        });
    }
    // A dragged bar sets the size that row 0 keeps from then on.
    connect(m_rows, &QSplitter::splitterMoved, this, [this] {
        m_idealRow = m_rows->sizes().value(0, m_idealRow);
        emit barsMoved();
    });
    // The lower row takes what the upper one does not need.
    m_rows->setStretchFactor(0, 0);
    m_rows->setStretchFactor(1, 1);
}

CSplitterWnd::~CSplitterWnd() = default;

void CSplitterWnd::setPane(int row, int column, QWidget* view) {
    if (row < 0 || row > 1 || column < 0 || column > 1 || !view)
        return;
    QSplitter* line = m_columns[row];
    // Column 0 before column 1, whichever comes first.
    if (column == 0)
        line->insertWidget(0, view);
    else
        line->addWidget(view);
    line->setStretchFactor(line->indexOf(view), column == 0 ? 0 : 1);
    m_panes[row][column] = view;
}

QWidget* CSplitterWnd::GetPane(int row, int column) const {
    if (row < 0 || row > 1 || column < 0 || column > 1)
        return nullptr;
    return m_panes[row][column];
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
    if (row != 0)
        return;
    m_idealRow = ideal;
    m_minRow = minimum;
    m_laidOut = false;
    applyIdealSizes();
}

void CSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
    if (column != 0)
        return;
    m_idealColumn = ideal;
    m_minColumn = minimum;
    m_laidOut = false;
    applyIdealSizes();
}

void CSplitterWnd::setSecondaryNeeds(int columnWidth, int rowHeight) {
    m_needColumn = std::max(0, columnWidth);
    m_needRow = std::max(0, rowHeight);
}

void CSplitterWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyIdealSizes();
}

void CSplitterWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyIdealSizes();
}

// Row 0 and column 0 keep their ideal size at every layout, as far as the window has room for it,
// and the other row and column take the rest. A window first shown small (a mailing opened into an
// empty main window is shown before it is maximised) therefore gets its panes back when it grows.
void CSplitterWnd::applyIdealSizes() {
    if (!isVisible() || width() <= 0 || height() <= 0)
        return;
    if (!m_laidOut) {
        m_laidOut = true;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                if (QWidget* pane = m_panes[row][column]) {
                    pane->setMinimumWidth(m_minColumn);
                    pane->setMinimumHeight(m_minRow);
                }
    }
    const int handle = m_rows->handleWidth();
    if (m_idealRow >= 0) {
        const int total = std::max(0, m_rows->height() - handle);
        const int room = std::max(m_minRow, total - m_needRow);
        const int top = std::min({m_idealRow, room, total});
        m_rows->setSizes({top, total - top});
    }
    if (m_idealColumn >= 0)
        for (QSplitter* line : m_columns) {
            const int total = std::max(0, line->width() - line->handleWidth());
            const int room = std::max(m_minColumn, total - m_needColumn);
            const int left = std::min({m_idealColumn, room, total});
            line->setSizes({left, total - left});
        }
}

void CSplitterWnd::followColumns(int movedRow) {
    if (m_following)
        return;
    m_following = true;
    m_columns[1 - movedRow]->setSizes(m_columns[movedRow]->sizes());
    m_following = false;
}

#include "ui/frame/splitter_wnd.h"

#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

CSplitterWnd::CSplitterWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Splitter"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rows = new QSplitter(Qt::Vertical, this);
    m_rows->setObjectName(QStringLiteral("RowSplitter"));
    m_rows->setChildrenCollapsible(false);
    layout->addWidget(m_rows);
    for (int row = 0; row < 2; ++row) {
        m_columns[row] = new QSplitter(Qt::Horizontal, m_rows);
        m_columns[row]->setObjectName(QStringLiteral("ColumnSplitter%1").arg(row));
        m_columns[row]->setChildrenCollapsible(false);
        m_rows->addWidget(m_columns[row]);
        connect(m_columns[row], &QSplitter::splitterMoved, this, [this, row] {
            m_idealColumn = m_columns[row]->sizes().value(0, m_idealColumn);
            FollowColumns(row);
        });
    }
    // A dragged bar sets the size that row 0 keeps from then on.
    connect(m_rows, &QSplitter::splitterMoved, this,
            [this] { m_idealRow = m_rows->sizes().value(0, m_idealRow); });
    // The lower row takes what the upper one does not need.
    m_rows->setStretchFactor(0, 0);
    m_rows->setStretchFactor(1, 1);
}

CSplitterWnd::~CSplitterWnd() = default;

void CSplitterWnd::SetPane(int row, int column, QWidget* view) {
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
}

void CSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
    if (column != 0)
        return;
    m_idealColumn = ideal;
    m_minColumn = minimum;
    m_laidOut = false;
}

void CSplitterWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ApplyIdealSizes();
}

void CSplitterWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyIdealSizes();
}

// Row 0 and column 0 keep their ideal size at every layout, as far as the window has room for it,
// and the other row and column take the rest. A window first shown small (a mailing opened into an
// empty main window is shown before it is maximised) therefore gets its panes back when it grows.
void CSplitterWnd::ApplyIdealSizes() {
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
        const int top = std::min(m_idealRow, total);
        m_rows->setSizes({top, total - top});
    }
    if (m_idealColumn >= 0)
        for (QSplitter* line : m_columns) {
            const int total = std::max(0, line->width() - line->handleWidth());
            const int left = std::min(m_idealColumn, total);
            line->setSizes({left, total - left});
        }
}

void CSplitterWnd::FollowColumns(int movedRow) {
    if (m_following)
        return;
    m_following = true;
    m_columns[1 - movedRow]->setSizes(m_columns[movedRow]->sizes());
    m_following = false;
}

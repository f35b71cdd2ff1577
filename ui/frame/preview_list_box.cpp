/*
 * Draws a two-column list of address and value rows. The list owns the items; its model only
 * reports how many there are, and its delegate sends each row back to paintRow(), which reads the
 * item by row number. New items go in through setItems(), which also resets the model.
 */
#include "ui/frame/preview_list_box.h"

#include "core/platform/qt_text.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

namespace {

const QColor kRowColour(192, 192, 192);

class PreviewModel : public QAbstractListModel {
public:
    // Keeps a reference to the list's own vector, not a copy, so the vector object must stay in
    // place while the model is in use.
    explicit PreviewModel(const std::vector<PreviewItem>& items, QObject* parent)
        : QAbstractListModel(parent), m_items(items) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }
    // Supplies no text or other roles, because paintRow() takes the item straight from the list.
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const std::vector<PreviewItem>& m_items;
};

class PreviewDelegate : public QStyledItemDelegate {
public:
    explicit PreviewDelegate(CPreviewListBox* list) : QStyledItemDelegate(list), m_list(list) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(m_list->viewport()->width(), CPreviewListBox::kRowHeight);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        m_list->paintRow(*painter, option.rect, index.row(),
                         (option.state & QStyle::State_HasFocus) != 0);
    }

private:
    CPreviewListBox* m_list;
};

} // namespace

CPreviewListBox::CPreviewListBox(QWidget* parent) : QListView(parent) {
    m_model = new PreviewModel(m_items, this);
    setModel(m_model);
    setItemDelegate(new PreviewDelegate(this));
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::Box);
}

CPreviewListBox::~CPreviewListBox() = default;

// Only the pointer is kept, so the vector must outlive its use here. Values changed in it later
// show at the next repaint.
void CPreviewListBox::setColumns(const std::vector<int>* columns) {
    m_pColumns = columns;
    viewport()->update();
}

void CPreviewListBox::setItems(std::vector<PreviewItem> items) {
    m_items = std::move(items);
    static_cast<PreviewModel*>(m_model)->reset();
}

// The second entry is the x where the value column starts. With no columns, or fewer than two, the
// split is at a third of the width: 300 pixels give 100.
int CPreviewListBox::boundary() const {
    if (m_pColumns && m_pColumns->size() >= 2)
        return (*m_pColumns)[1];
    return viewport()->width() / 3;
}

// Whitens the area that no row covers. The inner block ends this painter before the base class
// opens its own, as a widget can't have two active at once.
void CPreviewListBox::paintEvent(QPaintEvent* event) {
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), Qt::white);
    }
    QListView::paintEvent(event);
}

void CPreviewListBox::paintRow(QPainter& p, const QRect& rect, int row, bool focus) const {
    if (row < 0 || row >= GetCount())
        return;
    const PreviewItem& item = m_items[static_cast<size_t>(row)];
    const int l = rect.left();
    const int t = rect.top();
    // One past the last pixel, unlike QRect::right(): left 0 and width 200 give 200, not 199.
    const int r = rect.left() + rect.width();
    const int b = rect.top() + rect.height();
    const int x = boundary();
    p.save();
    p.fillRect(QRect(l, t, r - l, b - t), kRowColour);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(Qt::black);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // Rectangles as (left, top, right, bottom) with the right and bottom edges outside.
    auto textRect = [](int left, int top, int right, int bottom) {
        // A very narrow column gives a zero size instead of a negative one.
        return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    };
    // With l = 0 and x = 100 the address gets pixels 3 to 94, the two separator lines fall on 97
    // and 99, and the value starts at 103.
    p.drawText(textRect(l + 3, t + 1, x - 5, b - 1), flags, qtFromCore(item.address));
    p.drawText(textRect(x + 3, t + 1, r - 3, b - 1), flags, qtFromCore(item.value));
    p.setPen(QPen(Qt::black, 1));
    // Line ends are inclusive, so stopping at b - 2 leaves the last pixel row to the horizontal
    // line at b - 1.
    p.drawLine(x - 3, t, x - 3, b - 2);
    p.drawLine(x - 1, t, x - 1, b - 2);
    p.drawLine(l, b - 1, r - 1, b - 1);
    if (focus) {
        QPen dotted(Qt::black, 1, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size, so 5
        // is taken off to leave two pixels free on every side.
        p.drawRect(QRect(l + 2, t + 2, r - l - 5, b - t - 5));
    }
    p.restore();
}

/*
 * Shows a one-column table of fixed-height rows and edits a row's text in a line edit laid over
 * it, while derived classes supply the texts, looks and item operations through virtual functions.
 * The delegate passes each row to paintRow. Keys reach handleKey from the list and, through the
 * event filter, from the open edit; what it does not consume goes on to whichever had the focus.
 * At most one edit is open, and m_pEdit tells whether. EndEdit writes to the row selected at that
 * moment, so it has to run before the selection moves or rows are inserted.
 */
#include "ui/records/in_place_list_box.h"

#include "core/platform/qt_text.h"
#include "ui/records/notify_edit.h"
#include "ui/res/list_bitmaps.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <limits>

namespace {

const QColor kRowGrey(192, 192, 192);
// Under the found text: a marker colour that stays clear when the row is selected (inverted).
const QColor kFoundMarker(255, 255, 0);

// Every row is painted by its list; the delegate only hands the row over.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(InPlaceListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        m_list->paintRow(painter, option.rect, index.row(),
                         option.state.testFlag(QStyle::State_Selected),
                         option.state.testFlag(QStyle::State_HasFocus));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The width is the client area's: the view stretches narrower items to it.
        return QSize(1, InPlaceListBox::kRowHeight);
    }

private:
    InPlaceListBox* m_list;
};

// Inverts the colours of a rectangle, as the selection and the previewed magnifier show.
void invertRect(QPainter* painter, const QRect& rect) {
    // XOR with white turns each channel v into 255 - v: the row grey 192 becomes 63, and a second
    // call restores it.
    if (rect.isEmpty())
        return;
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter->fillRect(rect, Qt::white);
    painter->restore();
}

// The dotted focus frame: every other pixel of the frame inverted, so drawing it twice removes it.
void drawFocusRect(QPainter* painter, const QRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    for (int x = l; x <= r; x += 2) {
        painter->fillRect(x, t, 1, 1, Qt::white);
        if (b != t && ((x - l) + (b - t)) % 2 == 0)
            painter->fillRect(x, b, 1, 1, Qt::white);
    }
    // The first and last pixel rows are left to the loop above: a corner inverted twice would
    // disappear.
    for (int y = t + 1; y < b; ++y) {
        if ((y - t) % 2 == 0)
            painter->fillRect(l, y, 1, 1, Qt::white);
        if (r != l && ((r - l) + (y - t)) % 2 == 0)
            painter->fillRect(r, y, 1, 1, Qt::white);
    }
    painter->restore();
}

// Home, End, Left and Right are left out on purpose: with an edit open they move its caret, not
// the selected row.
bool isMoveKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown;
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

} // namespace

InPlaceListBox::InPlaceListBox(int stateCells, QWidget* parent)
    : QTableView(parent), m_stateCells(stateCells) {
    setItemDelegate(new RowDelegate(this));
    // One column as wide as the client area, rows of a fixed height: the view finds a row by
    // arithmetic, so a million rows cost no more than ten.
    setShowGrid(false);
    setWordWrap(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // The minimum is lowered before the default size is set, because the style's own minimum could
    // otherwise make the rows higher than kRowHeight.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view's own editors stay off; editing goes through BeginEdit and EndEdit alone.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that is always there keeps the client width, and with it the cell positions,
    // the same as rows come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFocusPolicy(Qt::StrongFocus);
    // The area below the last row is white.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
}

InPlaceListBox::~InPlaceListBox() = default;

// Gives the row's full width in viewport coordinates, or an empty rectangle for a row outside the
// list, which callers use as their test. The width is set after the left edge because setLeft
// changes it.
QRect InPlaceListBox::rowRect(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount())
        return QRect();
    QRect rect = visualRect(model()->index(row, 0));
    rect.setLeft(0);
    rect.setWidth(viewport()->width());
    return rect;
}

int InPlaceListBox::topRow() const {
    const QModelIndex top = indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

// Of the delegate's rectangle only the top is used; the rest follows from the viewport width and
// kRowHeight. The order of drawing counts: background, text, cells and lines first, then the
// inversions, which act on what is already there.
void InPlaceListBox::paintRow(QPainter* painter, const QRect& itemRect, int row, bool selected,
                              bool focus) const {
    // Right and bottom are exclusive, as the row geometry counts them.
    const int L = 0;
    const int T = itemRect.top();
    const int R = viewport()->width();
    const int B = T + kRowHeight;
    const int w = stateWidth();
    const RowLook look = rowLook(row);

    painter->save();
    painter->fillRect(QRect(L, T, R - L, B - T), kRowGrey);

    // These corners are inclusive, hence the extra -1 on each. With a client width of 300 and a
    // state width of 40, text spans x 2 to 257 and the dividing line lies at 260.
    const QRect textRect(QPoint(L + 2, T + 1), QPoint(R - w - 2 - 1, B - 1 - 1));
    if (textRect.width() > 0) {
        painter->save();
        painter->setClipRect(textRect);
        // The marker is drawn before the text so that it lies under it. The outline is one pixel
        // smaller each way because drawRect extends one pixel beyond the given width and height.
        if (row == m_foundRow) {
            const QRect found = foundRectIn(textRect, row);
            painter->fillRect(found, kFoundMarker);
            painter->setPen(Qt::black);
            painter->drawRect(found.adjusted(0, 0, -1, -1));
        }
        const QFontMetrics fm(font());
        int left = textRect.left();
        // The runs follow one another by their measured width; once one would start beyond the
        // text area, the remaining ones are not drawn.
        for (const TextRun& run : look.runs) {
            if (left > textRect.right())
                break;
            if (run.text.empty())
                continue;
            const QString text = qtFromCore(run.text);
            painter->setPen(run.colour);
            const QRect runRect(left, textRect.top(), textRect.right() - left + 1,
                                textRect.height());
            painter->drawText(runRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            left += fm.horizontalAdvance(text);
        }
        painter->restore();
    }

    const int cellsLeft = R - w;
    const int bitmapTop = ((T + 1) + (B - 1) - kListBitmapSize) / 2;
    for (int cell = 0; cell < static_cast<int>(look.cellBitmaps.size()); ++cell) {
        const int x1 = cellsLeft + cell * kCellWidth;
        const int x2 = x1 + kCellWidth;
        const int bitmapLeft = (x1 + x2 - kListBitmapSize) / 2;
        painter->drawImage(bitmapLeft, bitmapTop, listBitmap(look.cellBitmaps[cell]));
        if (cell == look.invertedCell)
            invertRect(painter, QRect(bitmapLeft, bitmapTop, kListBitmapSize, kListBitmapSize));
    }

    painter->fillRect(QRect(L, B - 1, R - L, 1), Qt::black);
    painter->fillRect(QRect(cellsLeft, T, 1, B - T), Qt::black);

    if (selected)
        invertRect(painter, QRect(QPoint(L + 1, T + 1), QPoint(R - w - 1, B - 1 - 1)));
    if (focus)
        drawFocusRect(painter, QRect(QPoint(L + 2, T + 2), QPoint(R - w - 2 - 1, B - 2 - 1)));
    painter->restore();
}

// Offset and length count bytes of the stored text, so the pieces are cut before they are
// converted for measuring. Both ends are clamped in case the text has become shorter: offset 8 and
// length 5 in a text of 10 bytes mark bytes 8 and 9. An empty match still gets a width of 2, plus
// one pixel on either side.
QRect InPlaceListBox::foundRectIn(const QRect& textRect, int row) const {
    const std::string text = itemText(row);
    const std::size_t from = std::min(m_foundOffset, text.size());
    const std::size_t to = std::min(from + m_foundLength, text.size());
    const QFontMetrics fm(font());
    const int left = textRect.left() + fm.horizontalAdvance(qtFromCore(text.substr(0, from)));
    const int width = std::max(2, fm.horizontalAdvance(qtFromCore(text.substr(from, to - from))));
    return QRect(left - 1, textRect.top(), width + 2, textRect.height());
}

// Must give the same text area as paintRow, or the result would be off from the painted marker.
// With width 300 and state width 40, row.right() is 299 and the right edge again 257.
QRect InPlaceListBox::foundTextRect() const {
    const QRect row = rowRect(m_foundRow);
    if (row.isEmpty())
        return QRect();
    const QRect textRect(QPoint(2, row.top() + 1),
                         QPoint(row.right() - stateWidth() - 2, row.top() + kRowHeight - 2));
    return foundRectIn(textRect, m_foundRow);
}

// The old row is repainted before the index changes and the new one afterwards. A row outside the
// list becomes -1, which marks nothing.
void InPlaceListBox::setFoundText(int row, std::size_t offset, std::size_t length) {
    repaintRow(m_foundRow);
    m_foundRow = row >= 0 && row < itemCount() ? row : -1;
    m_foundOffset = offset;
    m_foundLength = length;
    repaintRow(m_foundRow);
}

void InPlaceListBox::clearFoundText() {
    if (m_foundRow < 0)
        return;
    repaintRow(m_foundRow);
    m_foundRow = -1;
}

// The marker lasts only while its row is the current one, so a caller has to make the row current
// before it sets the found text.
void InPlaceListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid() || current.row() != m_foundRow)
        clearFoundText();
}

// The marker is stored as a plain row number and would point to another item after rows shift, so
// it is dropped on insertion and removal alike.
void InPlaceListBox::rowsInserted(const QModelIndex& parent, int start, int end) {
    clearFoundText();
    QTableView::rowsInserted(parent, start, end);
}

void InPlaceListBox::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    clearFoundText();
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void InPlaceListBox::repaintRow(int row) {
    const QRect rect = rowRect(row);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

void InPlaceListBox::repaintStateColumn(int row) {
    QRect rect = rowRect(row);
    if (rect.isEmpty())
        return;
    rect.setLeft(viewport()->width() - stateWidth());
    viewport()->update(rect);
}

// Opens the edit over the selected row's text and leaves the state cells uncovered. The event
// filter gives the list each key first, and since all the text is selected, typing replaces it.
// When an edit is already open, it is kept and only editAlreadyOpen() is called.
void InPlaceListBox::BeginEdit() {
    if (m_pEdit) {
        editAlreadyOpen();
        return;
    }
    const int row = currentRow();
    if (row < 0 || row >= itemCount())
        return;
    clearFoundText();
    QRect rect = rowRect(row);
    rect.setRight(rect.right() - stateWidth());

    m_pEdit = new CNotifyEdit(viewport());
    m_pEdit->setGeometry(rect);
    // A record may be longer than a line edit's default limit of 32,767 characters; cut, it would
    // be stored back shorter.
    m_pEdit->setMaxLength(std::numeric_limits<int>::max());
    m_editOriginal = qtFromCore(itemText(row));
    m_pEdit->setText(m_editOriginal);
    m_pEdit->setFont(font());
    m_pEdit->installEventFilter(this);
    // A closed edit is deleted later and may still report a lost focus after the next one has
    // opened; the guarded pointer and the comparison ignore it.
    connect(m_pEdit, &CNotifyEdit::editLostFocus, this, [this, edit = QPointer(m_pEdit)] {
        // Only the edit that is open now may close it.
        if (edit && edit == m_pEdit)
            editLostFocus();
    });
    m_pEdit->show();
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    editOpened();
}

// Stores the text and closes the edit. Returns 1 when the row was left empty and therefore
// deleted, otherwise 0, also when no edit was open.
int InPlaceListBox::EndEdit() {
    if (!m_pEdit)
        return 0;
    CNotifyEdit* edit = m_pEdit;
    // Cleared before anything else: moving the focus or hiding the edit can report a lost focus,
    // which may call EndEdit again, and that call must find nothing to do.
    m_pEdit = nullptr;

    const int row = currentRow();
    int result = 0;
    if (row >= 0 && row < itemCount()) {
        // The item takes the edit's text only when the user changed it: the edit holds the text
        // as Unicode, and a byte that is not UTF-8 (a Latin-1 record) would come back as U+FFFD.
        const bool changed = edit->text() != m_editOriginal;
        const std::string before = itemText(row);
        const std::string text = changed ? coreFromQt(edit->text()) : before;
        if (changed) {
            setItemText(row, text);
            if (before != text)
                itemEdited(row, before, text);
        }
        // An empty row goes even if the user changed nothing, but the last remaining one stays.
        // After deleting row 2 of three, min(2, 1) selects row 1.
        if (text.empty() && itemCount() > 1) {
            deleteItem(row);
            setCurrentRow(std::min(row, itemCount() - 1));
            result = 1;
        }
    }
    // Keep the focus in the list rather than letting it wander to the next control of the view.
    if (edit->hasFocus())
        setFocus(Qt::OtherFocusReason);
    edit->removeEventFilter(this);
    edit->hide();
    // The edit may be the object whose key press brought us here: delete it once that is done.
    edit->deleteLater();
    m_editOriginal.clear();
    // Comes last, so a derived class finds the text stored and the selection settled.
    editClosed();
    return result;
}

// Returns true when the press is dealt with and the table must not see it. A press on the text of
// the selected row opens the edit. One on another row, or below the last, closes the edit and
// returns false, so the table changes the selection only after the text has been stored.
bool InPlaceListBox::handleClick(QMouseEvent* event) {
    const int count = itemCount();
    if (count == 0)
        return false;
    const QPoint pos = event->position().toPoint();
    const int R = viewport()->width();
    const QModelIndex hit = indexAt(QPoint(0, pos.y()));
    const int row = hit.isValid() ? hit.row() : count;
    if (row >= count || pos.x() <= R - stateWidth()) {
        if (row == currentRow()) {
            BeginEdit();
            return true;
        }
        EndEdit();
        return false;
    }
    // The dividing line at R - stateWidth() still counts as text. With R 300, a state width of 40
    // and cells 20 wide, x 261 to 280 give cell 0 and x 281 gives cell 1. The clamp keeps a press
    // at the far edge in the last cell.
    const int cell = (pos.x() - (R - stateWidth()) - 1) / kCellWidth;
    cellClicked(row, std::clamp(cell, 0, m_stateCells - 1));
    repaintStateColumn(row);
    return true;
}

// When a press is consumed, the moves and the release that follow are kept from the table as well.
// It never saw the press and could otherwise start selecting rows by dragging.
void InPlaceListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && handleClick(event)) {
        m_pressConsumed = true;
        event->accept();
        return;
    }
    m_pressConsumed = false;
    QTableView::mousePressEvent(event);
}

void InPlaceListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click has already come as a press of its own and been
    // handled as one, so a double click on a cell toggles it twice and leaves it as it was.
    if (m_pressConsumed || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void InPlaceListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressConsumed) {
        m_pressConsumed = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void InPlaceListBox::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressConsumed) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

// True means the key is finished; false passes it on to the open edit or to the table. Deleting
// therefore removes items only while no edit is open, and Enter opens an edit first and splits the
// row when pressed again.
bool InPlaceListBox::handleKey(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        markModified();
        if (m_pEdit)
            return false;
        deleteSelectedItems();
        markModified();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        markModified();
        if (!m_pEdit)
            BeginEdit();
        else
            split();
        return true;
    }
    // Escape does not discard: EndEdit stores the changed text.
    if (key == Qt::Key_Escape) {
        EndEdit();
        return true;
    }
    if (isMoveKey(key)) {
        move(event);
        return true;
    }
    // A lone modifier types nothing; it only accompanies a click or another key.
    if (!isModifierKey(key))
        markModified();
    return false;
}

void InPlaceListBox::standardKey(QKeyEvent* event) {
    const int key = event->key();
    if (isMoveKey(key) || key == Qt::Key_Return || key == Qt::Key_Enter)
        EndEdit();
    QTableView::keyPressEvent(event);
}

void InPlaceListBox::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event)) {
        event->accept();
        return;
    }
    standardKey(event);
}

// Home and End go to the first and last row instead of moving between columns, of which there is
// one. Left, Right and the next and previous actions stay on the current row.
QModelIndex InPlaceListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int count = model() ? model()->rowCount() : 0;
    switch (action) {
    case MoveHome:
    case MoveEnd:
        if (count == 0)
            return QModelIndex();
        return model()->index(action == MoveHome ? 0 : count - 1, 0);
    case MoveLeft:
    case MoveRight:
    case MoveNext:
    case MovePrevious:
        return currentIndex();
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

bool InPlaceListBox::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps a consumed key from the edit. After Enter or a move key the edit may
    // already have been closed, which is why EndEdit deletes it later and not at once.
    if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (handleKey(keyEvent))
            return true;
        return false;
    }
    // Keep the edit from handling Escape and Enter as shortcuts of a surrounding window.
    if (watched == m_pEdit && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter ||
            isMoveKey(key)) {
            event->accept();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// Stores the edit, moves the selection and opens an edit on the new row, so the arrow keys carry
// the editing along the list.
void InPlaceListBox::move(QKeyEvent* event) {
    const bool editing = m_pEdit != nullptr;
    if (editing)
        m_pEdit->setNotify(0);
    const int deleted = EndEdit();
    // If the first of five rows was emptied and Down pressed, the old second row is now row 0 and
    // already selected; moving on would skip it, so it is edited at once. The same holds for Up
    // after the last row was emptied.
    if (deleted) {
        const int caret = currentRow();
        if ((event->key() == Qt::Key_Down && caret == 0) ||
            (event->key() == Qt::Key_Up && caret == itemCount() - 1)) {
            BeginEdit();
            return;
        }
    }
    standardKey(event);
    if (editing)
        BeginEdit();
}

// Divides the open edit's text at the caret and drops any selected part: "abcdef" with "cd"
// selected keeps "ab" and puts "ef" in a new row below. Needs an open edit, which handleKey makes
// sure of. If everything is selected, the edit is only cleared and stays open.
void InPlaceListBox::split() {
    const QString text = m_pEdit->text();
    if (text.isEmpty())
        return;
    int start = m_pEdit->cursorPosition();
    int end = start;
    if (m_pEdit->hasSelectedText()) {
        start = m_pEdit->selectionStart();
        end = m_pEdit->selectionEnd();
    }
    const QString left = text.left(start);
    const QString right = text.mid(end);
    if (left.isEmpty() && right.isEmpty()) {
        m_pEdit->clear();
        return;
    }
    // The edit keeps a part that is not empty, so EndEdit does not delete the row and its index
    // still holds for the insertion below.
    m_pEdit->setText(left.isEmpty() ? right : left);
    m_pEdit->setNotify(0);
    EndEdit();

    const int caret = currentRow();
    // With the caret at the start, the whole text stays in its item and an empty row is inserted
    // above it. With the caret at the end, the new row below is empty.
    const int at = left.isEmpty() ? caret : caret + 1;
    insertItem(at, left.isEmpty() ? std::string() : coreFromQt(right));
    setCurrentRow(at);
    // The row is scrolled into view before BeginEdit, which places the edit by the row's position
    // at that moment.
    scrollTo(model()->index(at, 0));
    itemSplit();
    BeginEdit();
}

// The edit follows the new width but keeps its place and height. The whole viewport is repainted
// because the state cells are placed from the right edge and move in every row.
void InPlaceListBox::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (m_pEdit)
        m_pEdit->resize(viewport()->width() - stateWidth(), m_pEdit->height());
    viewport()->update();
}

#pragma once
// What the record list and the field list share: 16-pixel owner-painted rows over a list model
// (only the visible rows are painted, so a list of a million records scrolls as fast as one of
// ten), a state column of 16-pixel cells at the right edge, the in-place CNotifyEdit over a row's
// text area, and the click and key rules:
//
//   click on a cell of a row            -> cellClicked(); caret and selection stay
//   click on the caret row's text       -> BeginEdit()
//   click on another row or below       -> EndEdit(), then the list moves caret and selection
//   Backspace, Delete                   -> with no edit open: deleteSelectedItems()
//   Enter                               -> BeginEdit(), or split the text at the edit's caret
//   Escape                              -> EndEdit() (the typed text is kept)
//   Up, Down, Page Up, Page Down        -> EndEdit(), move, and reopen the edit if one was open
//   any other key                       -> marks the document modified, then the usual handling
//
// The rows are the rows of a one-column table view with fixed row heights, which finds any row by
// arithmetic and so keeps inserting and deleting cheap in a very long list.
//
// The two lists differ in the width of the state column, in what a row shows, in how the current
// row is found, and in what follows an edit; the subclasses say so through the hooks below.
#include <QColor>
#include <QString>
#include <QTableView>

#include <cstddef>
#include <string>
#include <vector>

// The text colours of both lists: black, and blue for the e-mail field.
inline const QColor kListText(0, 0, 0);
inline const QColor kListEmailText(0, 0, 255);

class CNotifyEdit;

class InPlaceListBox : public QTableView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 16;
    static constexpr int kCellWidth = 16;

    // stateCells: the number of 16-pixel cells at the right edge of every row.
    InPlaceListBox(int stateCells, QWidget* parent);
    ~InPlaceListBox() override;

    // Opens the in-place edit on the current row; does nothing when one is open.
    void BeginEdit();
    // Commits and closes the open edit; 1 when the committed item was empty and was deleted,
    // else 0 (also when no edit was open).
    int EndEdit();

    // The open in-place edit; nullptr when none is open.
    CNotifyEdit* inPlaceEdit() const { return m_pEdit; }
    int stateWidth() const { return m_stateCells * kCellWidth; }
    // The row the edit and the keys act on; -1 when none.
    virtual int currentRow() const = 0;
    // The rectangle of a row in the list's client (viewport) coordinates; empty outside the list.
    QRect rowRect(int row) const;
    // Index of the first visible row.
    int topRow() const;

    // Painting, for the delegate.
    void paintRow(class QPainter* painter, const QRect& rect, int row, bool selected,
                  bool focus) const;

    // Marks the bytes [offset, offset + length) of row's text as found: they are drawn on a
    // marker colour, so that the user sees where in the row a search stopped. The mark goes when
    // another row becomes current, the row is edited or rows come and go.
    void setFoundText(int row, std::size_t offset, std::size_t length);
    void clearFoundText();
    int foundRow() const { return m_foundRow; }
    // The found bytes' place in the row's text area, in viewport coordinates; empty when none.
    QRect foundTextRect() const;

    // The view's own search by typed letters is off: the rows have no strings to search.
    void keyboardSearch(const QString&) override {}

signals:
    // The document should be marked modified.
    void modified();

protected:
    struct TextRun {
        std::string text; // core bytes
        QColor colour;
    };
    struct RowLook {
        std::vector<TextRun> runs;
        std::vector<unsigned> cellBitmaps; // one bitmap number per state cell, left to right
        int invertedCell = -1;             // a cell whose bitmap shows inverted
    };

    virtual int itemCount() const = 0;
    virtual std::string itemText(int row) const = 0;
    virtual void setItemText(int row, const std::string& text) = 0;
    virtual void deleteItem(int row) = 0;
    virtual void insertItem(int row, const std::string& text) = 0;
    // Backspace or Delete with no edit open.
    virtual void deleteSelectedItems() = 0;
    // A click on cell (0 = leftmost) of an existing row.
    virtual void cellClicked(int row, int cell) = 0;
    virtual RowLook rowLook(int row) const = 0;
    // Makes row the current row (and, where the list selects with it, the selected one).
    virtual void setCurrentRow(int row) = 0;
    // After BeginEdit has opened an edit.
    virtual void editOpened() {}
    // EndEdit has stored the edit's text in row, which held before until then (the row may still
    // be deleted when the text is empty).
    virtual void itemEdited(int /*row*/, const std::string& /*before*/,
                            const std::string& /*after*/) {}
    // After EndEdit has closed an edit.
    virtual void editClosed() {}
    // After a split has inserted its new item and made it current.
    virtual void itemSplit() = 0;
    // BeginEdit while an edit is open.
    virtual void editAlreadyOpen() {}
    // The open edit lost the focus (and had notification on).
    virtual void editLostFocus() {}

    void markModified() { emit modified(); }
    void repaintRow(int row);
    void repaintStateColumn(int row);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Home and End go to the first and the last row; there are no columns to move between.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key table; true when the key was consumed.
    bool handleKey(QKeyEvent* event);
    // The list's own key handling, closing the edit first for the keys that move.
    void standardKey(QKeyEvent* event);
    void move(QKeyEvent* event);
    void split();
    // True when the click was consumed.
    bool handleClick(QMouseEvent* event);

    // The text area of a row and where in it the found bytes lie.
    QRect foundRectIn(const QRect& textRect, int row) const;

    int m_stateCells;
    int m_foundRow = -1;
    std::size_t m_foundOffset = 0;
    std::size_t m_foundLength = 0;
    CNotifyEdit* m_pEdit = nullptr;
    QString m_editOriginal; // the text the edit opened with
    bool m_pressConsumed = false;
};

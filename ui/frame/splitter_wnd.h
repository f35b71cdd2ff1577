#pragma once
// A static splitter of 2 rows x 2 columns whose two bars each span the whole area: the row bar
// runs under both columns, and the column bar is one line through both rows (the two halves
// move together). Row 0 and column 0 keep their ideal sizes whenever the window is laid out, until
// the user drags a bar, which sets new ones and says so (barsMoved), so that the frame can keep
// them for the next mailing window.
//
// The bars are drawn as raised strips with a grip in the middle, in the colours of the palette,
// and light up under the pointer, so that they can be seen and grabbed on any desktop.
#include <QSplitter>
#include <QSplitterHandle>
#include <QWidget>

// One bar of the splitter.
class SplitBarHandle : public QSplitterHandle {
    Q_OBJECT
public:
    SplitBarHandle(Qt::Orientation orientation, QSplitter* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hot = false;
};

// A QSplitter whose bars are CSplitBarHandles.
class SplitBar : public QSplitter {
    Q_OBJECT
public:
    // How thick a bar is, in pixels.
    static constexpr int kBarWidth = 7;
    SplitBar(Qt::Orientation orientation, QWidget* parent);

protected:
    QSplitterHandle* createHandle() override;
};

class CSplitterWnd : public QWidget {
    Q_OBJECT
public:
    explicit CSplitterWnd(QWidget* parent = nullptr);
    ~CSplitterWnd() override;

    // Puts a view in a pane (row, column 0 or 1); the splitter takes ownership.
    void setPane(int row, int column, QWidget* view);
    QWidget* GetPane(int row, int column) const;

    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int column, int ideal, int minimum);
    // What column 1 and row 1 need to show their panes whole: when the splitter is too small for
    // both the ideal sizes and these, row 0 and column 0 give way first (down to their minimum).
    void setSecondaryNeeds(int columnWidth, int rowHeight);
    // The sizes row 0 and column 0 keep now (the ones set, or where the user left the bars).
    int idealRowHeight() const { return m_idealRow; }
    int idealColumnWidth() const { return m_idealColumn; }

    // The bars themselves, for tests and for the frame's layout.
    QSplitter* rowSplitter() const { return m_rows; }
    QSplitter* columnSplitter(int row) const { return m_columns[row]; }

signals:
    // The user has moved a bar; idealRowHeight() and idealColumnWidth() say where it is now.
    void barsMoved();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyIdealSizes();
    void followColumns(int movedRow);

    QSplitter* m_rows = nullptr;
    QSplitter* m_columns[2] = {nullptr, nullptr};
    QWidget* m_panes[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    int m_idealRow = -1;
    int m_minRow = 10;
    int m_idealColumn = -1;
    int m_minColumn = 10;
    int m_needColumn = 0;
    int m_needRow = 0;
    bool m_laidOut = false;
    bool m_following = false;
};

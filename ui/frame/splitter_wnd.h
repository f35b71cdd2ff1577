#pragma once
// A static splitter of 2 rows x 2 columns whose two bars each span the whole area: the row bar
// runs under both columns, and the column bar is one line through both rows (the two halves
// move together). Row 0 and column 0 keep their ideal sizes whenever the window is laid out, until
// the user drags a bar, which sets new ones.
#include <QWidget>

class QSplitter;

class CSplitterWnd : public QWidget {
    Q_OBJECT
public:
    explicit CSplitterWnd(QWidget* parent = nullptr);
    ~CSplitterWnd() override;

    // Puts a view in a pane (row, column 0 or 1); the splitter takes ownership.
    void SetPane(int row, int column, QWidget* view);
    QWidget* GetPane(int row, int column) const;

    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int column, int ideal, int minimum);

    // The bars themselves, for tests and for the frame's layout.
    QSplitter* rowSplitter() const { return m_rows; }
    QSplitter* columnSplitter(int row) const { return m_columns[row]; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyIdealSizes();
    void FollowColumns(int movedRow);

    QSplitter* m_rows = nullptr;
    QSplitter* m_columns[2] = {nullptr, nullptr};
    QWidget* m_panes[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    int m_idealRow = -1;
    int m_minRow = 10;
    int m_idealColumn = -1;
    int m_minColumn = 10;
    bool m_laidOut = false;
    bool m_following = false;
};

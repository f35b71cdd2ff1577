#pragma once
// CSplitLB: the header bar of a two-column (or more) list. It draws one captioned column per
// entry of its column array, lets the user drag the boundaries between columns, and shares the
// array with a companion list that paints its rows at the same positions. The positions are kept
// in the profile under "SplitLB" and the entry the companion is set up with.
//
//   CSplitLB* header = dlgControl<CSplitLB>(dialog, 1012);   // built from "SPLITLB_CLASS"
//   header->SetCompanion(list, "FieldPreviewDlg");
//   if (!header->CreateColumnsFromText()) { header->AddColumn("Destination"); ... }
//   header->LoadColumnPositions();
//   list->setColumns(&header->columns());
//
// The control is inert (paints only its light grey background, ignores the mouse) while it has no
// companion or no columns. Column i spans from columns()[i] to columns()[i + 1] - 2, the last one
// to the right edge - 1. The grab zone of column i is the two pixels left of its left edge.
#include <QCursor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

// The window class name that dialog templates use for the control.
inline constexpr const char* kSplitLBClassName = "SPLITLB_CLASS";

// Lets dialog templates build the control by its class name. Safe to call more than once; the
// application calls it at start-up and the field preview before it builds its dialog.
void RegisterSplitLBClass();

class CSplitLB : public QWidget {
    Q_OBJECT
public:
    explicit CSplitLB(QWidget* parent = nullptr);
    ~CSplitLB() override;

    // The text the control was created with: one caption per line.
    void setWindowText(const QString& text) { m_windowText = text; }
    QString windowText() const { return m_windowText; }

    void SetCompanion(QWidget* companion, const std::string& profileEntry);
    void AddColumn(const QString& caption);
    // One column per line of the window text, up to the first empty line; 0 when it is empty.
    int CreateColumnsFromText();
    void LoadColumnPositions();
    void SaveColumnPositions() const;

    // The caption font; null means the parent's font. Not owned.
    void setCaptionFont(const QFont* font) { m_pFont = font; }

    // The left edge of each column; the companion paints from this array at every paint.
    const std::vector<int>& columns() const { return m_columns; }
    const QStringList& captions() const { return m_captions; }
    bool isInert() const { return !m_pCompanion || m_columns.empty(); }
    bool isDragging() const { return m_dragIndex >= 0; }
    // The grab zone x lies in, -1 when none.
    int grabZoneAt(int x) const;

signals:
    // The column positions changed (a drag moved an edge, or they were loaded).
    void columnsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int clampDrag(int x) const;
    void moveDraggedEdge(int x);
    void repaintCompanion(int fromX, int toX);

    QPointer<QWidget> m_pCompanion;
    std::vector<int> m_columns;
    int m_dragIndex = -1;
    int m_dragMin = 0;
    int m_dragMax = 0;
    QCursor m_hSplitCursor;
    QCursor m_hArrowCursor{Qt::ArrowCursor};
    // The cursor the control set last: none at first, then the arrow or the split cursor.
    enum class ShownCursor { None, Arrow, Split };
    ShownCursor m_hCurrentCursor = ShownCursor::None;
    QStringList m_captions;
    std::string m_profileEntry;
    const QFont* m_pFont = nullptr;
    int m_lastDragX = 0;
    int m_companionTop = 0;
    int m_companionBottom = 0;
    QString m_windowText;
};

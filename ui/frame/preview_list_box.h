#pragma once
// CPreviewListBox: the list of the field preview. One 16-pixel row per PreviewItem, painted in two
// columns at the positions of the header's column array (the list reads the array at every
// paint, so a drag in the header moves the rows' boundary too): light grey rows, the address left
// of the boundary and the value right of it, black lines between the columns and under each row.
// A selected row looks like the others; the focus shows as a dotted rectangle.
#include "core/records/field_preview_rows.h"

#include <QListView>

#include <vector>

class QAbstractListModel;

// The window class name the field preview's template uses for the list.
inline constexpr const char* kPreviewListBoxClassName = "PREVIEWLISTBOX_CLASS";

class CPreviewListBox : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 16;

    explicit CPreviewListBox(QWidget* parent = nullptr);
    ~CPreviewListBox() override;

    // The header's column array, not owned; null paints the boundary at a third of the width.
    void setColumns(const std::vector<int>* columns);
    const std::vector<int>* columns() const { return m_pColumns; }

    // The rows (the list owns them until it is cleared or destroyed).
    void setItems(std::vector<PreviewItem> items);
    const std::vector<PreviewItem>& items() const { return m_items; }
    int GetCount() const { return static_cast<int>(m_items.size()); }

    // The x of the boundary between address and value in the list's client coordinates.
    int boundary() const;
    // Paints one row; the delegate calls it.
    void paintRow(class QPainter& p, const QRect& rect, int row, bool focus) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::vector<int>* m_pColumns = nullptr;
    std::vector<PreviewItem> m_items;
    QAbstractListModel* m_model = nullptr;
};

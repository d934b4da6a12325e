#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace qm {

// Draws the icon cells (Inc, Type) and the Progress cell: a white-to-AppColor gradient bar as
// wide as COL_PERCENT of the cell, the text centred on one line with an end ellipsis, and a
// 1-pixel black frame. Hot tracking lights the row under the mouse.
class ItemsGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ItemsGridDelegate(QObject *parent = nullptr);

    void setAppColor(const QColor &c) { m_appColor = c; }
    QColor appColor() const { return m_appColor; }
    void setHotRow(int row) { m_hotRow = row; }
    int hotRow() const { return m_hotRow; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The bar rectangle for a cell and a fraction (empty when no bar is drawn).
    static QRect textRect(const QRect &cell);
    static QRect barRect(const QRect &cell, double fraction);

private:
    QColor m_appColor{0, 120, 215};
    int m_hotRow = -1;
};

} // namespace qm

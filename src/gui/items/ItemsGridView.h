#pragma once

#include <QStringList>
#include <QTableView>

namespace qm {

class ItemsGridDelegate;

// The items grid `cGrid1`: a table over an ItemsModel with the hidden columns hidden, rows 28
// pixels high, whole-row multi-selection, grid lines and hot tracking as the options say and
// the owner-drawn Progress cell. Files dropped from the desktop are reported, folders left out.
class ItemsGridView : public QTableView {
    Q_OBJECT
public:
    explicit ItemsGridView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void setGridLines(bool on) { setShowGrid(on); }
    void setHotTracking(bool on);
    bool hotTracking() const { return m_hotTracking; }
    void setAppColor(const QColor &color);
    ItemsGridDelegate *gridDelegate() const { return m_delegate; }

    // The local files among dropped URLs, in their order; folders are left out.
    static QStringList droppedFiles(const QMimeData *data);

signals:
    void filesDropped(const QStringList &paths);
    // 0-based row and column of a double-clicked cell.
    void cellDoubleClicked(int row, int column);
    // The right mouse button was pressed while the grid has rows.
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHotRow(int row);

    ItemsGridDelegate *m_delegate;
    bool m_hotTracking = false;
};

} // namespace qm

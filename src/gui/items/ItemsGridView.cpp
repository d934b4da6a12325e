/*
 * Sets up the items grid and turns raw mouse and drag events into the grid's own signals. The
 * constructor fixes whole-row extended selection, no editing, drop-only drag handling and fixed
 * 28-pixel rows. setModel then applies each column's width and visibility from itemColumnInfo. Hot
 * tracking keeps the delegate's hot row in step with the mouse and repaints only when that row
 * changes, while drops are cut down to local non-folder files before filesDropped is emitted.
 */
#include "gui/items/ItemsGridView.h"

#include "core/items/ItemColumns.h"
#include "gui/items/ItemsGridDelegate.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>

namespace qm {

ItemsGridView::ItemsGridView(QWidget *parent)
    : QTableView(parent), m_delegate(new ItemsGridDelegate(this))
{
    setObjectName(QStringLiteral("cGrid1"));
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(28);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ItemsGridView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // Column widths and hidden state are applied after the base call, once the model is set; a
    // width of 0 or less keeps the header's default width.
    for (int c = 0; c < ItemColumnCount; ++c) {
        const ItemColumnInfo &info = itemColumnInfo(c);
        if (info.width > 0)
            setColumnWidth(c, info.width);
        setColumnHidden(c, !info.shown);
    }
}

void ItemsGridView::setHotTracking(bool on)
{
    m_hotTracking = on;
    // Mouse tracking makes move events arrive without a button held; switching it off also clears
    // any lit row.
    setMouseTracking(on);
    if (!on)
        setHotRow(-1);
}

void ItemsGridView::setAppColor(const QColor &color)
{
    m_delegate->setAppColor(color);
    // Repaints so the new bar colour shows at once.
    viewport()->update();
}

QStringList ItemsGridView::droppedFiles(const QMimeData *data)
{
    QStringList out;
    // Null data or data without URLs gives an empty list.
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Non-local URLs, empty paths and folders are skipped; a path that does not exist is not a
        // folder, so it is kept.
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            out.append(path);
    }
    return out;
}

void ItemsGridView::dragEnterEvent(QDragEnterEvent *event)
{
    // Any URL payload is accepted while dragging, even one holding only folders or remote URLs;
    // filtering happens only at drop time.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ItemsGridView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ItemsGridView::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event->mimeData());
    // A URL drop is accepted even when no file survives filtering; in that case filesDropped is
    // not emitted.
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (!files.isEmpty())
        emit filesDropped(files);
}

void ItemsGridView::mousePressEvent(QMouseEvent *event)
{
    // The base press runs first, so the selection is already updated when the context menu is
    // asked for.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::RightButton && model() && model()->rowCount() > 0)
        emit contextMenuWanted(event->globalPosition().toPoint());
}

void ItemsGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex i = indexAt(event->position().toPoint());
    // Only left-button double clicks on a cell are reported; a click below the last row gives an
    // invalid index and nothing is emitted.
    if (i.isValid() && event->button() == Qt::LeftButton)
        emit cellDoubleClicked(i.row(), i.column());
}

void ItemsGridView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    if (m_hotTracking)
        setHotRow(rowAt(int(event->position().y())));
}

void ItemsGridView::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    // Leaving clears the hot row even with hot tracking off; setHotRow makes that a no-op when no
    // row is lit.
    setHotRow(-1);
}

void ItemsGridView::setHotRow(int row)
{
    // An unchanged row skips the repaint, so moves within one row cost nothing.
    if (m_delegate->hotRow() == row)
        return;
    m_delegate->setHotRow(row);
    viewport()->update();
}

} // namespace qm

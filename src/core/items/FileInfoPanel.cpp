/*
 * Keeps the panel's lines in step with an ItemsList by reacting to its signals. Busy state and
 * list opening only set flags, while selection changes, refresh requests and cell changes rebuild
 * the lines through showRow or fileInfoRows. Opening a list makes the next request forced, and
 * that request clears the flag again.
 */
#include "core/items/FileInfoPanel.h"

#include "core/items/ItemsList.h"

namespace qm {

FileInfoPanel::FileInfoPanel(ItemsList *list, QObject *parent) : QObject(parent), m_list(list)
{
    connect(list, &ItemsList::busyChanged, this, [this](bool busy) { m_busy = busy; });
    connect(list, &ItemsList::listOpened, this, [this] { m_forceNext = true; });
    connect(list, &ItemsList::infoRefreshRequested, this,
            [this](int row) { showRow(row, m_forceNext ? Fill::Forced : Fill::Normal); });
    connect(list->selection(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                showRow(current.isValid() ? current.row() : -1,
                        m_forceNext ? Fill::Forced : Fill::Normal);
            });
    // The shown item's cells changed (its probe finished, its properties were edited).
    connect(list->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (m_rows.isEmpty() || !m_list)
                    return;
                // Only a change that covers the selected row rebuilds the lines, and the new lines
                // are emitted only when they differ.
                const int shown = m_list->selectedRow();
                if (shown < topLeft.row() || shown > bottomRight.row())
                    return;
                QList<FileInfoRow> lines = fileInfoRows(*m_list->model(), shown);
                if (lines != m_rows)
                    setRows(std::move(lines));
            });
}

void FileInfoPanel::showRow(int row, Fill fill)
{
    if (!m_list)
        return;
    const bool forced = fill == Fill::Forced;
    // The flag is cleared first, so one forced request uses it up even when the panel ends up
    // empty.
    if (forced)
        m_forceNext = false;
    const ItemsModel &model = *m_list->model();
    if (!forced && fileInfoShowsRow(m_rows, model, row))
        return;
    if (model.rowCount() == 0 || row < 0 || (m_busy && !forced)) {
        setRows({});
        return;
    }
    setRows(fileInfoRows(model, row));
}

void FileInfoPanel::setRows(QList<FileInfoRow> rows)
{
    // Emptying an already empty panel emits nothing; any other lines are always emitted, even when
    // they are equal to the old ones.
    if (rows.isEmpty() && m_rows.isEmpty())
        return;
    m_rows = std::move(rows);
    emit rowsChanged(m_rows);
}

} // namespace qm

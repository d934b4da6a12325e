#pragma once

#include "core/items/FileInfoRows.h"

#include <QObject>
#include <QPointer>

namespace qm {

class ItemsList;

// What the information panel shows for a list: the selected item's lines (FileInfoRows), kept in
// step with the selection, list loads, removals and changes of the shown item's cells.
//
// A request for the row already shown (same item number, same File) changes nothing, unless it
// is forced (a list was opened: the same row may hold another file now). While the list is
// being read, an unforced request empties the panel.
class FileInfoPanel : public QObject {
    Q_OBJECT
public:
    enum class Fill { Normal, Forced };

    explicit FileInfoPanel(ItemsList *list, QObject *parent = nullptr);

    const QList<FileInfoRow> &rows() const { return m_rows; }
    // Shows row `row` (0-based; -1 empties the panel).
    void showRow(int row, Fill fill = Fill::Normal);

signals:
    // The lines were replaced (built anew or emptied).
    void rowsChanged(const QList<qm::FileInfoRow> &rows);

private:
    void setRows(QList<FileInfoRow> rows);

    QPointer<ItemsList> m_list;
    QList<FileInfoRow> m_rows;
    bool m_busy = false;
    bool m_forceNext = false;
};

} // namespace qm

#pragma once

#include "core/items/ItemRow.h"

#include <QAbstractTableModel>
#include <QList>

namespace qm {

// What an item's progress text holds: a number of percent or a text shown as it is.
enum class ProgressText { Plain, Percent };

// The rows of an Items List: 25 text columns in fixed order plus the mark and type icons.
// Views show it through the roles below; every part that handles items reads and writes cells
// here by column position or key. Saving is the business of ItemsList, not of the model.
class ItemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        IconIndexRole = Qt::UserRole + 1, // int, Inc and Type cells only
        PercentRole,                      // double 0..1 for the Progress cell; invalid: no bar
        TextFormatRole,                   // int text format flags (kProgressTextFormat)
    };

    explicit ItemsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Cell texts by position (0..24) or key; out-of-range rows and unknown keys read as "" and
    // ignore writes.
    QString text(int row, int column) const;
    QString text(int row, const QString &key) const;
    void setText(int row, int column, const QString &value);
    void setText(int row, const QString &key, const QString &value);

    int markIcon(int row) const;
    void setMarkIcon(int row, int icon);
    int typeIcon(int row) const;
    void setTypeIcon(int row, int icon);

    const ItemRow &row(int row) const;
    const QList<ItemRow> &rows() const { return m_rows; }
    // Appends a row and returns its position.
    int appendRow(const ItemRow &row);
    // Replaces every row at once.
    void setRows(QList<ItemRow> rows);
    void clear();
    // Removes the rows at the given positions (any order, duplicates allowed).
    void removeRowsAt(QList<int> positions);
    // Exchanges two whole items (texts, mark and type icons).
    void swapRows(int a, int b);

    // The one way to write an item's progress. With ProgressText::Percent the text is a number
    // of percent: COL_PERCENT becomes that number / 100 and the Progress cell the number rounded
    // to a whole number followed by "%" ("0" gives "%" alone). With ProgressText::Plain,
    // COL_PERCENT becomes "0" and the Progress cell the text unchanged.
    void drawProgress(int row, const QString &text, ProgressText kind);

    // A stable identity for each row: given when the row comes in (appended or set), kept while
    // rows are swapped or others removed, never given again by this model. A run follows its
    // items by it, so moving or removing rows cannot make it write into another item's row.
    quint64 itemId(int row) const { return validRow(row) ? m_ids.at(row) : 0; }
    // The row that holds the item with this identity now; -1 when it was removed.
    int rowOfItem(quint64 id) const;
    // Counts the changes of row order or number (appends, removals, swaps, resets).
    quint64 layoutVersion() const { return m_layoutVersion; }

    bool anyItemMarked() const;
    void setAllMarks(bool marked);

    // Sum of the Time column as a duration text, at least 8 characters ("00:00:00").
    QString getTotalTimeText() const;

private:
    bool validRow(int row) const { return row >= 0 && row < m_rows.size(); }
    void cellChanged(int row, int column);

    QList<ItemRow> m_rows;
    QList<quint64> m_ids; // parallel to m_rows
    quint64 m_nextId = 1;
    quint64 m_layoutVersion = 0;
};

// hours:mm:ss, hours without leading zeros: 3725 gives 1:02:05, 59 gives 0:00:59.
QString secondsAsTimeString(qint64 seconds);

// The numeric value at the start of a text, as a Basic Val() reads it: "45.6%" gives 45.6,
// "abc" gives 0.
double leadingNumber(const QString &text);

} // namespace qm

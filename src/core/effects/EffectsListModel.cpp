/*
 * Holds the Effects List rows as a flat two-column table over one QList of EffectLine. Every edit
 * goes through append, setLine, setLines or removeRowsAt, and each wraps its change in the
 * matching model signals so attached views stay in step. Column 1 carries the line text, and the
 * icon index is served for both columns under EffectIconRole.
 */
#include "core/effects/EffectsListModel.h"

#include <algorithm>

namespace qm {

EffectsListModel::EffectsListModel(QObject *parent) : QAbstractTableModel(parent) {}

int EffectsListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int EffectsListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant EffectsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const EffectLine &line = m_lines.at(index.row());
    if (index.column() == ColEffect && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return line.text;
    // Answered for either column, not only ColIcon.
    if (role == EffectIconRole)
        return line.icon;
    return {};
}

QVariant EffectsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == ColIcon ? QStringLiteral(" ") : QStringLiteral("Effect");
}

QStringList EffectsListModel::texts() const
{
    QStringList out;
    for (const EffectLine &line : m_lines)
        out << line.text;
    return out;
}

int EffectsListModel::append(const EffectLine &line)
{
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
    return row;
}

void EffectsListModel::setLine(int row, const EffectLine &line)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines[row] = line;
    emit dataChanged(index(row, 0), index(row, 1));
}

void EffectsListModel::setLines(const QList<EffectLine> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

void EffectsListModel::removeRowsAt(const QList<int> &positions)
{
    QList<int> rows = positions;
    // Sorting in descending order and dropping duplicates means each removal leaves the lower
    // positions valid: {1, 3, 1} becomes {3, 1}, so row 3 is removed before row 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= m_lines.size())
            continue;
        beginRemoveRows({}, row, row);
        m_lines.removeAt(row);
        endRemoveRows();
    }
}

QString EffectsListModel::columnKey(int column)
{
    // Any column other than ColIcon gets the "File" key.
    return column == ColIcon ? QStringLiteral("Icon") : QStringLiteral("File");
}

int EffectsListModel::columnWidth(int column) { return column == ColIcon ? 32 : 400; }

} // namespace qm

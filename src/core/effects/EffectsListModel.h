#pragma once

#include "core/effects/EffectLine.h"

#include <QAbstractTableModel>
#include <QList>

namespace qm {

// The Effects List (`cGrid2`): one row per effect line in the order they are applied. Column 0
// (key "Icon", header " ") holds the effect's icon index under EffectIconRole; column 1 (key
// "File", header "Effect") the line text.
class EffectsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { EffectIconRole = Qt::UserRole + 1 };
    enum Column { ColIcon = 0, ColEffect = 1 };

    explicit EffectsListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const QList<EffectLine> &lines() const { return m_lines; }
    QStringList texts() const;
    EffectLine line(int row) const { return m_lines.value(row); }

    // Appends a row and returns its position.
    int append(const EffectLine &line);
    // Replaces a row's icon and text; out-of-range rows are ignored.
    void setLine(int row, const EffectLine &line);
    void setLines(const QList<EffectLine> &lines);
    // Removes the rows at the given positions (any order, duplicates allowed).
    void removeRowsAt(const QList<int> &positions);

    // Column keys, headers and widths in pixels.
    static QString columnKey(int column);
    static int columnWidth(int column);

private:
    QList<EffectLine> m_lines;
};

} // namespace qm

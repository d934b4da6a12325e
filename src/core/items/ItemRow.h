#pragma once

#include "core/items/ItemColumns.h"

#include <QString>

#include <array>

namespace qm {

// One item of an items grid: the texts of the 25 columns and the two icon cells. The Inc and
// Type cells hold no text; their state is the mark and type icon index.
struct ItemRow {
    std::array<QString, ItemColumnCount> cells;
    int mark = IconMarked;
    int type = IconNone;

    QString &operator[](int column) { return cells[size_t(column)]; }
    const QString &operator[](int column) const { return cells[size_t(column)]; }
    bool operator==(const ItemRow &o) const = default;
};

} // namespace qm

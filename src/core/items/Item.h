#pragma once

#include "core/items/ItemRow.h"
#include "core/items/SourceProbe.h"

#include <QString>

namespace qm {

// The part of a source an item converts. With `all` the whole file; otherwise the time range
// (when the item has one) and the size limit (when it has one) apply, each on its own.
struct ItemRange {
    bool all = true;
    bool byTime = false;
    double startSeconds = 0;
    double lengthSeconds = 0;
    bool bySize = false;
    double sizeLimitMB = 0; // 1 MB = 1,048,576 bytes

    bool operator==(const ItemRange &other) const = default;
};

// The texts an item writes into its output's tags, still holding the name placeholders.
struct ItemTags {
    QString title;
    QString author;
    QString comment;

    bool operator==(const ItemTags &other) const = default;
};

// One item of a run as a typed value, read once from its grid row or list record: the run never
// parses cell text itself.
struct Item {
    quint64 id = 0;      // the row's identity in its grid (ItemsModel::itemId); 0 = none
    QString sourcePath;  // the file to convert
    QString displayName; // the File column: the name placeholders are made from it
    ItemRange range;
    ItemTags tags;
    SourceProbe properties; // what the add-time probe found (result 0 when it found something)
};

// Reads an item from a row's cells: Range All "0" means a range; a range part applies when its
// cell is not empty, its number read as the leading number of the text ("12.5 s" gives 12.5).
Item itemFromRow(const ItemRow &row, quint64 id = 0);

} // namespace qm

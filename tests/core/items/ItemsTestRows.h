#pragma once

#include "core/items/ItemRow.h"

#include <QString>

namespace qm::test {

// A filled row whose every text names its column and `tag`, so misplaced cells show.
inline ItemRow sampleRow(const QString &tag, int type = IconVideo, int mark = IconMarked)
{
    ItemRow r;
    for (int c = ColFile; c < ItemColumnCount; ++c)
        r[c] = QStringLiteral("%1-c%2").arg(tag).arg(c);
    r[ColTime] = QStringLiteral("0:00:10");
    r[COL_PERCENT] = QStringLiteral("0");
    r.type = type;
    r.mark = mark;
    return r;
}

} // namespace qm::test

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

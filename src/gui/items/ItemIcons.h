#pragma once

#include <QColor>
#include <QIcon>

namespace qm {

// The grid's image list: 7 icons; 0 unmarked, 1 marked, 2 video, 3 audio (the rest unused).
QIcon itemIcon(int index);
constexpr int kItemIconCount = 7;

// A colour option held as 0x00BBGGRR; a negative value (a system colour) gives `fallback`.
QColor colorFromOption(qint32 bgr, const QColor &fallback);

} // namespace qm

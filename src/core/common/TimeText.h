#pragma once

#include <QString>

namespace qm {

// Whole seconds as "H:MM:SS": hours without leading zeros and without upper limit, minutes and
// seconds with two digits (3725 gives "1:02:05"). A negative count gives the same text for its
// size with a leading "-".
QString secondsToTimeText(qint64 seconds);

// A time text back to whole seconds. A text that reads as a time of day ("1:2:3", "01:02",
// "2:05 PM") is taken as such, so "01:02" is one hour and two minutes; any other text is split at
// ':' and its first three pieces are read as hours, minutes and seconds ("100:00:00" gives
// 360000). Fewer than three pieces or a piece that is not a number give 0.
qint64 timeTextToSeconds(const QString &text);

} // namespace qm

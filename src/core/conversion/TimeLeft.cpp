/*
 * Formats the time-left label and estimates the seconds left from the share of the work done so
 * far.
 */
#include "core/conversion/TimeLeft.h"

#include "core/common/TimeText.h"

#include <algorithm>
#include <cmath>

namespace qm {

QString timeLeftText(qint64 seconds)
{
    return QStringLiteral("Time Left: ") + secondsToTimeText(seconds);
}

QString timeLeftAtEndText() { return QStringLiteral("Time Left: 0:00:00"); }

qint64 secondsLeft(int elapsed, double done, double length)
{
    // Nothing done yet means no rate to divide by.
    if (done <= 0)
        return 0;
    // For example, elapsed 30, done 10, length 40 gives 30 / 10 * 30 = 90 seconds.
    return std::max<qint64>(0, std::llround(elapsed / done * (length - done)));
}

} // namespace qm

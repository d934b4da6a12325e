#pragma once

#include <QString>

namespace qm {

// lblTimeLeft: "Time Left: " and the seconds as TimeText writes them.
QString timeLeftText(qint64 seconds);
// lblTimeLeft when a run has ended.
QString timeLeftAtEndText();

// The seconds left when `done` of `length` (seconds, or any other measure) took `elapsed`
// seconds: elapsed / done * (length - done), rounded, never below 0; 0 while nothing is done.
qint64 secondsLeft(int elapsed, double done, double length);

} // namespace qm

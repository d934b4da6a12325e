#pragma once

#include <QList>
#include <QString>

namespace qm {

// How the splitter cuts an item: into a number of parts, or into parts of a number of seconds.
enum class SplitMode { ByParts, BySeconds };

// The parts of one split, in whole seconds. Every part asks for `partLength` seconds from its
// start; the last one runs to the end of the source.
struct VideoSplitPlan {
    QString message; // why nothing is split ("" when the plan holds parts)
    int partLength = 0;
    QList<int> starts; // 0, L, 2L, ... while below the source's length

    bool ok() const { return message.isEmpty(); }
    int partCount() const { return int(starts.size()); }
};

// The message for a source too short for the split (with its seven trailing blanks).
QString sourceTooSmallMessage();

// Plans a split of a source of `totalSeconds`:
// - by parts: the length is totalSeconds / parts rounded to the nearest whole second, halves to
//   the even one (100 / 8 = 12.5 gives 12); a length below 1 is too small;
// - by seconds: the length is the number itself; a source not longer than one part is too small.
// The parts start at 0, L, 2L, ... as long as the start lies inside the source, so rounding
// down may make one part more than asked for (100 / 7 gives 14-second parts, eight of them).
// `numberText` is the text of the number box: anything but a whole number above 0 is refused
// with a message of its own.
VideoSplitPlan planVideoSplit(int totalSeconds, SplitMode mode, const QString &numberText);

} // namespace qm

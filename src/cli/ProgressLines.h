#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm::cli {

// The live progress of a run with several items at once, as a terminal shows it: one line per
// running item, then the total, redrawn in place.

struct RunningItemProgress {
    QString name; // the source file's name
    int percent = 0;
};

// One line per item ("  45 %  clip.mp4") and the total line last, each cut to width - 1
// characters so that no line wraps (a wrapped line would break the redrawing).
QStringList progressLines(const QList<RunningItemProgress> &items, const QString &totalLine,
                          int width);

// What replaces a block of `shownLines` lines drawn before (the cursor at the end of its last
// line) with `lines`: back to the block's first line, erase to the end of the screen, draw.
// The cursor ends at the end of the new last line.
QByteArray redrawnBlock(int shownLines, const QStringList &lines);

} // namespace qm::cli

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

// The one-line progress of a run doing one item at a time: "[n/count] name  item | total run |
// time left" (the time-left text in lower case), cut to width - 1 characters.
QString singleProgressLine(int number, int count, const QString &name, const QString &itemText,
                           const QString &runText, const QString &timeLeftText, int width);

// Draws a progress line over the one shown before (CR, the line, erase to the end) and flushes.
void drawProgressLine(const QString &line);

// Prints a whole line on stdout and flushes.
void printStdoutLine(const QString &text);
// Prints a run's log line ("<date time>:text" and CR LF) as one stdout line, without its line end.
void printLogEntry(const QString &line);

} // namespace qm::cli

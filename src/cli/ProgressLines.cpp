/*
 * Formats and draws a run's live progress on a terminal. progressLines and singleProgressLine
 * build text that fits the width. redrawnBlock and drawProgressLine produce the escape sequences
 * that overwrite what was drawn before. The print helpers write whole lines and flush after each.
 */
#include "ProgressLines.h"

#include <algorithm>
#include <cstdio>

namespace qm::cli {

namespace {

QString clipped(const QString &line, int width)
{
    // Leaves the last column free so no line wraps; a width of 0 or 1 still keeps one character.
    const int room = std::max(width - 1, 1);
    return line.size() > room ? line.left(room) : line;
}

} // namespace

QStringList progressLines(const QList<RunningItemProgress> &items, const QString &totalLine,
                          int width)
{
    QStringList lines;
    for (const RunningItemProgress &item : items) {
        const QString line =
            QStringLiteral("%1 %  %2").arg(std::clamp(item.percent, 0, 100), 5).arg(item.name);
        lines << clipped(line, width);
    }
    lines << clipped(totalLine, width);
    return lines;
}

QByteArray redrawnBlock(int shownLines, const QStringList &lines)
{
    QByteArray bytes = "\r";
    // For a block of 3 lines this gives CR and ESC[2A, which moves up two lines to the first line
    // before ESC[J erases. A block of one line or none needs no move.
    if (shownLines > 1)
        bytes += "\033[" + QByteArray::number(shownLines - 1) + "A";
    bytes += "\033[J";
    bytes += lines.join(QLatin1Char('\n')).toUtf8();
    return bytes;
}

QString singleProgressLine(int number, int count, const QString &name, const QString &itemText,
                           const QString &runText, const QString &timeLeftText, int width)
{
    QString line = QStringLiteral("[%1/%2] %3  %4 | total %5 | %6")
                       .arg(number)
                       .arg(count)
                       .arg(name, itemText, runText, timeLeftText.toLower());
    if (line.size() > width - 1)
        line = line.left(width - 1);
    return line;
}

void drawProgressLine(const QString &line)
{
    std::fprintf(stdout, "\r%s\033[K", qPrintable(line));
    std::fflush(stdout);
}

void printStdoutLine(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

void printLogEntry(const QString &line)
{
    QString text = line;
    text.remove(QLatin1Char('\r'));
    // All carriage returns are removed first and then one trailing newline is chopped, so a CR LF
    // ending leaves no line end.
    text.chop(text.endsWith(QLatin1Char('\n')) ? 1 : 0);
    printStdoutLine(text);
}

} // namespace qm::cli

#include "ProgressLines.h"

#include <algorithm>

namespace qm::cli {

namespace {

QString clipped(const QString &line, int width)
{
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
    if (shownLines > 1)
        bytes += "\033[" + QByteArray::number(shownLines - 1) + "A";
    bytes += "\033[J";
    bytes += lines.join(QLatin1Char('\n')).toUtf8();
    return bytes;
}

} // namespace qm::cli

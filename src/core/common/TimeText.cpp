#include "core/common/TimeText.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace qm {

QString secondsToTimeText(qint64 seconds)
{
    const bool negative = seconds < 0;
    // Work on the unsigned size so that the smallest qint64 cannot overflow.
    const quint64 s = negative ? quint64(0) - quint64(seconds) : quint64(seconds);
    const quint64 hours = s / 3600;
    const quint64 minutes = s / 60 - 60 * hours;
    const quint64 secs = s % 60;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(hours) +
           QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) +
           QLatin1Char(':') + QStringLiteral("%1").arg(secs, 2, 10, QLatin1Char('0'));
}

namespace {

// Reads "H:M", "H:M:S" with an optional AM/PM as a time of day. Returns false when the text is
// no valid time of day (hours above 23, minutes or seconds above 59, a bad 12-hour value).
bool readTimeOfDay(const QString &text, int *h, int *m, int *s)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?(?:\\s*([AaPp])\\.?[Mm]\\.?)?$"));
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return false;
    int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    const int secs = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QString half = match.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hours < 1 || hours > 12)
            return false;
        hours = (hours % 12) + (half == QLatin1String("P") ? 12 : 0);
    }
    if (hours > 23 || minutes > 59 || secs > 59)
        return false;
    *h = hours;
    *m = minutes;
    *s = secs;
    return true;
}

} // namespace

qint64 timeTextToSeconds(const QString &text)
{
    const QString trimmed = text.trimmed();
    int h = 0, m = 0, s = 0;
    if (readTimeOfDay(trimmed, &h, &m, &s))
        return qint64(h) * 3600 + m * 60 + s;

    const QStringList pieces = trimmed.split(QLatin1Char(':'));
    if (pieces.size() < 3)
        return 0;
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        parts[i] = pieces.at(i).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(parts[i]))
            return 0;
    }
    const double total = parts[0] * 3600 + parts[1] * 60 + parts[2];
    // Beyond what a duration can be (and beyond qint64): unreadable.
    if (!std::isfinite(total) || std::fabs(total) > 9.0e15)
        return 0;
    return qint64(std::nearbyint(total));
}

} // namespace qm

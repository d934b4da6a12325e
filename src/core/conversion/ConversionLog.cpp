/*
 * Builds log lines (a system-locale time stamp, ':', the text and CR LF) and appends them to a
 * run's log.
 */
#include "core/conversion/ConversionLog.h"

#include "core/common/AppPaths.h"

#include <QLocale>
#include <QRegularExpression>

namespace qm {

QString logTimeStamp(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    // The long time format carries the seconds; its time-zone part ("t") is left out.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Removes each standalone run of "t" with the spaces before it, so "h:mm:ss t" becomes
    // "h:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    timeFormat.remove(zone);
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), timeFormat.trimmed());
}

QString logLine(const QString &text, const QDateTime &when)
{
    return logTimeStamp(when) + QLatin1Char(':') + text + QLatin1String("\r\n");
}

QString lastErrorPath() { return appDir() + QLatin1String("/last_error.txt"); }

QString appendLogLine(QString &log, const QString &text)
{
    const QString line = logLine(text);
    log += line;
    // Only the new line is returned, so callers can pass on just the addition.
    return line;
}

} // namespace qm

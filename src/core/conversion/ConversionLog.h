#pragma once

#include <QDateTime>
#include <QString>

namespace qm {

// The log of a converting window: one line an entry, "<date and time>:<text>" and CR LF, the
// date and time in the system's short date and long time format (without a time zone).
QString logTimeStamp(const QDateTime &when);
QString logLine(const QString &text, const QDateTime &when = QDateTime::currentDateTime());
// Adds the line of `text` to a run's whole log and gives the line (for logAppended).
QString appendLogLine(QString &log, const QString &text);

// AppDir + "/last_error.txt": the whole message of the last engine error.
QString lastErrorPath();

} // namespace qm

#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qm {

// The initial output name template of the Video Joiner.
inline const QString kJoinedFileNameTemplate =
    QStringLiteral("Joined_File-[date]-[time].[dest_extension]");
// The bridge Scenario the joiner picks at load: the first Scenario whose name holds this.
inline const QString kJoiningBridgeText = QStringLiteral("Joining Bridge");
// The joined file of the byte join, in the temporary folder.
inline const QString kTempJoinedFileName = QStringLiteral("TempJoinedFile.mpeg");

// The joined output's file name from the template, each replacement case-sensitive and for every
// occurrence, in this order: "[source_extension]" the lower-case text after the template's own
// last "."; "[dest_extension]" the output format entry before its first " -" in lower case;
// "[time]" as HH-MM-SS; "[date]" the locale's short date with "/" made "-"; then the whole name
// in lower case. A "/" left over (it would reach outside the folder) becomes "_".
QString expandJoinedFileName(const QString &nameTemplate, const QString &convertToEntry,
                             const QDateTime &now, const QLocale &locale = QLocale::system());

// The position SelectCbo picks in `entries` for `text`: the first entry from the second on that
// holds the text; none: the second entry; a list of one entry keeps its first (0); -1 when empty.
int selectEntryHolding(const QStringList &entries, const QString &text);

// A file name as the progress label shows it: cut to 50 characters followed by "...".
QString shortenedFileName(const QString &name);

} // namespace qm

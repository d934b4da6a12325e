/*
 * Keeps the folder history file under the program folder: reads it with the shared text decoder,
 * orders it for display with existing folders first, and rewrites it whole through
 * writeFileAtomically with the newly used folder on top. Reading creates a missing file, and a
 * failed save is reported through prompt() only the first time in a process.
 */
#include "core/common/PathHistory.h"

#include "core/common/AppPaths.h"
#include "core/common/FileSystem.h"
#include "core/common/Prompt.h"
#include "core/common/TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

// Reads the history file, creating it empty when it is missing. False when it exists but
// cannot be read.
bool readHistory(const QString &historyFile, QStringList *lines)
{
    // A file that cannot be created here still yields an empty list and true; only a failed read
    // of an existing file gives false.
    if (!QFileInfo::exists(historyFile)) {
        QFile create(historyFile);
        if (create.open(QIODevice::WriteOnly))
            create.close();
        lines->clear();
        return true;
    }
    QFile file(historyFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *lines = splitTextLines(decodeText(file.readAll()));
    return true;
}

} // namespace

QString pathHistoryFile() { return appDirPath(QStringLiteral("PathHistory")); }

QStringList loadPathHistory() { return loadPathHistory(pathHistoryFile()); }

QStringList loadPathHistory(const QString &historyFile)
{
    QStringList lines;
    // The read result is ignored, so an unreadable file gives an empty list.
    readHistory(historyFile, &lines);
    return lines;
}

QStringList offeredPathHistory() { return offeredPathHistory(pathHistoryFile()); }

QStringList offeredPathHistory(const QString &historyFile)
{
    QStringList existing;
    QStringList missing;
    for (const QString &line : loadPathHistory(historyFile))
        (isFolder(line) ? existing : missing).append(line);
    return existing + missing;
}

bool savePathHistory(const QString &folder) { return savePathHistory(folder, pathHistoryFile()); }

bool savePathHistory(const QString &folder, const QString &historyFile)
{
    if (folder.isEmpty())
        return true;
    QStringList old;
    if (!readHistory(historyFile, &old))
        return false;
    QStringList lines{folder};
    for (const QString &line : old) {
        if (line != folder)
            lines.append(line);
    }
    // Example: 16 old lines, none equal to the folder, give 17, and the oldest is dropped.
    while (lines.size() > kPathHistoryLimit)
        lines.removeLast();
    QString reason;
    // Lines are joined with CRLF and the last one ends with CRLF too.
    if (writeFileAtomically(historyFile,
                            (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
                            &reason))
        return true;
    // Told once: the history is written at every run, and one full disk is enough to know of.
    static bool told = false;
    if (!told) {
        told = true;
        prompt().tell(QStringLiteral("The folder history could not be saved to '") + historyFile +
                      QStringLiteral("': ") + reason +
                      QStringLiteral(".\r\n\r\nThe destination is not remembered for the next "
                                     "start; the history file is left as it was."));
    }
    return false;
}

} // namespace qm

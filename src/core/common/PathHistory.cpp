#include "core/common/PathHistory.h"

#include "core/common/AppPaths.h"
#include "core/common/TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

// Reads the history file, creating it empty when it is missing. False when it exists but
// cannot be read.
bool readHistory(const QString &historyFile, QStringList *lines)
{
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
    readHistory(historyFile, &lines);
    return lines;
}

void savePathHistory(const QString &folder) { savePathHistory(folder, pathHistoryFile()); }

void savePathHistory(const QString &folder, const QString &historyFile)
{
    if (folder.isEmpty())
        return;
    QStringList old;
    if (!readHistory(historyFile, &old))
        return;
    QStringList lines{folder};
    for (const QString &line : old) {
        if (line != folder)
            lines.append(line);
    }
    while (lines.size() > kPathHistoryLimit)
        lines.removeLast();
    writeTextFile(lines.join(QStringLiteral("\r\n")), historyFile);
}

} // namespace qm

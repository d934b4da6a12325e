/*
 * Maps Scenario names to ".xml" files in the Scens folder and lists, reads, writes and deletes
 * them. Every path comes from scenarioFilePath, so a name that fails its checks never reaches the
 * file system. Reading goes through readScenarioFileOf; readScenario adds the error prompt, and
 * readScenarioValue builds on readScenario to pick one element by its name. Writing turns a
 * ScenarioRecord into bytes with scenarioFileBytes and hands them to writeFileLocked.
 */
#include "core/scenarios/ScenarioStore.h"

#include "core/common/AppPaths.h"
#include "core/common/FileLock.h"
#include "core/common/Prompt.h"
#include "core/common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {
const QLatin1String kExtension(".xml");
} // namespace

QString scensFolder() { return appDir() + QLatin1String("/Scens"); }

QString scenarioFilePath(const QString &name)
{
    // Example: "a/b" or "" gives "", and callers treat an empty path as a refused name.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return QString();
    return scensFolder() + QLatin1Char('/') + name + kExtension;
}

QStringList listScenarioNames()
{
    const QDir dir(scensFolder());
    // Hidden is included so that names starting with '.' are still listed; the sort ignores letter
    // case.
    const QStringList files =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::Readable,
                      QDir::Name | QDir::IgnoreCase);
    QStringList names;
    names.reserve(files.size());
    // The size test drops a file named only ".xml", which would give an empty name.
    for (const QString &file : files) {
        // Only an exact ".xml" ending counts ("*.xml" would also match ".XML" on some systems).
        if (file.endsWith(kExtension) && file.size() > kExtension.size())
            names.append(file.chopped(kExtension.size()));
    }
    return names;
}

bool scenarioExists(const QString &name)
{
    const QString path = scenarioFilePath(name);
    if (path.isEmpty())
        return false;
    // A dangling link still holds the name; a folder of that name is no Scenario.
    const QFileInfo info(path);
    return info.isSymLink() || (info.exists() && !info.isDir());
}

bool isLegalScenarioName(const QString &name)
{
    // Stricter than scenarioFilePath: " " and ".x" both pass the path check but are refused here.
    return !name.trimmed().isEmpty() && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

ScenarioReadResult readScenarioFileOf(const QString &name)
{
    const QString path = scenarioFilePath(name);
    // A refused name is reported as CannotOpen without touching the disk.
    if (path.isEmpty()) {
        ScenarioReadResult result;
        result.errorNumber = ScenarioReadResult::CannotOpen;
        result.errorReason = QStringLiteral("There is no scenario named '%1'.").arg(name);
        return result;
    }
    return readScenarioFile(path);
}

ScenarioReadResult readScenario(const QString &name)
{
    ScenarioReadResult result = readScenarioFileOf(name);
    if (!result.ok())
        prompt().tell(result.errorText());
    return result;
}

QString readScenarioValue(const QString &element, const QString &name)
{
    const ScenarioReadResult result = readScenario(name);
    // The whole file is read, and any error shown, before the element is looked up; an element
    // name that matches no field gives "" even when the read succeeded.
    for (const ScenarioField field : allScenarioFields()) {
        if (scenarioElementName(field) == element)
            return result.value(field);
    }
    return QString();
}

bool writeScenarioFile(const QString &name, const ScenarioRecord &record, QString *error)
{
    const QString path = scenarioFilePath(name);
    // Sets *error only when a place for it was given, and returns false, so each failure below is
    // a single return.
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The name is checked before the folder is made, so a refused name never creates Scens.
    if (path.isEmpty())
        return fail(QStringLiteral("'%1' cannot be used as a scenario name.").arg(name));
    if (!QDir().mkpath(scensFolder()))
        return fail(QStringLiteral("The folder %1 cannot be created.").arg(scensFolder()));
    QString reason;
    if (!writeFileLocked(path, scenarioFileBytes(record), &reason))
        return fail(QStringLiteral("The file %1 cannot be written: %2").arg(path, reason));
    return true;
}

bool deleteScenarioFile(const QString &name, QString *error)
{
    const QString path = scenarioFilePath(name);
    QFile file(path);
    // With an empty path the || skips remove(), and the message names the Scenario instead of a
    // path.
    if (path.isEmpty() || !file.remove()) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be deleted: %2")
                         .arg(path.isEmpty() ? name : path, file.errorString());
        return false;
    }
    return true;
}

} // namespace qm

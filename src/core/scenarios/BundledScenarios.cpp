#include "core/scenarios/BundledScenarios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qm {

namespace {
const QLatin1String kResourceFolder(":/Scens");
const QLatin1String kExtension(".xml");
} // namespace

QStringList bundledScenarioNames()
{
    QStringList names;
    const QStringList files =
        QDir(kResourceFolder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        names.append(file.chopped(kExtension.size()));
    return names;
}

int layOutBundledScenarios(const QString &scensDir)
{
    if (scensDir.isEmpty() || QFileInfo::exists(scensDir) || !QDir().mkpath(scensDir))
        return 0;
    int written = 0;
    for (const QString &name : bundledScenarioNames()) {
        QFile source(kResourceFolder + QLatin1Char('/') + name + kExtension);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        // Written afresh rather than copied, so the files get normal, writable permissions.
        QSaveFile target(scensDir + QLatin1Char('/') + name + kExtension);
        const QByteArray bytes = source.readAll();
        if (target.open(QIODevice::WriteOnly) && target.write(bytes) == bytes.size() &&
            target.commit())
            ++written;
    }
    return written;
}

} // namespace qm

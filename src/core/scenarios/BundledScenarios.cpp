#include "core/scenarios/BundledScenarios.h"

#include "core/common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        if (writeFileAtomically(scensDir + QLatin1Char('/') + name + kExtension, source.readAll()))
            ++written;
    }
    return written;
}

} // namespace qm

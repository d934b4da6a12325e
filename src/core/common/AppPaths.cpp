/*
 * Resolves the program folder from a run-time override, then QUILLMOOR_APPDIR, then the XDG data
 * folder, each made absolute and cleaned; appDirPath builds paths under it.
 */
#include "core/common/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm {

namespace {
QString g_override;

QString cleanAbsolute(const QString &dir)
{
    QString path = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // Strips any trailing '/' but keeps a lone root "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}
} // namespace

QString appDir()
{
    if (!g_override.isEmpty())
        return g_override;
    const QString fromEnv = qEnvironmentVariable("QUILLMOOR_APPDIR");
    if (!fromEnv.isEmpty())
        return cleanAbsolute(fromEnv);
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored too, so with HOME=/home/u the result is
    // /home/u/.local/share/Quillmoor.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return cleanAbsolute(data + QStringLiteral("/Quillmoor"));
}

void setAppDir(const QString &dir) { g_override = dir.isEmpty() ? QString() : cleanAbsolute(dir); }

QString appDirPath(const QString &relative) { return appDir() + QLatin1Char('/') + relative; }

} // namespace qm

#include "core/conversion/EndOfRunSound.h"

#include "core/common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

QString defaultEndOfRunSoundPath(const QString &appDir)
{
    return appDir + QStringLiteral("/sound/notify.wav");
}

bool layOutBundledSound(const QString &appDir)
{
    if (appDir.isEmpty())
        return false;
    const QString target = defaultEndOfRunSoundPath(appDir);
    if (QFileInfo::exists(target))
        return true;
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;

    QFile source(QString::fromLatin1(kBundledSoundResource));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // Written through a temporary file, so a full disk never leaves half a sound behind.
    return writeFileAtomically(target, source.readAll());
}

} // namespace qm

#include "core/conversion/EndOfRunSound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(source.readAll()) != source.size())
        return false;
    return out.commit();
}

} // namespace qm

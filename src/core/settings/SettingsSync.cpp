#include "core/settings/SettingsSync.h"

#include "core/common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace qm {

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The keys a settings file's bytes hold, read from a copy: a store on the file itself would be
// answered from this process's cache.
bool holdsKeys(const QByteArray &bytes, const QStringList &keys)
{
    // Without room for the copy, at least an empty file for a store with keys is torn.
    const bool notEmpty = !bytes.isEmpty() || keys.isEmpty();
    QTemporaryDir dir;
    if (!dir.isValid())
        return notEmpty;
    const QString copy = dir.filePath(QStringLiteral("check.conf"));
    QFile f(copy);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        return notEmpty;
    f.close();
    QSettings read(copy, QSettings::IniFormat);
    if (read.status() != QSettings::NoError)
        return false;
    for (const QString &key : keys) {
        if (!read.contains(key))
            return false;
    }
    return true;
}

} // namespace

bool syncSettings(QSettings &store)
{
    const QString path = store.fileName();
    const QByteArray before = bytesOf(path);
    store.sync();
    const QStringList keys = store.allKeys();
    const QByteArray after = bytesOf(path);
    if (holdsKeys(after, keys))
        return store.status() == QSettings::NoError;
    if (!before.isEmpty())
        writeFileAtomically(path, before);
    return false;
}

} // namespace qm

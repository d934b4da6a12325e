/*
 * Small file helpers for tests built on QFile and QDir; putTree writes each entry through putBytes
 * after making its parent folders.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::test {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Each step runs only if the one before it succeeded, so a failed open, a short write or a
    // failed flush gives false.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

bool putTree(const QString &root, const FileTree &files)
{
    for (const auto &[path, bytes] : files) {
        const QString full = root + QLatin1Char('/') + path;
        // Stops at the first failure; files already written stay on disk.
        if (!QDir().mkpath(QFileInfo(full).absolutePath()) || !putBytes(full, bytes))
            return false;
    }
    return true;
}

QStringList folderEntries(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace qm::test

/*
 * Checks paths on disk and creates a folder path one level at a time with mkdir, returning the
 * errno of the first failure.
 */
#include "core/common/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace qm {

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool isFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}

int createFolderPath(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.isEmpty())
        return ENOENT;

    // "/a/b/" becomes "/a/b", with pieces "", "a", "b" and prefixes "/", "/a/", "/a/b/"; the empty
    // first piece is the root and is skipped.
    const QStringList pieces = p.split(QLatin1Char('/'));
    QString prefix;
    for (const QString &piece : pieces) {
        prefix += piece + QLatin1Char('/');
        if (piece.isEmpty() || isFolder(prefix))
            continue; // the root, or a doubled separator
        const QByteArray native = QFile::encodeName(prefix);
        if (::mkdir(native.constData(), 0777) != 0) {
            // errno is copied before isFolder runs, since that call may change it.
            const int err = errno;
            if (err == EEXIST && isFolder(prefix))
                continue; // made by someone else meanwhile
            return err;
        }
    }
    return 0;
}

} // namespace qm

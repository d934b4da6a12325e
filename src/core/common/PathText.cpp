/*
 * Splits and joins path text on '/' and '.' without touching the disk.
 */
#include "core/common/PathText.h"

#include <QStringList>

namespace qm {

QString getFileExtension(const QString &nameOrPath)
{
    const qsizetype dot = nameOrPath.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? nameOrPath : nameOrPath.mid(dot + 1);
}

QString getNameWithoutExtension(const QString &name)
{
    // "clip" splits into one piece, which removeLast drops, giving ""; an empty name gives one
    // empty piece and also "".
    QStringList pieces = name.split(QLatin1Char('.'));
    pieces.removeLast();
    return pieces.join(QString());
}

QString getFileNameFromPath(const QString &path)
{
    // lastIndexOf gives -1 when there is no '/', so mid(0) keeps the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString getFolderFromPath(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isLegalItemName(const QString &name)
{
    static const QString illegal = QStringLiteral("?*:><|\\\"/");
    for (const QChar c : name) {
        if (illegal.contains(c))
            return false;
    }
    return true;
}

QString withTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

} // namespace qm

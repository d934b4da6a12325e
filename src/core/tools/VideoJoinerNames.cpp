/*
 * Pure helpers for the Video Joiner: expanding the output name template, picking a list position
 * by the text it holds, and shortening a name for the progress label.
 */
#include "core/tools/VideoJoinerNames.h"

#include "core/conversion/OutputName.h"

#include <QStringList>

namespace qm {

QString expandJoinedFileName(const QString &nameTemplate, const QString &convertToEntry,
                             const QDateTime &now, const QLocale &locale)
{
    QString name = nameTemplate;
    // The extension comes from the template itself: "a.b.MP4" gives "mp4", and a template without
    // a dot gives an empty extension.
    const qsizetype dot = nameTemplate.lastIndexOf(QLatin1Char('.'));
    const QString ownExtension = dot < 0 ? QString() : nameTemplate.mid(dot + 1).toLower();
    name.replace(QStringLiteral("[source_extension]"), ownExtension);
    name.replace(QStringLiteral("[dest_extension]"), convertExtensionOf(convertToEntry).toLower());
    // The time's colons become dashes, so 12:05:09 is inserted as 12-05-09.
    name.replace(QStringLiteral("[time]"),
                 now.time().toString(QStringLiteral("HH:mm:ss")).replace(':', '-'));
    name.replace(QStringLiteral("[date]"),
                 locale.toString(now.date(), QLocale::ShortFormat).replace('/', '-'));
    // Lower-casing comes after every replacement, so the inserted date, time and extensions are
    // lower-cased too.
    return name.toLower().replace(QLatin1Char('/'), QLatin1Char('_'));
}

int selectEntryHolding(const QStringList &entries, const QString &text)
{
    if (entries.isEmpty())
        return -1;
    if (entries.size() == 1)
        return 0;
    // The loop starts at index 1, so the first entry is never matched: for {"Joining Bridge", "x"}
    // the result is the fallback 1.
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (entries.at(i).contains(text))
            return int(i);
    }
    return 1;
}

QString shortenedFileName(const QString &name)
{
    // A 60-character name becomes its first 50 characters plus "..." (53 in all); a name of
    // exactly 50 is kept whole.
    return name.size() > 50 ? name.left(50) + QStringLiteral("...") : name;
}

} // namespace qm

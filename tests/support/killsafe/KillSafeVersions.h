#pragma once

// The versions of each kind of file that the kill harness's writer saves one after the
// other: version v of a kind differs from every other in its text and its length, so a file
// that is whole matches exactly one version and a torn one matches none.

#include "core/items/ItemRow.h"
#include "core/scenarios/ScenarioRecord.h"

#include <QList>
#include <QString>

namespace qm::killsafe {

// The file kinds the writer saves, by the name it takes on its command line.
inline const QStringList kKinds = {QStringLiteral("list"), QStringLiteral("scenario"),
                                   QStringLiteral("settings"), QStringLiteral("notes")};

inline QString versionText(int v)
{
    return QStringLiteral("version %1 ").arg(v) + QString(100 + 37 * v, QLatin1Char('a' + v % 26));
}

inline QList<ItemRow> listVersion(int v, const QString &source)
{
    QList<ItemRow> rows;
    for (int r = 0; r <= v % 4 + 1; ++r) {
        ItemRow row;
        row[COL_SOURCE] = source;
        row[ColFile] = QStringLiteral("v%1-r%2").arg(v).arg(r);
        row[COL_TAG_TITLE] = versionText(v);
        row[COL_PERCENT] = QStringLiteral("0");
        row.type = IconVideo;
        row.mark = IconMarked;
        rows.append(row);
    }
    return rows;
}

inline ScenarioRecord scenarioVersion(int v)
{
    ScenarioRecord record;
    record.prefix = versionText(v);
    record.convertTo = QStringLiteral("AVI");
    record.videoBitrate = QString::number(100 * v);
    return record;
}

inline QString notesVersion(int v) { return versionText(v) + QStringLiteral("\nsecond line"); }

inline const QString kScenarioName = QStringLiteral("Kill Safe");
inline const QString kListName = QStringLiteral("killsafe.flst");
inline const QString kSourceName = QStringLiteral("source.mp4");
inline const QString kSettingsApp = QStringLiteral("KillSafe");

} // namespace qm::killsafe

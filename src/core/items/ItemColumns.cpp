/*
 * Describes the 25 grid columns in enum order in one table, giving each a key, header, width and
 * shown flag. Lookups by position index the table directly, and lookups by key go through a hash
 * built from the same table.
 */
#include "core/items/ItemColumns.h"

#include <QHash>

namespace qm {

namespace {
// Entries must stay in ItemColumn order, since positions index this table; the data columns from
// COL_SOURCE on are hidden with width 0.
const ItemColumnInfo kColumns[ItemColumnCount] = {
    {"Inc", "Inc", 26, false},
    {"Type", "Type", 40, true},
    {"File", "File Name", 120, true},
    {"Time", "Time", 60, true},
    {"Size", "Size", 60, true},
    {"Range", "Range", 120, true},
    {"Progress", "Progress", 120, true},
    {"COL_SOURCE", "COL_SOURCE", 0, false},
    {"COL_RANGE_ALL", "COL_RANGE_ALL", 0, false},
    {"COL_RANGE_START_TIME", "COL_RANGE_START_TIME", 0, false},
    {"COL_RANGE_LENGTH_TIME", "COL_RANGE_LENGTH_TIME", 0, false},
    {"COL_RANGE_MB", "COL_RANGE_MB", 0, false},
    {"COL_FILE_INFO", "COL_FILE_INFO", 0, false},
    {"COL_TAG_TITLE", "COL_TAG_TITLE", 0, false},
    {"COL_TAG_AUTH", "COL_TAG_AUTH", 0, false},
    {"COL_TAG_COMMENT", "COL_TAG_COMMENT", 0, false},
    {"COL_FILEPROP_VIDEO_CODEC", "COL_FILEPROP_VIDEO_CODEC", 0, false},
    {"COL_FILEPROP_VIDEO_RESOLUTION", "COL_FILEPROP_VIDEO_RESOLUTION", 0, false},
    {"COL_FILEPROP_VIDEO_FPS", "COL_FILEPROP_VIDEO_FPS", 0, false},
    {"COL_FILEPROP_VIDEO_BITRATE", "COL_FILEPROP_VIDEO_BITRATE", 0, false},
    {"COL_FILEPROP_VIDEO_AUDIO_CODEC", "COL_FILEPROP_VIDEO_AUDIO_CODEC", 0, false},
    {"COL_FILEPROP_VIDEO_AUDIO_SAMPLE", "COL_FILEPROP_VIDEO_AUDIO_SAMPLE", 0, false},
    {"COL_FILEPROP_VIDEO_AUDIO_BITRATE", "COL_FILEPROP_VIDEO_AUDIO_BITRATE", 0, false},
    {"COL_FILEPROP_VIDEO_AUDIO_CHANNELS", "COL_FILEPROP_VIDEO_AUDIO_CHANNELS", 0, false},
    {"COL_PERCENT", "COL_PERCENT", 0, false},
};
} // namespace

const ItemColumnInfo &itemColumnInfo(int column)
{
    // An out-of-range position such as 25 or -1 falls back to the Inc column rather than failing.
    if (column < 0 || column >= ItemColumnCount)
        column = 0;
    return kColumns[column];
}

int itemColumnByKey(const QString &key)
{
    // Built once, on the first call, from the keys: "COL_SOURCE" gives 7, while the header "File
    // Name" gives -1.
    static const QHash<QString, int> byKey = [] {
        QHash<QString, int> h;
        for (int i = 0; i < ItemColumnCount; ++i)
            h.insert(QString::fromLatin1(kColumns[i].key), i);
        return h;
    }();
    return byKey.value(key, -1);
}

} // namespace qm

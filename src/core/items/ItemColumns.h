#pragma once

#include <QString>

namespace qm {

// The 25 columns of an items grid, in their fixed order. Callers may address a column by its
// position (these values, counted from 0) or by its key (itemColumnByKey).
enum ItemColumn : int {
    ColInc = 0, // key "Inc": the mark, held as an icon index (1 marked, 0 unmarked)
    ColType,    // key "Type": the kind, held as an icon index (2 video, 3 audio)
    ColFile,
    ColTime,
    ColSize,
    ColRange,
    ColProgress,
    COL_SOURCE,
    COL_RANGE_ALL,
    COL_RANGE_START_TIME,
    COL_RANGE_LENGTH_TIME,
    COL_RANGE_MB,
    COL_FILE_INFO,
    COL_TAG_TITLE,
    COL_TAG_AUTH,
    COL_TAG_COMMENT,
    COL_FILEPROP_VIDEO_CODEC,
    COL_FILEPROP_VIDEO_RESOLUTION,
    COL_FILEPROP_VIDEO_FPS,
    COL_FILEPROP_VIDEO_BITRATE,
    COL_FILEPROP_VIDEO_AUDIO_CODEC,
    COL_FILEPROP_VIDEO_AUDIO_SAMPLE,
    COL_FILEPROP_VIDEO_AUDIO_BITRATE,
    COL_FILEPROP_VIDEO_AUDIO_CHANNELS,
    COL_PERCENT,
    ItemColumnCount
};

// Icon indices of the Inc and Type cells.
enum ItemIcon : int {
    IconUnmarked = 0,
    IconMarked = 1,
    IconVideo = 2,
    IconAudio = 3,
    IconNone = -1, // a Type cell whose icon was never set
};

struct ItemColumnInfo {
    const char *key;
    const char *header;
    int width; // pixels; 0 = the grid's default width
    bool shown;
};

// The column at position `column` (0..24); an out-of-range position gives the first column.
const ItemColumnInfo &itemColumnInfo(int column);

// The position of the column with this key (exact, as the keys are written), -1 when none.
int itemColumnByKey(const QString &key);

// Text format flags of the Progress cell: single line, centred, end ellipsis.
constexpr int kProgressTextFormat = 0x8021;

} // namespace qm

/*
 * Turns one grid row's text cells into a typed Item, reading the range, tags and probed properties
 * from their fixed columns.
 */
#include "core/items/Item.h"

#include "core/items/ItemsModel.h"

namespace qm {

Item itemFromRow(const ItemRow &row, quint64 id)
{
    Item item;
    item.id = id;
    item.sourcePath = row[COL_SOURCE];
    item.displayName = row[ColFile];

    // Any text other than "0", including an empty cell, means the whole file, and the range cells
    // are then not read.
    item.range.all = row[COL_RANGE_ALL] != QLatin1String("0");
    if (!item.range.all) {
        if (!row[COL_RANGE_START_TIME].isEmpty()) {
            item.range.byTime = true;
            item.range.startSeconds = leadingNumber(row[COL_RANGE_START_TIME]);
            item.range.lengthSeconds = leadingNumber(row[COL_RANGE_LENGTH_TIME]);
        }
        // The time and size parts are independent, so a row can have both.
        if (!row[COL_RANGE_MB].isEmpty()) {
            item.range.bySize = true;
            item.range.sizeLimitMB = leadingNumber(row[COL_RANGE_MB]);
        }
    }

    item.tags = {row[COL_TAG_TITLE], row[COL_TAG_AUTH], row[COL_TAG_COMMENT]};

    SourceProbe &p = item.properties;
    p.videoCodec = row[COL_FILEPROP_VIDEO_CODEC];
    p.videoResolution = row[COL_FILEPROP_VIDEO_RESOLUTION];
    p.videoFPS = row[COL_FILEPROP_VIDEO_FPS];
    p.videoBitrate = row[COL_FILEPROP_VIDEO_BITRATE];
    p.audioCodec = row[COL_FILEPROP_VIDEO_AUDIO_CODEC];
    p.audioSample = row[COL_FILEPROP_VIDEO_AUDIO_SAMPLE];
    p.audioBitrate = row[COL_FILEPROP_VIDEO_AUDIO_BITRATE];
    p.audioChannels = row[COL_FILEPROP_VIDEO_AUDIO_CHANNELS];
    p.duration = row[ColTime];
    // The result is 0 when the probe found video or an audio codec, else -1; a row with neither
    // reads as unprobed.
    const bool probed = p.hasVideo() || !p.audioCodec.isEmpty();
    p.result = probed ? 0 : -1;
    return item;
}

} // namespace qm

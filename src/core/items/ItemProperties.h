#pragma once

#include "core/items/Item.h"
#include "core/items/ItemRow.h"

#include <QList>
#include <QString>

namespace qm {

// How an item's range is chosen on the properties dialog's "Range" page.
enum class RangeChoice { AllFile, ByTime, BySize };

// What the "Range" page holds: the chosen option and the values of its controls.
struct RangeEntry {
    RangeChoice choice = RangeChoice::AllFile;
    qint64 startSeconds = 0; // "Start after:"
    qint64 untilSeconds = 0; // "Until:"
    QString sizeLimitText;   // "File size limit (MB):" as typed

    bool operator==(const RangeEntry &other) const = default;
};

// The read-only texts of the "Information" page.
struct ItemInformation {
    QString fileName; // the File cell, cut to 40 characters and "..." when longer
    QString totalTime;
    QString videoCodec;
    QString videoResolution;
    QString videoFps;
    QString bitrate;
    QString audioCodec;
    QString audioSample;
    QString audioBitrate;
    QString audioChannels; // "STEREO" for 2 channels, else "MONO"
};

// One item as the properties dialog shows it.
struct ItemPropertiesValues {
    QString caption;    // the File cell
    QString sourcePath; // COL_SOURCE
    ItemInformation info;
    qint64 totalSeconds = 0; // the Time cell; 0 when unknown
    RangeEntry range;
    ItemTags tags;
};

// Reads a row. The range shown is the one a conversion of the row would use (itemFromRow):
// Range All other than "0" is the whole file, whatever the other range cells hold; otherwise a
// time range when its start cell is set, a size limit when its cell is set (the size wins
// when both are), the whole file when neither is. With no time range, "Start after" is 0 and
// "Until" the total time.
ItemPropertiesValues readItemProperties(const ItemRow &row);

// The message that refuses an entry, "" when the entry can be written: by time, the start must
// be before the end; by size, the limit must be a whole number of megabytes from 1 to 8616.
QString rangeEntryError(const RangeEntry &entry);

// Writes an accepted entry and the tags into the row's range and tag cells (Range All, start,
// length, MB, the Range text and the three tags): whole seconds and megabytes as decimal text,
// the Range text "All", "HH:mm:ss - HH:mm:ss" or "<MB> MB".
void writeItemProperties(ItemRow &row, const RangeEntry &entry, const ItemTags &tags);

// The columns writeItemProperties writes.
const QList<int> &itemPropertiesColumns();

// A time picker's value held to the item's total time; an unknown total (0) holds nothing.
qint64 heldToTotal(qint64 seconds, qint64 totalSeconds);

// Whole seconds as "HH:mm:ss" (at least two digits of hours): 90 gives "00:01:30".
QString clockText(qint64 seconds);

// The size presets of the "Range" page: the entry shown and the megabytes it writes.
struct SizePreset {
    const char *entry;
    const char *megabytes;
};
const QList<SizePreset> &sizePresets();

// The largest size limit accepted, in megabytes (a double-layer DVD).
constexpr qint64 kMaxSizeLimitMB = 8616;

extern const char *const kStartNotBeforeUntil; // "'Start after' field is more or an equel ..."
extern const char *const kSizeLimitEmpty;      // "'File size limit (MB)' field is empty. ..."
extern const char *const kSizeLimitTooLong;    // "'File size limit (MB)' field is to long. ..."
extern const char *const kSizeLimitNotNumber;  // "... must be a whole number above 0. ..."
extern const char *const kSaveChanges;         // "Save changes?" and 27 blanks

} // namespace qm

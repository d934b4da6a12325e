/*
 * Backs the item properties dialog. readItemProperties turns a row into the values shown,
 * rangeEntryError checks what the user entered, and writeItemProperties puts an accepted entry
 * back into the row's range and tag cells. itemPropertiesColumns lists those cells, and clockText
 * formats the times that the dialog and the Range cell show.
 */
#include "core/items/ItemProperties.h"

#include "core/common/TimeText.h"

#include <cmath>

namespace qm {

const char *const kStartNotBeforeUntil =
    "'Start after' field is more or an equel to the 'Until' field.         ";
const char *const kSizeLimitEmpty = "'File size limit (MB)' field is empty.         ";
const char *const kSizeLimitTooLong = "'File size limit (MB)' field is to long.         ";
const char *const kSizeLimitNotNumber =
    "'File size limit (MB)' field must be a whole number above 0.         ";
const char *const kSaveChanges = "Save changes?                           ";

namespace {

constexpr int kShownNameLength = 40;

// Names over 40 characters are cut to 40 and end in "...", making 43 characters in all.
QString shownFileName(const QString &name)
{
    if (name.size() <= kShownNameLength)
        return name;
    return name.left(kShownNameLength) + QStringLiteral("...");
}

// Whole seconds as a conversion rounds them (halves to the even number), so the dialog shows
// the range the job gets.
qint64 wholeSeconds(double seconds)
{
    // Non-finite and non-positive input gives 0, and the cap keeps the cast to qint64 in range.
    // Traces: 2.7 gives 3, 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    seconds = std::min(seconds, 1e15);
    const double down = std::floor(seconds);
    const double fraction = seconds - down;
    if (fraction != 0.5)
        return qint64(std::round(seconds));
    return qint64(std::fmod(down, 2.0) == 0 ? down : down + 1);
}

// The megabytes of a size text: digits only (blanks around them allowed). -1 when the text
// is not a whole number, -2 when it is one too large to hold.
qint64 sizeLimitOf(const QString &text)
{
    // Traces: " 700 " gives 700, "7a" or "" gives -1, and a digit string beyond the qint64 range
    // fails toLongLong and gives -2.
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return -1;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : -2;
}

} // namespace

ItemPropertiesValues readItemProperties(const ItemRow &row)
{
    ItemPropertiesValues v;
    v.caption = row[ColFile];
    v.sourcePath = row[COL_SOURCE];

    // The row is read once, as a conversion reads it.
    const Item item = itemFromRow(row);
    const SourceProbe &p = item.properties;
    ItemInformation &info = v.info;
    info.fileName = shownFileName(row[ColFile]);
    info.totalTime = p.duration;
    info.videoCodec = p.videoCodec;
    info.videoResolution = p.videoResolution;
    info.videoFps = p.videoFPS;
    info.bitrate = p.videoBitrate;
    info.audioCodec = p.audioCodec;
    info.audioSample = p.audioSample;
    info.audioBitrate = p.audioBitrate;
    // Only a channels cell of "2", with blanks ignored, is shown as STEREO; anything else,
    // including an empty cell, shows MONO.
    info.audioChannels = p.audioChannels.trimmed() == QLatin1String("2") ? QStringLiteral("STEREO")
                                                                         : QStringLiteral("MONO");
    v.totalSeconds = std::max<qint64>(0, timeTextToSeconds(p.duration));

    v.tags = item.tags;
    RangeEntry &r = v.range;
    // Until defaults to the file's length, so the time fields are filled even when the item has no
    // time range.
    r.untilSeconds = v.totalSeconds;
    if (!item.range.all) {
        if (item.range.byTime) {
            r.choice = RangeChoice::ByTime;
            const qint64 start = wholeSeconds(item.range.startSeconds);
            r.startSeconds = start;
            r.untilSeconds = start + wholeSeconds(item.range.lengthSeconds);
        }
        // Checked after the time part, so an item with both shows BySize while its time fields
        // still hold the time range.
        if (item.range.bySize) {
            r.choice = RangeChoice::BySize;
            r.sizeLimitText = row[COL_RANGE_MB];
        }
    }
    return v;
}

QString rangeEntryError(const RangeEntry &entry)
{
    switch (entry.choice) {
    case RangeChoice::AllFile:
        return {};
    case RangeChoice::ByTime:
        if (entry.startSeconds >= entry.untilSeconds)
            return QString::fromLatin1(kStartNotBeforeUntil);
        return {};
    case RangeChoice::BySize: {
        if (entry.sizeLimitText.trimmed().isEmpty())
            return QString::fromLatin1(kSizeLimitEmpty);
        const qint64 megabytes = sizeLimitOf(entry.sizeLimitText);
        // The too-large check comes before the below-1 check, because the -2 code would otherwise
        // be reported as not a number.
        if (megabytes == -2 || megabytes > kMaxSizeLimitMB)
            return QString::fromLatin1(kSizeLimitTooLong);
        if (megabytes < 1)
            return QString::fromLatin1(kSizeLimitNotNumber);
        return {};
    }
    }
    return {};
}

void writeItemProperties(ItemRow &row, const RangeEntry &entry, const ItemTags &tags)
{
    // All range cells are reset first, so a change of choice leaves none of the old choice's cells
    // behind; Range All stays "0" except for AllFile.
    row[COL_RANGE_ALL] = QStringLiteral("0");
    row[COL_RANGE_START_TIME].clear();
    row[COL_RANGE_LENGTH_TIME].clear();
    row[COL_RANGE_MB].clear();
    row[ColRange] = QStringLiteral("All");
    switch (entry.choice) {
    case RangeChoice::AllFile:
        row[COL_RANGE_ALL] = QStringLiteral("1");
        break;
    case RangeChoice::ByTime:
        // Start 90 and until 150 give start "90", length "60" and Range "00:01:30 - 00:02:30".
        row[COL_RANGE_START_TIME] = QString::number(entry.startSeconds);
        row[COL_RANGE_LENGTH_TIME] = QString::number(entry.untilSeconds - entry.startSeconds);
        row[ColRange] =
            clockText(entry.startSeconds) + QStringLiteral(" - ") + clockText(entry.untilSeconds);
        break;
    case RangeChoice::BySize: {
        // Expects text that rangeEntryError accepted, so sizeLimitOf gives the whole number: " 700
        // " becomes "700" and Range becomes "700 MB".
        const QString megabytes = QString::number(sizeLimitOf(entry.sizeLimitText));
        row[COL_RANGE_MB] = megabytes;
        row[ColRange] = megabytes + QStringLiteral(" MB");
        break;
    }
    }
    row[COL_TAG_TITLE] = tags.title;
    row[COL_TAG_AUTH] = tags.author;
    row[COL_TAG_COMMENT] = tags.comment;
}

const QList<int> &itemPropertiesColumns()
{
    // The cells that writeItemProperties sets; the two must stay in step.
    static const QList<int> columns = {
        COL_RANGE_ALL, COL_RANGE_START_TIME, COL_RANGE_LENGTH_TIME, COL_RANGE_MB,
        ColRange,      COL_TAG_TITLE,        COL_TAG_AUTH,          COL_TAG_COMMENT};
    return columns;
}

qint64 heldToTotal(qint64 seconds, qint64 totalSeconds)
{
    // A total of 0 or less counts as unknown and leaves the seconds as they are: 500 with a total
    // of 300 gives 300, and with a total of 0 gives 500.
    if (totalSeconds > 0 && seconds > totalSeconds)
        return totalSeconds;
    return seconds;
}

QString clockText(qint64 seconds)
{
    // Negative input shows as 00:00:00; hours do not wrap, so 90000 gives 25:00:00 and 3725 gives
    // 01:02:05.
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

const QList<SizePreset> &sizePresets()
{
    static const QList<SizePreset> presets = {
        {"8.6 GB DVD-9", "8616"}, {"4.3 GB DVD-5", "4308"}, {"700 MB CD", "718"},
        {"650 MB CD", "666"},     {"350 MB", "350"},
    };
    return presets;
}

} // namespace qm

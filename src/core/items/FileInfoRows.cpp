/*
 * Builds the panel's lines from a grid row using a table of property names and columns. It also
 * recognises a panel already built for a row by two of its lines.
 */
#include "core/items/FileInfoRows.h"

#include "core/items/ItemsModel.h"

namespace qm {

namespace {

struct InfoSource {
    const char *property;
    int column;
};

// One entry fewer than the lines: the "Item" line is appended after them and comes from the row
// position, not from a cell.
constexpr InfoSource kSources[kFileInfoRowCount - 1] = {
    {"File Name", ColFile},
    {"Total Time", ColTime},
    {"File Size", ColSize},
    {"Video Codec", COL_FILEPROP_VIDEO_CODEC},
    {"Video Resolution", COL_FILEPROP_VIDEO_RESOLUTION},
    {"Video FPS", COL_FILEPROP_VIDEO_FPS},
    {"Bitrate", COL_FILEPROP_VIDEO_BITRATE},
    {"Audio Codec", COL_FILEPROP_VIDEO_AUDIO_CODEC},
    {"Audio Sample", COL_FILEPROP_VIDEO_AUDIO_SAMPLE},
    {"Audio Bitrate", COL_FILEPROP_VIDEO_AUDIO_BITRATE},
};

constexpr int kFileNameLine = 0;
constexpr int kItemLine = kFileInfoRowCount - 1;

QString rowNumber(int row) { return QString::number(row + 1); }

} // namespace

QList<FileInfoRow> fileInfoRows(const ItemsModel &model, int row)
{
    QList<FileInfoRow> lines;
    if (row < 0 || row >= model.rowCount())
        return lines;
    lines.reserve(kFileInfoRowCount);
    for (const InfoSource &s : kSources)
        lines.append({QString::fromLatin1(s.property), model.text(row, s.column)});
    lines.append({QStringLiteral("Item"), rowNumber(row)});
    return lines;
}

bool fileInfoShowsRow(const QList<FileInfoRow> &shown, const ItemsModel &model, int row)
{
    if (shown.size() != kFileInfoRowCount || row < 0 || row >= model.rowCount())
        return false;
    // Row 4 matches only a panel whose "Item" is "5" and whose first line holds row 4's File text.
    return shown[kItemLine].value == rowNumber(row) &&
           shown[kFileNameLine].value == model.text(row, ColFile);
}

} // namespace qm

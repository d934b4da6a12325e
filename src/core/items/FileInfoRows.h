#pragma once

#include <QList>
#include <QString>

namespace qm {

class ItemsModel;

// One line of the information panel: a property name and its value.
struct FileInfoRow {
    QString property;
    QString value;
    bool operator==(const FileInfoRow &o) const = default;
};

// The number of lines the information panel shows for an item.
constexpr int kFileInfoRowCount = 11;

// The information panel's lines for a grid row (0-based), in their fixed order: "File Name",
// "Total Time", "File Size", "Video Codec", "Video Resolution", "Video FPS", "Bitrate",
// "Audio Codec", "Audio Sample", "Audio Bitrate" from the row's cells, and "Item" with the row's
// number counted from 1. An out-of-range row gives no lines.
QList<FileInfoRow> fileInfoRows(const ItemsModel &model, int row);

// Whether a panel showing `shown` already shows grid row `row`: it holds lines, its "Item" is
// that row's number and its "File Name" the row's File text. Such a panel is not built again.
bool fileInfoShowsRow(const QList<FileInfoRow> &shown, const ItemsModel &model, int row);

} // namespace qm

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace qm::test {

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// Writes the bytes as the whole file (made or replaced); false when that failed.
[[nodiscard]] bool putBytes(const QString &path, const QByteArray &bytes);

// Files to lay out: a path below a root folder, and the file's bytes.
using FileTree = std::vector<std::pair<QString, QByteArray>>;

// Writes every file of the tree below root, making the folders on the way; false when one
// could not be written.
[[nodiscard]] bool putTree(const QString &root, const FileTree &files);

// The names in a folder, hidden ones included, sorted by name.
QStringList folderEntries(const QString &dir);

} // namespace qm::test

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qm::test {

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// Writes the bytes as the whole file (made or replaced); false when that failed.
[[nodiscard]] bool putBytes(const QString &path, const QByteArray &bytes);

// The names in a folder, hidden ones included, sorted by name.
QStringList folderEntries(const QString &dir);

} // namespace qm::test

#pragma once

#include <QString>

namespace qm {

// True when a regular file exists at the path (a folder does not count). Hidden files (names
// starting with '.') count too, so an overwrite check never misses one.
bool fileExists(const QString &path);

// True when the path exists and is a folder.
bool isFolder(const QString &path);

// Creates each missing folder along the path (with or without a trailing '/'). Returns 0 when
// every folder of the path exists afterwards, else the system error number (errno) of the first
// failure; folders made before the failure stay. An empty path gives ENOENT.
int createFolderPath(const QString &path);

} // namespace qm

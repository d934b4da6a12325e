#pragma once

#include <QString>

namespace qm {

// Pure text operations on paths with the '/' separator; nothing on disk is touched.

// The text after the last '.'; the whole text when there is none ("a.b.AVI" gives "AVI").
QString getFileExtension(const QString &nameOrPath);

// The pieces before the last '.', joined with nothing between them ("my.holiday.clip.avi" gives
// "myholidayclip"); a name without '.' gives "".
QString getNameWithoutExtension(const QString &name);

// The text after the last '/'; the whole text when there is none; "" when it ends with '/'.
QString getFileNameFromPath(const QString &path);

// The path without its last piece, ending with '/': "/video/clip.avi" gives "/video/";
// a text without '/' gives "".
QString getFolderFromPath(const QString &path);

// True when the name holds none of ? * : > < | \ " /
bool isLegalItemName(const QString &name);

// The path with a '/' appended when it does not end with one ("" stays "").
QString withTrailingSlash(const QString &path);

} // namespace qm

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qm {

// Text files of the program: UTF-8, lines ended by CR LF. Readers end a line at CR LF or at a
// lone CR; a lone LF stays in the line's text. Bytes that are not valid UTF-8 are read one by
// one as Latin-1, so one bad byte changes only itself and nothing of the file is lost.

// Writes the text followed by CR LF (an empty text gives a file holding only CR LF). The file is
// written beside its final place and renamed over it, so an old file is never left half
// written. False when the file could not be written (the old file is then unchanged).
bool writeTextFile(const QString &text, const QString &path);

// The file's lines joined by CR LF, without the final CR LF when the joined text is 3
// characters or longer (a file of one empty line gives CR LF). "" when no file is at the path.
// readTextFile after writeTextFile gives back a non-empty text written.
QString readTextFile(const QString &path);

// The file's lines by the rule above; a line end at the end of the file adds no empty line.
// Empty when no file is at the path.
QStringList readTextLines(const QString &path);

// Splits decoded text into lines by the same rule.
QStringList splitTextLines(const QString &text);

// Decodes bytes of a text file: UTF-8 (a leading byte order mark dropped); each byte outside a
// valid UTF-8 sequence becomes the Latin-1 character of that byte.
QString decodeText(const QByteArray &bytes);

// Writes bytes to a temporary file beside the path, flushes it to the disk and renames it over
// the path only when every byte was written; a file that already holds exactly these bytes is
// left alone. False when the file could not be written: the old file is then unchanged and
// `error` (when given) says why ("No space left on device").
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace qm

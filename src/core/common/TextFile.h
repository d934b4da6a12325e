#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qm {

// Text files of the program: UTF-8, lines ended by CR LF. Readers end a line at CR LF or at a
// lone CR; a lone LF stays in the line's text. A file that is not valid UTF-8 is read as
// Latin-1 so that nothing of it is lost.

// Writes the text followed by CR LF (an empty text gives a file holding only CR LF). The file is
// written beside its final place and renamed over it, so an old file is never left half
// written. False when the file could not be written (the old file is then unchanged).
bool WriteTextFile(const QString &text, const QString &path);

// The file's lines joined by CR LF, without the final CR LF when the joined text is 3
// characters or longer (a file of one empty line gives CR LF). "" when no file is at the path.
// ReadTextFile after WriteTextFile gives back a non-empty text written.
QString ReadTextFile(const QString &path);

// The file's lines by the rule above; a line end at the end of the file adds no empty line.
// Empty when no file is at the path.
QStringList ReadTextLines(const QString &path);

// Splits decoded text into lines by the same rule.
QStringList SplitTextLines(const QString &text);

// Decodes bytes of a text file: UTF-8 (a leading byte order mark dropped), else Latin-1.
QString DecodeText(const QByteArray &bytes);

// Writes bytes to a temporary file beside the path and renames it over the path.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace qm

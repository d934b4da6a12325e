#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace qm {

// The supported-formats filter: (description, patterns) pairs, first the nine entries of the
// program's original list in their order and texts, then the formats the engine reads that
// users have on Linux (Matroska/WebM, MPEG-TS, Ogg, the audio files, 3GP, OGM, VOB, DV, MXF,
// F4V/SWF). The first entry, the one the open dialog shows first, keeps its described text but
// its patterns list every supported extension: its own nine, then all the others.
const QList<QPair<QString, QString>> &supportedFormats();

// The filter as one text: description, NUL, patterns, NUL, ... and an extra NUL at the end.
QString getSupportedFormatsFilter();

// True when "*." + the lower-cased text after the last "." of the path occurs anywhere in the
// supported-formats text (compared without case): clip.MOV and clip.mp (inside "*.mp4") pass.
bool checkFormatSupported(const QString &path);

// The text with every ':', '?', '<', '>', '\', '/', '*' and '|' removed.
QString getLegaName(const QString &text);

} // namespace qm

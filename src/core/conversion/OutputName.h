#pragma once

#include <QSet>
#include <QString>

namespace qm {

// Output file names of a conversion run, made from the Scenario's name template.
//
// Placeholders, replaced exactly and case-sensitively:
//   "[123]"               the item's row number (1-based, no leading zeros)
//   "[file_name]"         getNameWithoutExtension of the item's display name
//   "[source_extension]"  getFileExtension of the display name, in lower case
//   "[convert_extension]" the chosen "Convert to" entry before its first " -" ("AVI", "MPEG")

// The text of a "Convert to" entry before its first " -": "AVI - Audio-Video Interleave" gives
// "AVI"; an entry without " -" is taken whole.
QString convertExtensionOf(const QString &convertToEntry);

// The longest text an expansion gives, in characters: far beyond any file name (255 bytes) or
// tag. A template that repeats a placeholder many times over a long name would otherwise need
// memory of the product of their lengths; the expansion stops at this length instead.
constexpr qsizetype kMaxExpandedNameChars = 32 * 1024;

// The four replacements on any text (the tag texts use this as it is), cut at
// kMaxExpandedNameChars.
QString expandNameTemplate(const QString &text, int row, const QString &displayName,
                           const QString &convertToEntry);

// The output file name: the expanded template in lower case. "Holiday.Clip.MOV" in row 3 with
// "[file_name]_[123].[source_extension].[convert_extension]" and AVI gives
// "holidayclip_3.mov.avi". A '/' (from a display name or a hand-edited template) would reach
// outside the destination folder, so it becomes '_'.
//
// A name that would be hidden (a display name of "." or "..", or one that is all extension,
// gives ".mp4", "." or ""; a template may begin with dots) loses its leading dots, and when
// nothing but an extension is left, gets a visible base name: the source file's name without
// its extension, or "output" when that too is empty or hidden (".mp4" becomes "clip.mp4" or
// "output.mp4", "..x.avi" becomes "x.avi"). An empty template still gives "" (it names nothing).
QString outputFileName(const QString &nameTemplate, int row, const QString &displayName,
                       const QString &convertToEntry, const QString &sourcePath = {});

// `name` when no earlier item of the run took it, else the first free "name (2).ext",
// "name (3).ext", ... (the number goes before the last extension).
QString distinctOutputName(const QString &name, const QSet<QString> &taken);

} // namespace qm

#pragma once

#include <QString>

namespace qm {

// The Notes window's file: AppDir + "/Notes", the text of the notes followed by one CR LF, UTF-8,
// lines ended by CR LF. Texts here use '\n' between lines, as a text box holds them.

// AppDir + "/Notes".
QString notesFilePath();

// Notes files larger than this are not loaded into the window (8 MiB).
inline constexpr qint64 kNotesSizeLimit = 8 * 1024 * 1024;

enum class NotesLoadStatus {
    Loaded,      // the file's text
    Created,     // there was no file: an empty one was made (when the folder allows)
    TooLarge,    // larger than the limit: left as it is
    NotText,     // holds NUL bytes, so it is no text file: left as it is
    Unreadable,  // could not be opened or read: left as it is
    Interrupted, // the program was told to stop while it was read
};

struct NotesLoad {
    NotesLoadStatus status = NotesLoadStatus::Loaded;
    QString text;
    // What to tell the user; "" when all is well (or the program is stopping).
    QString message;

    // Only a file read whole (or made anew) may be written over: saving over a file that was
    // not shown would lose what it holds.
    bool canSave() const
    {
        return status == NotesLoadStatus::Loaded || status == NotesLoadStatus::Created;
    }
};

// Reads the notes in one pass, in pieces, checking the program's interruption flag between them.
// A file of one empty line (only CR LF) gives an empty text, as does an empty file. Bytes that
// are not UTF-8 are read as Latin-1 (older files in a single-byte code page keep their letters).
NotesLoad loadNotes(const QString &path = notesFilePath(), qint64 sizeLimit = kNotesSizeLimit);

// Writes the text and one CR LF, through a temporary file renamed over the old one, so a failed
// write leaves the old file whole. False on failure, with the reason in `error` (when given).
bool saveNotes(const QString &text, const QString &path = notesFilePath(),
               QString *error = nullptr);

// The text of the file saveNotes writes.
QByteArray notesFileBytes(const QString &text);

} // namespace qm

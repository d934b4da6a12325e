#pragma once

#include <QString>

namespace qm {

// Handle-based file access for the file copier: a file descriptor and the path it was opened
// with. Sizes and positions are 64-bit, so files of 4 GB and more work.
struct RawFile {
    int handle = -1; // -1: closed or not opened
    QString path;
};

// Desired access: one or both of these bits.
enum RawFileAccess : unsigned { RawRead = 0x80000000u, RawWrite = 0x40000000u };

// What to do when the file exists or not (the usual numbering of creation dispositions).
enum RawFileDisposition : int {
    RawCreateNew = 1,       // create; fail when it exists
    RawCreateAlways = 2,    // create or empty an existing file
    RawOpenExisting = 3,    // open; fail when missing
    RawOpenAlways = 4,      // open, or create when missing
    RawTruncateExisting = 5 // open and empty; fail when missing
};

enum class RawSeekOrigin { Begin, Current, End };

// Opens the path; handle is -1 when it could not be opened. The share mode is accepted for the
// callers' sake and has no meaning here.
RawFile rawFileOpen(const QString &path, unsigned access, unsigned shareMode, int disposition);

// The size in bytes; -1 when the handle is closed or the size cannot be read.
qint64 rawFileSize(const RawFile &file);

// Moves the position; gives the new position, or -1 on failure.
qint64 rawFileSeek(const RawFile &file, qint64 distance, RawSeekOrigin origin);

// The current position (a seek of 0 from the current position).
qint64 rawFileTell(const RawFile &file);

// Bytes read (0 at the end of the file or when the handle is -1); -1 when the read failed.
qint64 rawFileRead(const RawFile &file, void *buffer, qint64 count);

// Bytes written (all of them unless it failed); 0 when the handle is -1; -1 on failure.
qint64 rawFileWrite(const RawFile &file, const void *buffer, qint64 count);

// Closes the handle, then sets Handle to -1 and Path to "".
void rawFileClose(RawFile &file);

} // namespace qm

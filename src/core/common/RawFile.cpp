/*
 * Wraps POSIX open, fstat, lseek, read, write and close behind a plain descriptor record.
 * rawFileOpen maps the access bits and disposition numbers onto open flags; the other calls check
 * for handle -1 first. Read and write loop until the whole count is moved, retrying calls
 * interrupted by a signal, and rawFileClose resets the record so it reads as closed.
 */
#include "core/common/RawFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

RawFile rawFileOpen(const QString &path, unsigned access, unsigned, int disposition)
{
    RawFile file;
    file.path = path;
    const bool read = access & RawRead;
    const bool write = access & RawWrite;
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    int flags = O_CLOEXEC;
    // With neither access bit set the record comes back with handle -1.
    if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else if (read)
        flags |= O_RDONLY;
    else
        return file;

    switch (disposition) {
    case RawCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case RawCreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case RawOpenExisting:
        break;
    case RawOpenAlways:
        flags |= O_CREAT;
        break;
    case RawTruncateExisting:
        flags |= O_TRUNC;
        break;
    // Any other disposition number also leaves handle -1.
    default:
        return file;
    }
    // Emptying a file needs write access.
    if ((flags & O_TRUNC) && !write)
        return file;

    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        // Mode 0666 is narrowed by the process umask when the file is created.
        fd = ::open(native.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    file.handle = fd;
    return file;
}

qint64 rawFileSize(const RawFile &file)
{
    if (file.handle < 0)
        return -1;
    struct stat st;
    if (::fstat(file.handle, &st) != 0)
        return -1;
    return qint64(st.st_size);
}

qint64 rawFileSeek(const RawFile &file, qint64 distance, RawSeekOrigin origin)
{
    if (file.handle < 0)
        return -1;
    const int whence = origin == RawSeekOrigin::Begin     ? SEEK_SET
                       : origin == RawSeekOrigin::Current ? SEEK_CUR
                                                          : SEEK_END;
    const off_t pos = ::lseek(file.handle, off_t(distance), whence);
    return pos < 0 ? -1 : qint64(pos);
}

qint64 rawFileTell(const RawFile &file) { return rawFileSeek(file, 0, RawSeekOrigin::Current); }

qint64 rawFileRead(const RawFile &file, void *buffer, qint64 count)
{
    if (file.handle < 0)
        return 0;
    if (count <= 0)
        return 0;
    char *out = static_cast<char *>(buffer);
    qint64 total = 0;
    while (total < count) {
        const ssize_t n = ::read(file.handle, out + total, size_t(count - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A failure after some bytes returns the bytes already read; -1 only when nothing was
            // read.
            return total > 0 ? total : -1;
        }
        // End of file ends the loop early: asking for 100 bytes with 40 left returns 40.
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

qint64 rawFileWrite(const RawFile &file, const void *buffer, qint64 count)
{
    if (file.handle < 0)
        return 0;
    if (count <= 0)
        return 0;
    const char *in = static_cast<const char *>(buffer);
    qint64 total = 0;
    while (total < count) {
        const ssize_t n = ::write(file.handle, in + total, size_t(count - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Unlike reading, a failure after a partial write gives -1, not the bytes already
            // written.
            return -1;
        }
        total += n;
    }
    return total;
}

void rawFileClose(RawFile &file)
{
    if (file.handle >= 0)
        ::close(file.handle);
    file.handle = -1;
    file.path.clear();
}

} // namespace qm

#include "core/common/FileLock.h"

#include "core/common/TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

// Why a file cannot be made at `path` (a full disk, say): QLockFile does not tell. Tries to make
// one beside it and gives the system's reason, then removes the try.
QString whyNotMade(const QString &path)
{
    QFile probe(path + QStringLiteral(".probe"));
    QString reason;
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        reason = probe.errorString();
    else if (probe.write("0\n") != 2 || !probe.flush())
        reason = probe.errorString();
    if (probe.isOpen()) {
        probe.close();
        probe.remove();
    }
    return reason;
}

} // namespace

FileLock::FileLock(const QString &path, std::chrono::milliseconds wait) : m_lock(lockPathFor(path))
{
    m_lock.setStaleLockTime(kFileLockStaleAge);
    m_locked = m_lock.tryLock(wait);
    // A program killed between making its lock file and writing its name into it leaves an
    // empty one, which names no owner to check. A living owner fills it at once, so one still
    // empty after the wait is left behind.
    if (!m_locked && m_lock.error() == QLockFile::LockFailedError &&
        QFileInfo(lockPathFor(path)).size() == 0 && m_lock.removeStaleLockFile())
        m_locked = m_lock.tryLock(wait);
    if (m_locked)
        return;
    switch (m_lock.error()) {
    case QLockFile::LockFailedError:
        m_error = QStringLiteral("another program is saving it (its lock file is %1)")
                      .arg(lockPathFor(path));
        break;
    case QLockFile::PermissionError:
        m_error = QStringLiteral("its lock file %1 cannot be made here (no permission)")
                      .arg(lockPathFor(path));
        break;
    default: {
        const QString reason = whyNotMade(lockPathFor(path));
        m_error = QStringLiteral("its lock file %1 cannot be made").arg(lockPathFor(path));
        if (!reason.isEmpty())
            m_error += QStringLiteral(": ") + reason;
        break;
    }
    }
}

FileLock::~FileLock() { unlock(); }

void FileLock::unlock()
{
    if (m_locked)
        m_lock.unlock();
    m_locked = false;
}

bool writeFileLocked(const QString &path, const QByteArray &bytes, QString *error)
{
    if (path.isEmpty())
        return writeFileAtomically(path, bytes, error); // refused there, with its reason
    const FileLock lock(path);
    if (!lock.locked()) {
        if (error)
            *error = lock.error();
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

} // namespace qm

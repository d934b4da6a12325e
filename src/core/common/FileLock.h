#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>

namespace qm {

// How long a save waits for another program's lock before it gives up, and the age after which
// a lock whose owner cannot be checked is taken as left behind. A lock whose owner is known to
// be gone (a program that crashed on this machine) is taken over at once.
inline constexpr std::chrono::milliseconds kFileLockWait{2000};
inline constexpr std::chrono::milliseconds kFileLockStaleAge{30000};

// The lock two programs on one AppDir take before they write one of its files: "<file>.lock"
// beside the file. It is held from construction (when it could be had) to destruction, so a
// check of the file on disk and the write that follows it happen with no other writer between.
class FileLock {
public:
    explicit FileLock(const QString &path, std::chrono::milliseconds wait = kFileLockWait);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool locked() const { return m_locked; }
    // Gives the lock up before the end of the scope (before waiting for the user).
    void unlock();
    // Why the lock could not be had, as the end of a sentence ("another program is saving it
    // (its lock file is ...)"); "" when locked.
    QString error() const { return m_error; }

    static QString lockPathFor(const QString &path) { return path + QStringLiteral(".lock"); }

private:
    QLockFile m_lock;
    bool m_locked = false;
    QString m_error;
};

// writeFileAtomically under the file's lock. False when the lock could not be had or the write
// failed; the old file is then unchanged and `error` (when given) says why.
bool writeFileLocked(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace qm

#pragma once

#include <QDir>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace qm::test {

// A tiny tmpfs mounted on a fresh folder, to make a full disk on purpose. Mounting needs root
// (tests run as root in CI); when it is not possible, `skipReason` says why and the test skips.
class SmallDisk {
public:
    SmallDisk(const QString &folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
        if (::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) ==
            0) {
            m_mounted = true;
        } else {
            skipReason = QStringLiteral("cannot mount a small tmpfs to fill (needs root): ") +
                         QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason;

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace qm::test

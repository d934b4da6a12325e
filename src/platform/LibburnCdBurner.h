#pragma once

#include "core/tools/CdBurner.h"
#include "core/tools/CdBurnerWaveFile.h"

#include <QList>
#include <QTimer>

#include <memory>

// libburn.h declares its C API inside this namespace when compiled as C++.
namespace burn {
struct burn_drive;
struct burn_drive_info;
struct burn_disc;
struct burn_write_opts;
} // namespace burn

namespace qm {

// The CD writers of this machine through libburn. Drives are scanned at the first question
// and get the keys "A", "B", ... in libburn's order. A burn runs on libburn's own thread; a
// timer here polls its state and turns it into the events. Nothing is guessed: a disc that
// is not blank is refused with its state, and a drive that fails or disappears ends the burn
// with burnError and libburn's own message.
class LibburnCdBurner : public CdBurner {
    Q_OBJECT
public:
    explicit LibburnCdBurner(QObject *parent = nullptr);
    ~LibburnCdBurner() override;

    int driveCount() override;
    QString driveName(int number) override;
    int speedCount(const QString &driveKey) override;
    int speedAt(int number) override;
    qint64 diskSize(const QString &driveKey) override;
    qint64 diskCapacity(const QString &driveKey) override;
    QString diskState(const QString &driveKey) override;
    void openTray(const QString &driveKey) override;
    void closeTray(const QString &driveKey) override;
    void clearTracks() override { m_tracks.clear(); }
    bool addTrack(const QString &wavPath, const QString &title = {},
                  const QString &performer = {}) override;
    int trackCount() const override { return int(m_tracks.size()); }
    void setBurnFlag(bool closeDisc) override { m_closeDisc = closeDisc; }
    void burn(const QString &driveKey, int speedKBs) override;
    void abortBurn() override;
    bool isBurning() const override { return m_burning; }
    void release() override;

    // Whether libburn could be started at all (false: no drives, and diskState says why).
    bool available();

private:
    struct Drive;
    bool start();
    Drive *drive(const QString &driveKey);
    bool grab(Drive &d);
    void poll();
    void endBurn();
    void refuse(int code, const QString &text);
    QString lastMessage();

    bool m_started = false;
    bool m_startFailed = false;
    burn::burn_drive_info *m_infos = nullptr;
    unsigned int m_infoCount = 0; // written by the scan, which may end after the call that began it
    QList<std::shared_ptr<Drive>> m_drives;
    QList<int> m_speeds;
    QList<CdBurnerWaveFile> m_tracks;
    bool m_closeDisc = true;

    // The running burn.
    bool m_burning = false;
    Drive *m_burnDrive = nullptr;
    burn::burn_disc *m_disc = nullptr;
    burn::burn_write_opts *m_options = nullptr;
    QList<int> m_trackFds;
    QTimer m_poll;
    int m_lastTrack = -1;
    int m_lastStatus = -1;
    int m_lastPercent = -1;
};

// The drives the Audio CD Burner offers on this machine: libburn's writers, then the
// disc-image target.
std::unique_ptr<CdBurner> makeSystemCdBurner(QObject *parent = nullptr);

} // namespace qm

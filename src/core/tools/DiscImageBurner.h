#pragma once

#include "core/tools/CdBurner.h"
#include "core/tools/CdBurnerWaveFile.h"

#include <QList>

#include <atomic>
#include <thread>

namespace qm {

// The drive that burns to a file: a raw CD-DA BIN (44.1 kHz 16-bit stereo little-endian, every
// track padded with silence to whole sectors, 2 seconds of silence before the first) and a CUE
// sheet beside it that names the BIN and its tracks. Its medium is always a blank 80-minute
// disc. The files are written under temporary names on a worker thread and renamed at the end,
// so an abort or a full disk leaves nothing behind.
class DiscImageBurner : public CdBurner {
    Q_OBJECT
public:
    static constexpr qint64 kDiscSectors = 80 * 60 * kCdSectorsPerSecond;
    static constexpr qint64 kPregapSectors = 2 * kCdSectorsPerSecond;
    static constexpr int kMaxTracks = 99;

    explicit DiscImageBurner(QObject *parent = nullptr);
    ~DiscImageBurner() override;

    static QString displayText() { return QStringLiteral("Disc image (CUE/BIN)"); }
    // The key this drive answers to (given by the list it is part of); "A" at first.
    void setDriveKey(const QString &key) { m_key = key; }
    QString driveKey() const { return m_key; }
    // The CUE sheet to write; the BIN goes beside it with the same base name.
    void setImagePath(const QString &cuePath) override { m_cuePath = cuePath; }
    QString imagePath() const { return m_cuePath; }
    static QString binPathFor(const QString &cuePath);

    int driveCount() override { return 1; }
    QString driveName(int number) override;
    int speedCount(const QString &driveKey) override;
    int speedAt(int number) override;
    qint64 diskSize(const QString &driveKey) override;
    qint64 diskCapacity(const QString &driveKey) override;
    QString diskState(const QString &driveKey) override;
    void openTray(const QString &) override {}
    void closeTray(const QString &) override {}
    void clearTracks() override { m_tracks.clear(); }
    bool addTrack(const QString &wavPath, const QString &title = {},
                  const QString &performer = {}) override;
    void dropLastTrack()
    {
        if (!m_tracks.isEmpty())
            m_tracks.removeLast();
    }
    int trackCount() const override { return int(m_tracks.size()); }
    void setBurnFlag(bool) override {}
    void burn(const QString &driveKey, int speedKBs) override;
    void abortBurn() override { m_abort = true; }
    bool isBurning() const override { return m_burning; }
    void release() override;
    bool writesImage(const QString &driveKey) const override { return driveKey == m_key; }

private:
    void run(QList<CdBurnerWaveFile> tracks, QString cuePath);
    // Queues a call to the owner's thread, where the signal is emitted.
    template <typename F> void post(F &&emitter);
    // A burn that ran ends with an error; refuse() turns one down before it starts.
    void fail(int code, const QString &text);
    void refuse(int code, const QString &text);
    void joinWorker();

    QString m_key = QStringLiteral("A");
    QString m_cuePath;
    QList<CdBurnerWaveFile> m_tracks;
    std::thread m_worker;
    std::atomic<bool> m_abort{false};
    bool m_burning = false;
};

} // namespace qm

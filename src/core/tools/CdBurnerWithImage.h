#pragma once

#include "core/tools/CdBurner.h"
#include "core/tools/DiscImageBurner.h"

#include <memory>

namespace qm {

// The drives the Audio CD Burner offers: the real writers first (keys "A", "B", ... as their
// component gives them), then the disc-image target with the next free key. Tracks go to both,
// so either can burn them; each call goes to the one that owns the drive key, and the events
// of both come out of this object.
class CdBurnerWithImage : public CdBurner {
    Q_OBJECT
public:
    // `drives` may be null (no writer component at all).
    explicit CdBurnerWithImage(std::unique_ptr<CdBurner> drives, QObject *parent = nullptr);
    ~CdBurnerWithImage() override;

    DiscImageBurner *imageTarget() const { return m_image; }
    // The key of the disc-image target, after the real drives.
    QString imageDriveKey();

    int driveCount() override;
    QString driveName(int number) override;
    int speedCount(const QString &driveKey) override;
    int speedAt(int number) override;
    qint64 diskSize(const QString &driveKey) override;
    qint64 diskCapacity(const QString &driveKey) override;
    QString diskState(const QString &driveKey) override;
    void openTray(const QString &driveKey) override;
    void closeTray(const QString &driveKey) override;
    void clearTracks() override;
    bool addTrack(const QString &wavPath, const QString &title = {},
                  const QString &performer = {}) override;
    int trackCount() const override { return m_image->trackCount(); }
    void setBurnFlag(bool closeDisc) override;
    void burn(const QString &driveKey, int speedKBs) override;
    void abortBurn() override;
    bool isBurning() const override;
    void release() override;
    bool writesImage(const QString &driveKey) const override;
    void setImagePath(const QString &path) override { m_image->setImagePath(path); }

private:
    int realCount();
    CdBurner *owner(const QString &driveKey);
    void forward(CdBurner *from);

    CdBurner *m_drives = nullptr;       // owned (child)
    DiscImageBurner *m_image = nullptr; // owned (child)
    CdBurner *m_speedsFrom = nullptr;
    int m_realCount = -1;
};

} // namespace qm

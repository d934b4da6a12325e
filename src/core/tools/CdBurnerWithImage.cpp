/*
 * Joins an optional real-drive CdBurner and a DiscImageBurner into one drive list. The real drives
 * keep their own numbers and keys, and the image target is appended with the next letter.
 * Drive-keyed calls are routed by owner(), which compares the key with the image key and otherwise
 * hands the call to the real drives. Track edits, burn flags, aborts and release go to both
 * children so their track lists stay equal, and forward() relays every signal of both.
 */
#include "core/tools/CdBurnerWithImage.h"

namespace qm {

CdBurnerWithImage::CdBurnerWithImage(std::unique_ptr<CdBurner> drives, QObject *parent)
    : CdBurner(parent), m_drives(drives.release()), m_image(new DiscImageBurner(this))
{
    if (m_drives) {
        m_drives->setParent(this);
        forward(m_drives);
    }
    forward(m_image);
}

CdBurnerWithImage::~CdBurnerWithImage() = default;

void CdBurnerWithImage::forward(CdBurner *from)
{
    connect(from, &CdBurner::burnProgress, this, &CdBurner::burnProgress);
    connect(from, &CdBurner::closingSession, this, &CdBurner::closingSession);
    connect(from, &CdBurner::closingTrack, this, &CdBurner::closingTrack);
    connect(from, &CdBurner::cachingTrack, this, &CdBurner::cachingTrack);
    connect(from, &CdBurner::writingTrack, this, &CdBurner::writingTrack);
    connect(from, &CdBurner::burnFinished, this, &CdBurner::burnFinished);
    connect(from, &CdBurner::burnError, this, &CdBurner::burnError);
}

int CdBurnerWithImage::realCount()
{
    // The real drives are counted once: their keys must not move under the window.
    if (m_realCount < 0) {
        m_realCount = m_drives ? m_drives->driveCount() : 0;
        // With two real drives the image gets the key 'A' + 2 = "C"; with no writer component it
        // gets "A".
        m_image->setDriveKey(QString(QChar(u'A' + m_realCount)));
    }
    return m_realCount;
}

QString CdBurnerWithImage::imageDriveKey()
{
    // Called for its side effect: the image key is set only once the real drives have been
    // counted.
    realCount();
    return m_image->driveKey();
}

CdBurner *CdBurnerWithImage::owner(const QString &driveKey)
{
    if (driveKey == imageDriveKey())
        return m_image;
    // Any key that is not the image's goes to the real drives, which may be null; the callers then
    // give a neutral answer.
    return m_drives;
}

int CdBurnerWithImage::driveCount() { return realCount() + 1; }

QString CdBurnerWithImage::driveName(int number)
{
    const int real = realCount();
    if (number >= 1 && number <= real)
        return m_drives->driveName(number);
    // Number real + 1 is the image target, which is drive 1 in its own list.
    return number == real + 1 ? m_image->driveName(1) : QString();
}

int CdBurnerWithImage::speedCount(const QString &driveKey)
{
    // Remembers which child answered, because speedAt carries no key and must read that child's
    // list.
    m_speedsFrom = owner(driveKey);
    return m_speedsFrom ? m_speedsFrom->speedCount(driveKey) : 0;
}

int CdBurnerWithImage::speedAt(int number)
{
    return m_speedsFrom ? m_speedsFrom->speedAt(number) : 0;
}

qint64 CdBurnerWithImage::diskSize(const QString &driveKey)
{
    CdBurner *drive = owner(driveKey);
    return drive ? drive->diskSize(driveKey) : 0;
}

qint64 CdBurnerWithImage::diskCapacity(const QString &driveKey)
{
    CdBurner *drive = owner(driveKey);
    return drive ? drive->diskCapacity(driveKey) : 0;
}

QString CdBurnerWithImage::diskState(const QString &driveKey)
{
    CdBurner *drive = owner(driveKey);
    return drive ? drive->diskState(driveKey) : QStringLiteral("No such drive.");
}

void CdBurnerWithImage::openTray(const QString &driveKey)
{
    if (CdBurner *drive = owner(driveKey))
        drive->openTray(driveKey);
}

void CdBurnerWithImage::closeTray(const QString &driveKey)
{
    if (CdBurner *drive = owner(driveKey))
        drive->closeTray(driveKey);
}

void CdBurnerWithImage::clearTracks()
{
    m_image->clearTracks();
    if (m_drives)
        m_drives->clearTracks();
}

bool CdBurnerWithImage::addTrack(const QString &wavPath, const QString &title,
                                 const QString &performer)
{
    if (!m_image->addTrack(wavPath, title, performer))
        return false;
    // Both lists hold the same tracks, so one that the real drives refuse is taken back.
    if (m_drives && !m_drives->addTrack(wavPath, title, performer)) {
        // The image list took the track first, so its last entry is the one just added.
        m_image->dropLastTrack();
        return false;
    }
    return true;
}

void CdBurnerWithImage::setBurnFlag(bool closeDisc)
{
    m_image->setBurnFlag(closeDisc);
    if (m_drives)
        m_drives->setBurnFlag(closeDisc);
}

void CdBurnerWithImage::burn(const QString &driveKey, int speedKBs)
{
    // owner() is null only when there are no real drives, so the call below always gets a key that
    // is not the image's.
    if (CdBurner *drive = owner(driveKey))
        return drive->burn(driveKey, speedKBs);
    m_image->burn(driveKey, speedKBs); // refuses the unknown key with burnError
}

void CdBurnerWithImage::abortBurn()
{
    m_image->abortBurn();
    if (m_drives)
        m_drives->abortBurn();
}

bool CdBurnerWithImage::isBurning() const
{
    // Either child may be in the middle of a burn, since burn() is routed by key.
    return m_image->isBurning() || (m_drives && m_drives->isBurning());
}

void CdBurnerWithImage::release()
{
    m_image->release();
    if (m_drives)
        m_drives->release();
}

bool CdBurnerWithImage::writesImage(const QString &driveKey) const
{
    // Only the image target is asked; the real drives are not consulted.
    return m_image->writesImage(driveKey);
}

} // namespace qm

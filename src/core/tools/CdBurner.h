#pragma once

#include <QObject>
#include <QString>

namespace qm {

// A CD writer as the Audio CD Burner window drives it. Drives are named by a short key ("A",
// "B", ...) that stands first in their display name. Tracks are WAV files of 44.1 kHz 16-bit
// stereo PCM, written as audio tracks in the order they were added.
//
// burn() returns at once; what follows comes as the signals below, always delivered on the
// thread that owns the object (queued), in the order they happened.
class CdBurner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The speed burn() takes for "as fast as the drive can".
    static constexpr int kFastestSpeed = 65535;
    // Codes of burnError.
    enum ErrorCode {
        NoSuchDrive = 1,
        Busy = 2,
        NoTracks = 3,
        DiscNotWritable = 4,
        DiscTooSmall = 5,
        WriteFailed = 6,
        Aborted = 7,
        DriveGone = 8,
        NoImagePath = 9,
    };

    virtual int driveCount() = 0;
    // The display name of drive `number` (1-based), beginning with its key: "A: maker model".
    virtual QString driveName(int number) = 0;
    // The write speeds of a drive; speedAt (1-based) reads the list the last speedCount made.
    virtual int speedCount(const QString &driveKey) = 0;
    // A speed in KB/s (1000 bytes a second).
    virtual int speedAt(int number) = 0;
    // The disc's capacity in MiB (diskCapacity / 1048576, whole).
    virtual qint64 diskSize(const QString &driveKey) = 0;
    // The audio bytes that fit on the disc (2352 a sector).
    virtual qint64 diskCapacity(const QString &driveKey) = 0;
    // Empty when the disc can be burnt; otherwise why not ("No disc.", "The disc is full.", ...).
    virtual QString diskState(const QString &driveKey) = 0;
    virtual void openTray(const QString &driveKey) = 0;
    virtual void closeTray(const QString &driveKey) = 0;

    virtual void clearTracks() = 0;
    // False when the file is not a readable 44.1 kHz 16-bit stereo PCM WAV. The title and the
    // performer are written to the disc where the target can hold them.
    virtual bool addTrack(const QString &wavPath, const QString &title = {},
                          const QString &performer = {}) = 0;
    virtual int trackCount() const = 0;
    // Written before every burn; the targets here take it as "close the disc after the session".
    virtual void setBurnFlag(bool closeDisc) = 0;
    // Starts writing the track list to the disc in the drive at `speedKBs` (kFastestSpeed for
    // the fastest) and returns.
    virtual void burn(const QString &driveKey, int speedKBs) = 0;
    // Stops a running burn; it ends with burnError(Aborted, ...). Nothing when idle.
    virtual void abortBurn() = 0;
    virtual bool isBurning() const = 0;
    // The last call: lets go of the drives.
    virtual void release() = 0;

    // Drives that write a file rather than a disc need to be told where to write it.
    virtual bool writesImage(const QString &driveKey) const
    {
        Q_UNUSED(driveKey);
        return false;
    }
    virtual void setImagePath(const QString &path) { Q_UNUSED(path); }

signals:
    // Percent of the current track (0..100); tracks are numbered from 1.
    void burnProgress(int percent, int track);
    void closingSession();
    void closingTrack();
    void cachingTrack();
    void writingTrack();
    void burnFinished();
    void burnError(int code, const QString &text);
};

} // namespace qm

/*
 * Writes audio CDs through libburn. start() brings the library up once, scans the drives and gives
 * each one that can write CD-R or CD-RW a letter key (A, B, …); every query starts the library on
 * demand and grabs a drive before using it. addTrack collects WAV tracks. burn() checks the disc,
 * builds a one-session disc with one audio track per file, each read straight from its open
 * descriptor, and starts libburn's write on the library's own thread. A QTimer then polls the
 * drive's status and turns it into signals until the drive is idle, when endBurn frees the disc,
 * the options and the descriptors. release() cancels any burn, gives the drives back and shuts the
 * library down.
 */
#include "platform/LibburnCdBurner.h"

#include "core/tools/CdBurnerWithImage.h"

#include <QMetaObject>

#include <libburn/libburn.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace qm {

using namespace burn;

namespace {

// Period of the status poll while burning.
constexpr int kPollMs = 250;
constexpr useconds_t kScanPollUs = 100000; // while the drive scan is not done
constexpr qint64 kDataBlockBytes = 2048;
constexpr qint64 kBytesPerMiB = 1024 * 1024;
// The shortest track a CD may hold: 4 seconds; shorter ones are padded with silence.
constexpr qint64 kMinTrackSectors = 4 * kCdSectorsPerSecond;
// MMC profiles of writable CDs.
constexpr int kProfileCdR = 0x09;
constexpr int kProfileCdRw = 0x0a;

// Trims and collapses inner whitespace: "  DVD   RW  " becomes "DVD RW".
QString trimmed(const char *text) { return QString::fromLatin1(text).simplified(); }

} // namespace

// A writable drive found by the scan. key is its letter; name is the letter followed by vendor and
// product; handle is the scan's drive; grabbed records whether this object holds the drive.
struct LibburnCdBurner::Drive {
    QString key;
    QString name;
    burn_drive *handle = nullptr;
    bool grabbed = false;
};

LibburnCdBurner::LibburnCdBurner(QObject *parent) : CdBurner(parent)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &LibburnCdBurner::poll);
}

LibburnCdBurner::~LibburnCdBurner() { release(); }

bool LibburnCdBurner::start()
{
    // A failed start is remembered and never retried, and a successful one is not repeated, so
    // every caller can call start() freely.
    if (m_started || m_startFailed)
        return m_started;
    if (!burn_initialize()) {
        m_startFailed = true;
        return false;
    }
    m_started = true;
    // Messages are read by the program (for burnError), never printed by the library.
    burn_msgs_set_severities(const_cast<char *>("ALL"), const_cast<char *>("NEVER"),
                             const_cast<char *>("quillmoor: "));
    // Scans the system's CD/DVD devices; on a machine without any, the list is empty. The scan
    // runs on a thread of the library that writes its answer into the two members when done:
    // 0 means "not done yet", so it is asked again until it is (leaving earlier would let that
    // thread write into whatever holds the place afterwards).
    int scanned = 0;
    while ((scanned = burn_drive_scan(&m_infos, &m_infoCount)) == 0)
        ::usleep(kScanPollUs);
    // A negative result counts as no drives: the list stays empty and release has nothing to free.
    if (scanned < 0) {
        m_infos = nullptr;
        m_infoCount = 0;
    }
    const unsigned int count = m_infoCount;
    for (unsigned int i = 0; i < count; ++i) {
        const burn_drive_info &info = m_infos[i];
        // Only drives that write CDs get a key, so the keys have no gaps over the kept drives.
        if (!info.write_cdr && !info.write_cdrw)
            continue;
        auto d = std::make_shared<Drive>();
        // Example: of three scanned drives, if only the first and third write CDs, they get keys A
        // and B.
        d->key = QString(QChar(char16_t(u'A' + m_drives.size())));
        d->name = d->key + QStringLiteral(": ") +
                  (trimmed(info.vendor) + QLatin1Char(' ') + trimmed(info.product)).trimmed();
        d->handle = info.drive;
        m_drives.append(d);
    }
    return true;
}

// Only tells whether the library started; a started library with no drives is still available.
bool LibburnCdBurner::available() { return start(); }

// The pointer is owned by m_drives and stays valid until release() clears the list.
LibburnCdBurner::Drive *LibburnCdBurner::drive(const QString &driveKey)
{
    start();
    for (const auto &d : m_drives)
        if (d->key == driveKey)
            return d.get();
    return nullptr;
}

bool LibburnCdBurner::grab(Drive &d)
{
    // A successful grab is remembered; a failed one is tried again on the next call.
    if (!d.grabbed)
        d.grabbed = burn_drive_grab(d.handle, 1) > 0;
    return d.grabbed;
}

int LibburnCdBurner::driveCount()
{
    start();
    return int(m_drives.size());
}

QString LibburnCdBurner::driveName(int number)
{
    start();
    // number is 1-based, so driveName(1) is drive A. Any number out of range gives an empty
    // string.
    return number >= 1 && number <= m_drives.size() ? m_drives[number - 1]->name : QString();
}

// Refills m_speeds, which speedAt reads, so speedAt is meaningful only after this call. An unknown
// drive or a failed grab leaves the list empty.
int LibburnCdBurner::speedCount(const QString &driveKey)
{
    m_speeds.clear();
    Drive *d = drive(driveKey);
    if (!d || !grab(*d))
        return 0;
    burn_speed_descriptor *list = nullptr;
    // Non-positive and duplicate write speeds are skipped, and the rest are sorted ascending.
    // Example: 1764, 706, 1764 gives [706, 1764] and a count of 2.
    if (burn_drive_get_speedlist(d->handle, &list) > 0) {
        for (burn_speed_descriptor *s = list; s; s = s->next)
            if (s->write_speed > 0 && !m_speeds.contains(s->write_speed))
                m_speeds.append(s->write_speed);
        burn_drive_free_speedlist(&list);
    }
    std::sort(m_speeds.begin(), m_speeds.end());
    return int(m_speeds.size());
}

// 1-based like driveName; QList::value gives 0 outside the range.
int LibburnCdBurner::speedAt(int number) { return m_speeds.value(number - 1); }

qint64 LibburnCdBurner::diskSize(const QString &driveKey)
{
    // Whole MiB, rounded down.
    return diskCapacity(driveKey) / kBytesPerMiB;
}

// Only a blank disc has a capacity here. Any other status, or an unknown or ungrabbable drive,
// gives 0.
qint64 LibburnCdBurner::diskCapacity(const QString &driveKey)
{
    Drive *d = drive(driveKey);
    if (!d || !grab(*d) || burn_disc_get_status(d->handle) != BURN_DISC_BLANK)
        return 0;
    // libburn counts 2048-byte data blocks; an audio sector holds 2352 bytes.
    const qint64 blocks = burn_disc_available_space(d->handle, nullptr) / kDataBlockBytes;
    // Example: 360000 data blocks of space become 360000 × 2352 = 846720000 bytes of audio.
    return blocks * kCdSectorBytes;
}

// An empty string means the disc is ready to burn. Any text is the reason it is not, and burn()
// passes that text on as its refusal.
QString LibburnCdBurner::diskState(const QString &driveKey)
{
    if (!start())
        return QStringLiteral("The CD writer library could not be started.");
    Drive *d = drive(driveKey);
    if (!d)
        return m_drives.isEmpty() ? QStringLiteral("No CD writer found.")
                                  : QStringLiteral("No such drive.");
    if (!grab(*d))
        return QStringLiteral("The drive cannot be used: ") + lastMessage();
    switch (burn_disc_get_status(d->handle)) {
    case BURN_DISC_BLANK: {
        int profile = 0;
        char profileName[80] = {};
        burn_disc_get_profile(d->handle, &profile, profileName);
        // A blank disc is not enough: its profile must be CD-R or CD-RW, otherwise it is reported
        // by its profile name.
        if (profile != kProfileCdR && profile != kProfileCdRw)
            return QStringLiteral("Not a CD: ") + trimmed(profileName);
        return QString();
    }
    case BURN_DISC_EMPTY:
        return QStringLiteral("No disc.");
    case BURN_DISC_APPENDABLE:
        return QStringLiteral("The disc is not blank (appendable).");
    case BURN_DISC_FULL:
        return QStringLiteral("The disc is full.");
    case BURN_DISC_UNSUITABLE:
        return QStringLiteral("The disc cannot be written in this drive.");
    default:
        return QStringLiteral("The drive is not ready.");
    }
}

// Ejecting means releasing the drive with eject set, so the drive is grabbed first. It is then
// marked ungrabbed, so the next use grabs it again.
void LibburnCdBurner::openTray(const QString &driveKey)
{
    Drive *d = drive(driveKey);
    if (!d || m_burning)
        return;
    if (!d->grabbed && !grab(*d))
        return;
    burn_drive_release(d->handle, 1); // 1: eject
    d->grabbed = false;
}

void LibburnCdBurner::closeTray(const QString &driveKey)
{
    Drive *d = drive(driveKey);
    if (d && !m_burning)
        grab(*d); // grabbing loads the tray
}

bool LibburnCdBurner::addTrack(const QString &wavPath, const QString &title,
                               const QString &performer)
{
    // The WAV is parsed now, so a bad file is refused at once instead of at burn time.
    std::optional<CdBurnerWaveFile> track = readCdBurnerWaveFile(wavPath);
    if (!track)
        return false;
    track->title = title;
    track->performer = performer;
    m_tracks.append(*track);
    return true;
}

// Refusals are queued, so burnError reaches listeners after burn() has returned and never from
// inside it.
void LibburnCdBurner::refuse(int code, const QString &text)
{
    QMetaObject::invokeMethod(
        this, [this, code, text] { emit burnError(code, text); }, Qt::QueuedConnection);
}

// Drains every queued library message of at least SORRY severity and keeps the last one. The queue
// is empty afterwards, which is why burn() calls this to forget older messages.
QString LibburnCdBurner::lastMessage()
{
    QString last;
    int code = 0;
    int osErrno = 0;
    char text[BURN_MSGS_MESSAGE_LEN] = {};
    char severity[80] = {};
    while (burn_msgs_obtain(const_cast<char *>("SORRY"), &code, text, &osErrno, severity) > 0)
        last = QString::fromLocal8Bit(text);
    return last.isEmpty() ? QStringLiteral("no further word from the drive") : last;
}

// The checks run in order: busy, drive, tracks, disc state, then size. Any failure is refused
// through a queued burnError, and nothing is started.
void LibburnCdBurner::burn(const QString &driveKey, int speedKBs)
{
    if (m_burning)
        return refuse(Busy, QStringLiteral("A burn is already running."));
    Drive *d = drive(driveKey);
    if (!d)
        return refuse(NoSuchDrive, QStringLiteral("No such drive: %1").arg(driveKey));
    if (m_tracks.isEmpty())
        return refuse(NoTracks, QStringLiteral("There are no tracks to burn."));
    // diskState grabs the drive. If that grab failed, the drive is reported gone; otherwise the
    // disc is not writable.
    const QString state = diskState(driveKey);
    if (!state.isEmpty())
        return refuse(d->grabbed ? DiscNotWritable : DriveGone, state);
    // Each track counts at least kMinTrackSectors, so a track with two seconds of samples still
    // takes four seconds' worth of sectors from the capacity.
    qint64 sectors = 0;
    for (const CdBurnerWaveFile &t : m_tracks)
        sectors += std::max(cdSectorsFor(t.dataBytes), kMinTrackSectors);
    if (sectors * kCdSectorBytes > diskCapacity(driveKey))
        return refuse(DiscTooSmall, QStringLiteral("The tracks do not fit on the disc."));

    lastMessage(); // forget older messages
    // From here on, every failure path goes through endBurn, so the disc, the options and any
    // opened descriptors are freed.
    m_disc = burn_disc_create();
    burn_session *session = burn_session_create();
    burn_disc_add_session(m_disc, session, BURN_POS_END);
    for (const CdBurnerWaveFile &t : m_tracks) {
        // Each file is opened once and positioned at dataOffset, so libburn reads only the samples
        // and not the WAV header.
        const int fd = ::open(t.path.toLocal8Bit().constData(), O_RDONLY);
        if (fd < 0 || ::lseek(fd, t.dataOffset, SEEK_SET) != t.dataOffset) {
            if (fd >= 0)
                ::close(fd);
            // The local session reference is dropped, and endBurn frees the disc and closes the
            // descriptors opened for earlier tracks.
            burn_session_free(session);
            endBurn();
            return refuse(WriteFailed, QStringLiteral("Cannot read %1").arg(t.path));
        }
        // The descriptor stays open for the whole write because libburn reads it on its own
        // thread; endBurn closes it.
        m_trackFds.append(fd);
        burn_track *track = burn_track_create();
        const qint64 padded = std::max(cdSectorsFor(t.dataBytes), kMinTrackSectors);
        // Silence after the samples up to the track's whole sectors; libburn takes CD audio as
        // little-endian samples, as they are in the WAV file, so no byte swap.
        burn_track_define_data(track, 0, int(padded * kCdSectorBytes - t.dataBytes), 1, BURN_AUDIO);
        // The source reads dataBytes bytes from the descriptor; the silence defined above follows
        // them.
        burn_source *source = burn_fd_source_new(fd, -1, t.dataBytes);
        burn_track_set_source(track, source);
        // The track and the session keep their own references, so the local ones are dropped at
        // once.
        burn_source_free(source);
        burn_session_add_track(session, track, BURN_POS_END);
        burn_track_free(track);
    }
    burn_session_free(session); // the disc keeps its own reference

    m_options = burn_write_opts_new(d->handle);
    // Session-at-once writing. The disc is left open for more sessions only when m_closeDisc is
    // false, and underrun protection is on.
    burn_write_opts_set_write_type(m_options, BURN_WRITE_SAO, BURN_BLOCK_SAO);
    burn_write_opts_set_multi(m_options, m_closeDisc ? 0 : 1);
    burn_write_opts_set_underrun_proof(m_options, 1);
    // Any value of kFastestSpeed or above is passed as 0, which libburn takes as the drive's
    // maximum speed.
    burn_drive_set_speed(d->handle, 0, speedKBs >= kFastestSpeed ? 0 : speedKBs);

    m_burnDrive = d;
    // m_burning holds off a second burn, the tray calls and poll's early return until endBurn
    // clears it.
    m_burning = true;
    // -1 never matches a real value, so the first poll reports each phase, the first track and its
    // first percent.
    m_lastTrack = -1;
    m_lastStatus = -1;
    m_lastPercent = -1;
    burn_disc_write(m_options, m_disc); // returns at once; libburn writes on its own thread
    m_poll.start();
}

// A phase signal is emitted once on entering each phase, progress whenever the whole percent
// changes, and the result once the drive is idle again.
void LibburnCdBurner::poll()
{
    if (!m_burning)
        return;
    burn_progress progress{};
    const burn_drive_status status = burn_drive_get_status(m_burnDrive->handle, &progress);
    const bool changed = status != m_lastStatus;
    m_lastStatus = status;
    switch (status) {
    case BURN_DRIVE_IDLE: {
        // The outcome and its message are read from the drive before endBurn frees the burn's
        // resources.
        const bool good = burn_drive_wrote_well(m_burnDrive->handle) > 0;
        const QString message = good ? QString() : lastMessage();
        endBurn();
        if (good)
            emit burnFinished();
        else
            emit burnError(WriteFailed, message);
        return;
    }
    case BURN_DRIVE_WRITING_LEADIN:
    case BURN_DRIVE_WRITING_PREGAP:
        if (changed)
            emit cachingTrack();
        return;
    case BURN_DRIVE_WRITING: {
        // libburn counts tracks from 0 and the signals use 1-based numbers. A new track resets the
        // percent, so its 0% is reported.
        const int track = progress.track + 1;
        if (track != m_lastTrack) {
            m_lastTrack = track;
            m_lastPercent = -1;
            emit writingTrack();
        }
        // Example: sector 12000 of 30000 gives 40%. The product is taken in 64 bits, so sector ×
        // 100 cannot overflow an int.
        const int percent =
            progress.sectors > 0 ? int(qint64(progress.sector) * 100 / progress.sectors) : 0;
        if (percent != m_lastPercent) {
            m_lastPercent = percent;
            emit burnProgress(std::clamp(percent, 0, 100), track);
        }
        return;
    }
    case BURN_DRIVE_CLOSING_TRACK:
        if (changed)
            emit closingTrack();
        return;
    case BURN_DRIVE_CLOSING_SESSION:
    case BURN_DRIVE_WRITING_LEADOUT:
        if (changed)
            emit closingSession();
        return;
    default:
        return;
    }
}

// Also used on a half-built disc in burn(); each pointer is checked, so it runs with any of them
// missing.
void LibburnCdBurner::endBurn()
{
    m_poll.stop();
    m_burning = false;
    if (m_options)
        burn_write_opts_free(m_options);
    if (m_disc)
        burn_disc_free(m_disc);
    m_options = nullptr;
    m_disc = nullptr;
    for (int fd : m_trackFds)
        ::close(fd);
    m_trackFds.clear();
}

void LibburnCdBurner::abortBurn()
{
    // Only asks the drive to stop; poll later sees the drive idle and reports the burn as a write
    // failure.
    if (m_burning && m_burnDrive)
        burn_drive_cancel(m_burnDrive->handle); // ends as a burn that did not write well
}

void LibburnCdBurner::release()
{
    if (!m_started)
        return;
    if (m_burning && m_burnDrive) {
        burn_drive_cancel(m_burnDrive->handle);
        // The disc must not be freed while libburn's thread is still writing it, so this waits for
        // the drive to become idle before calling endBurn.
        while (burn_drive_get_status(m_burnDrive->handle, nullptr) != BURN_DRIVE_IDLE)
            ::usleep(100000);
        endBurn();
    }
    for (const auto &d : m_drives)
        if (d->grabbed)
            burn_drive_release(d->handle, 0);
    m_drives.clear();
    if (m_infos)
        burn_drive_info_free(m_infos);
    m_infos = nullptr;
    m_infoCount = 0;
    // After burn_finish, m_started is false, so a later start() initializes and scans again.
    burn_finish();
    m_started = false;
}

std::unique_ptr<CdBurner> makeSystemCdBurner(QObject *parent)
{
    // The system burner is the libburn burner wrapped in CdBurnerWithImage, which is handed the
    // burner's ownership.
    return std::make_unique<CdBurnerWithImage>(std::make_unique<LibburnCdBurner>(), parent);
}

} // namespace qm

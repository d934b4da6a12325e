/*
 * Writes the track list as a CUE/BIN disc image on a worker thread. burn() checks everything it
 * can on the caller's thread and turns a request down through refuse(). Once a burn is accepted,
 * run() copies each track's samples into a QSaveFile BIN after a 150-sector silent pregap and pads
 * each track to whole sectors. It then builds the CUE sheet with msf() positions and commits both
 * files. Events go back to the owner's thread through post(), where m_burning is cleared. The
 * destructor and release() set m_abort and join the worker.
 */
#include "core/tools/DiscImageBurner.h"

#include "core/common/Interruption.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace qm {

namespace {

constexpr qint64 kBytesPerMiB = 1024 * 1024;
// 256 sectors, or 602112 bytes, per read; it is also the size of the silence buffer, which must
// hold the 352800-byte pregap.
constexpr qint64 kCopyChunk = 256 * kCdSectorBytes;

// mm:ss:ff of a sector count (75 frames a second).
QString msf(qint64 sectors)
{
    // Example: 4575 sectors is 61 seconds and 0 frames, which gives "01:01:00".
    const qint64 seconds = sectors / kCdSectorsPerSecond;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(sectors % kCdSectorsPerSecond, 2, 10, QLatin1Char('0'));
}

// A CUE string cannot hold a double quote or a line break.
QString cueText(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A title such as `say "hi"` is written as `say 'hi'`, and line breaks become spaces.
    return text.trimmed();
}

QByteArray cueSheet(const QString &binName, const QList<CdBurnerWaveFile> &tracks)
{
    QStringList lines;
    lines << QStringLiteral("FILE \"%1\" BINARY").arg(binName);
    // Track 1's audio starts after the pregap, at 00:02:00, while its INDEX 00 marks the silence
    // at 00:00:00.
    qint64 start = DiscImageBurner::kPregapSectors;
    for (int i = 0; i < tracks.size(); ++i) {
        const CdBurnerWaveFile &track = tracks[i];
        lines << QStringLiteral("  TRACK %1 AUDIO").arg(i + 1, 2, 10, QLatin1Char('0'));
        if (!cueText(track.title).isEmpty())
            lines << QStringLiteral("    TITLE \"%1\"").arg(cueText(track.title));
        if (!cueText(track.performer).isEmpty())
            lines << QStringLiteral("    PERFORMER \"%1\"").arg(cueText(track.performer));
        if (i == 0)
            lines << QStringLiteral("    INDEX 00 00:00:00");
        lines << QStringLiteral("    INDEX 01 %1").arg(msf(start));
        // The next start counts the padded sectors written for this track: a 2353-byte track moves
        // it on by 2 sectors.
        start += cdSectorsFor(track.dataBytes);
    }
    // Lines end in CRLF, the last one included.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace

DiscImageBurner::DiscImageBurner(QObject *parent) : CdBurner(parent) {}

DiscImageBurner::~DiscImageBurner()
{
    // A running worker uses `this`, so it is told to stop and joined before the members are
    // destroyed.
    m_abort = true;
    joinWorker();
}

QString DiscImageBurner::binPathFor(const QString &cuePath)
{
    const QFileInfo info(cuePath);
    // completeBaseName keeps every dot but the last, so "a.b.cue" gives "a.b.bin" in the same
    // folder.
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".bin"));
}

QString DiscImageBurner::driveName(int number)
{
    return number == 1 ? m_key + QStringLiteral(": ") + displayText() : QString();
}

// A file has no write speed: the list is empty and the caller's "fastest" is the only choice.
int DiscImageBurner::speedCount(const QString &) { return 0; }
int DiscImageBurner::speedAt(int) { return 0; }

qint64 DiscImageBurner::diskSize(const QString &driveKey)
{
    // 80 minutes is 360000 sectors, or 846720000 bytes, which makes 807 whole MiB.
    return diskCapacity(driveKey) / kBytesPerMiB;
}

qint64 DiscImageBurner::diskCapacity(const QString &driveKey)
{
    return driveKey == m_key ? kDiscSectors * kCdSectorBytes : 0;
}

QString DiscImageBurner::diskState(const QString &driveKey)
{
    return driveKey == m_key ? QString() : QStringLiteral("No such drive.");
}

bool DiscImageBurner::addTrack(const QString &wavPath, const QString &title,
                               const QString &performer)
{
    // The list stops at kMaxTracks, so track numbers stay two digits in the CUE sheet.
    if (m_tracks.size() >= kMaxTracks)
        return false;
    std::optional<CdBurnerWaveFile> track = readCdBurnerWaveFile(wavPath);
    if (!track)
        return false;
    track->title = title;
    track->performer = performer;
    m_tracks.append(*track);
    return true;
}

template <typename F> void DiscImageBurner::post(F &&emitter)
{
    // A queued call runs later in the owner's event loop, so the worker can use it, and the events
    // keep their order.
    QMetaObject::invokeMethod(this, std::forward<F>(emitter), Qt::QueuedConnection);
}

void DiscImageBurner::fail(int code, const QString &text)
{
    post([this, code, text] {
        // m_burning is set in burn() and cleared here, both on the owner's thread.
        m_burning = false;
        emit burnError(code, text);
    });
}

void DiscImageBurner::refuse(int code, const QString &text)
{
    // Nothing was started, so m_burning is left as it is, and a Busy refusal does not clear the
    // flag of the running burn.
    post([this, code, text] { emit burnError(code, text); });
}

void DiscImageBurner::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void DiscImageBurner::burn(const QString &driveKey, int)
{
    if (m_burning)
        return refuse(Busy, QStringLiteral("A burn is already running."));
    if (driveKey != m_key)
        return refuse(NoSuchDrive, QStringLiteral("No such drive: %1").arg(driveKey));
    if (m_tracks.isEmpty())
        return refuse(NoTracks, QStringLiteral("There are no tracks to burn."));
    if (m_cuePath.isEmpty())
        return refuse(NoImagePath, QStringLiteral("No file was chosen for the disc image."));
    const QString binPath = binPathFor(m_cuePath);
    // A CUE path ending in .bin would make the BIN overwrite the sheet itself, and a quote in the
    // BIN name cannot be put inside the sheet's quoted FILE string.
    if (QFileInfo(binPath).absoluteFilePath() == QFileInfo(m_cuePath).absoluteFilePath() ||
        QFileInfo(binPath).fileName().contains(QLatin1Char('"')))
        return refuse(NoImagePath,
                      QStringLiteral("The disc image cannot be written as %1.").arg(m_cuePath));
    // The size is checked with the same padded sector count that the image will have.
    qint64 sectors = kPregapSectors;
    for (const CdBurnerWaveFile &track : m_tracks)
        sectors += cdSectorsFor(track.dataBytes);
    if (sectors > kDiscSectors)
        return refuse(DiscTooSmall, QStringLiteral("The tracks need %1 (min:sec:frames) but the "
                                                   "disc holds %2.")
                                        .arg(msf(sectors), msf(kDiscSectors)));
    // A std::thread that is still joinable cannot be assigned over, so the last finished worker is
    // joined first.
    joinWorker();
    m_abort = false;
    m_burning = true;
    // std::thread copies its arguments, so later track edits on the owner's thread do not reach a
    // running burn.
    m_worker = std::thread(&DiscImageBurner::run, this, m_tracks, m_cuePath);
}

void DiscImageBurner::release()
{
    // A running copy sees m_abort before its next chunk or before the commits.
    m_abort = true;
    joinWorker();
}

void DiscImageBurner::run(QList<CdBurnerWaveFile> tracks, QString cuePath)
{
    const QString binPath = binPathFor(cuePath);
    QSaveFile bin(binPath);
    QSaveFile cue(cuePath);
    // Checked before each chunk and once more before the commits, so an abort after the last track
    // still leaves no files.
    const auto stopped = [this] { return m_abort.load() || interruptRequested(); };
    const auto writeFailed = [this](const QSaveFile &file) {
        // When the last buffered bytes fail at commit, QSaveFile says only "Unknown error"; the
        // system's reason (a full disk) is still in errno then.
        const int number = errno;
        QString reason = file.errorString();
        if (number != 0 && (reason.isEmpty() || reason.startsWith(QLatin1String("Unknown error"))))
            reason = QString::fromLocal8Bit(std::strerror(number));
        fail(WriteFailed, QStringLiteral("Cannot write %1: %2")
                              .arg(QDir::toNativeSeparators(file.fileName()), reason));
    };
    if (!bin.open(QIODevice::WriteOnly))
        return writeFailed(bin);
    const QByteArray silence(kCopyChunk, '\0');
    // 150 sectors of zeros form the two-second pregap, which track 1's INDEX 01 points past.
    if (bin.write(silence.constData(), kPregapSectors * kCdSectorBytes) < 0)
        return writeFailed(bin);

    for (int i = 0; i < tracks.size(); ++i) {
        const CdBurnerWaveFile &track = tracks[i];
        const int number = i + 1;
        post([this] { emit writingTrack(); });
        post([this, number] { emit burnProgress(0, number); });
        QFile source(track.path);
        // The file is opened again and sought to the offset that readCdBurnerWaveFile found, which
        // skips the WAV headers.
        if (!source.open(QIODevice::ReadOnly) || !source.seek(track.dataOffset))
            return fail(WriteFailed,
                        QStringLiteral("Cannot read %1: %2")
                            .arg(QDir::toNativeSeparators(track.path), source.errorString()));
        qint64 done = 0;
        int lastPercent = 0;
        while (done < track.dataBytes) {
            if (stopped())
                return fail(Aborted, QStringLiteral("The burn was aborted."));
            const QByteArray chunk = source.read(qMin(kCopyChunk, track.dataBytes - done));
            // An empty read before dataBytes is reached means the file has shrunk since addTrack
            // measured it.
            if (chunk.isEmpty())
                return fail(WriteFailed,
                            QStringLiteral("Cannot read %1: the file is shorter than it was.")
                                .arg(QDir::toNativeSeparators(track.path)));
            if (bin.write(chunk) != chunk.size())
                return writeFailed(bin);
            done += chunk.size();
            // Only changes of the whole percent are posted, so there are at most 100 progress
            // events per track.
            const int percent = int(done * 100 / track.dataBytes);
            if (percent != lastPercent) {
                lastPercent = percent;
                post([this, percent, number] { emit burnProgress(percent, number); });
            }
        }
        // Example: 10000 bytes need 5 sectors, or 11760 bytes, so 1760 bytes of silence follow
        // them.
        const qint64 pad = cdSectorsFor(track.dataBytes) * kCdSectorBytes - track.dataBytes;
        if (pad > 0 && bin.write(silence.constData(), pad) != pad)
            return writeFailed(bin);
        post([this] { emit closingTrack(); });
    }

    post([this] { emit closingSession(); });
    if (!cue.open(QIODevice::WriteOnly))
        return writeFailed(cue);
    const QByteArray sheet = cueSheet(QFileInfo(binPath).fileName(), tracks);
    if (cue.write(sheet) != sheet.size())
        return writeFailed(cue);
    // This is the last check before anything is renamed; returning here leaves both QSaveFiles
    // uncommitted, so their temporary files are discarded.
    if (stopped())
        return fail(Aborted, QStringLiteral("The burn was aborted."));
    // The BIN is committed first, so the CUE that names it never appears without it.
    if (!bin.commit())
        return writeFailed(bin);
    if (!cue.commit()) {
        // The sheet is what makes the image: without it the new BIN is no use either.
        QFile::remove(binPath);
        return writeFailed(cue);
    }
    post([this] {
        m_burning = false;
        emit burnFinished();
    });
}

} // namespace qm

/*
 * Turns the engine's probe of a media file into the texts of a SourceProbe and into a two-line
 * summary. probeSource makes the path absolute, calls engine::probeMedia, and passes the return
 * code and MediaInfo to describeSource, which fills only the fields the file carries. Probers come
 * from sourceProberFactory. By default it makes an EngineProber running probeSource; a factory set
 * with setSourceProberFactory replaces it, under a mutex.
 */
#include "core/items/SourceProbe.h"

#include "engine/EngineCodes.h"

#include <QFileInfo>
#include <QMutex>

#include <cmath>

namespace qm {

QString getFileInfo(const SourceProbe &p)
{
    const QString sep = QStringLiteral(", ");
    // Any channel text other than "2", an empty one included, prints MONO.
    return QStringLiteral("Video: ") + p.videoCodec + sep + p.videoResolution + sep + p.videoFPS +
           QStringLiteral("\r\n") + QStringLiteral("Audio: ") + p.audioCodec + sep + p.audioSample +
           sep + p.audioBitrate + sep +
           (p.audioChannels.trimmed() == QLatin1String("2") ? QStringLiteral("STEREO")
                                                            : QStringLiteral("MONO"));
}

namespace {

QString kbps(long long bitsPerSecond)
{
    // Rounds to the nearest kb/s: 127500 b/s gives "128", while zero or a negative rate gives "".
    return bitsPerSecond > 0 ? QString::number((bitsPerSecond + 500) / 1000) : QString();
}

QString fpsText(const engine::MediaInfo &m)
{
    if (!m.hasVideo || m.fpsNum <= 0 || m.fpsDen <= 0)
        return {};
    QString text = QString::number(double(m.fpsNum) / m.fpsDen, 'f', 3);
    // Trailing zeros and then a bare dot are removed: 30000/1001 prints 29.970 and becomes
    // "29.97", and 25/1 prints 25.000 and becomes "25".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

class EngineProber final : public SourceProber {
public:
    SourceProbe probe(const QString &path) override { return probeSource(path); }
};

} // namespace

SourceProbe describeSource(int result, const engine::MediaInfo &m)
{
    SourceProbe p;
    p.result = result;
    // A failed probe keeps every text empty, length and duration included.
    if (result != 0)
        return p;
    if (m.hasVideo) {
        p.videoCodec = QString::fromStdString(m.videoCodec);
        if (m.width > 0 && m.height > 0)
            p.videoResolution = QStringLiteral("%1x%2").arg(m.width).arg(m.height);
        p.videoFPS = fpsText(m);
        p.videoBitrate = kbps(m.videoBitRate);
    }
    if (m.hasAudio) {
        p.audioCodec = QString::fromStdString(m.audioCodec);
        if (m.sampleRate > 0)
            p.audioSample = QString::number(m.sampleRate);
        p.audioBitrate = kbps(m.audioBitRate);
        if (m.channels > 0)
            p.audioChannels = QString::number(m.channels);
    }
    // A negative duration counts as 0 and halves round up: 65.5 s gives 66 and "00:01:06". Hours
    // are not wrapped, so 100 hours shows "100:00:00".
    const qint64 total = qint64(std::floor(std::max(0.0, m.durationSeconds) + 0.5));
    p.length = QString::number(total);
    p.duration = QStringLiteral("%1:%2:%3")
                     .arg(total / 3600, 2, 10, QLatin1Char('0'))
                     .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                     .arg(total % 60, 2, 10, QLatin1Char('0'));
    return p;
}

SourceProbe probeSource(const QString &path)
{
    if (path.isEmpty())
        return describeSource(engine::CodeSourceOpen, {});
    engine::MediaInfo info;
    const int rc = engine::probeMedia(QFileInfo(path).absoluteFilePath().toStdString(), info);
    return describeSource(rc, rc == 0 ? info : engine::MediaInfo{});
}

namespace {
QMutex g_factoryLock;
SourceProberFactory g_factory;
} // namespace

SourceProberFactory sourceProberFactory()
{
    QMutexLocker lock(&g_factoryLock);
    // The installed factory is copied out under the lock, so the caller runs it without holding
    // the lock.
    if (g_factory)
        return g_factory;
    return [] { return std::unique_ptr<SourceProber>(new EngineProber); };
}

void setSourceProberFactory(SourceProberFactory factory)
{
    QMutexLocker lock(&g_factoryLock);
    g_factory = std::move(factory);
}

} // namespace qm

#include "core/conversion/ConversionEngine.h"

#include "core/conversion/ConversionEngineWorker.h"
#include "engine/EngineCodes.h"
#include "engine/FormatTable.h"

#include <QFileInfo>

#include <cmath>

namespace qm {

ConversionEngine::ConversionEngine(QObject *parent) : QObject(parent) {}

ConversionEngine::~ConversionEngine() { Shutdown(); }

int ConversionEngine::OpenSource(const QString &path)
{
    m_sourceOpen = false;
    m_info = engine::MediaInfo{};
    m_openedFile = path;
    // A range applies only when written after this call.
    m_job.startFrom = -1;
    m_job.length = -1;
    m_job.sizeLimitMB = -1;
    if (path.isEmpty())
        return engine::CodeSourceOpen;
    const int rc = engine::probeMedia(QFileInfo(path).absoluteFilePath().toStdString(), m_info);
    m_sourceOpen = rc == 0;
    if (!m_sourceOpen)
        m_info = engine::MediaInfo{};
    return rc;
}

void ConversionEngine::PrepareConvert() {}

void ConversionEngine::StartConvert()
{
    if (m_running) {
        // Keep "one Done per StartConvert" even for a call that cannot start.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit Error(engine::CodeBadSettings,
                           QStringLiteral("A conversion is already running.\r\nWait for it to "
                                          "finish or abort it first."));
                emit Done();
            },
            Qt::QueuedConnection);
        return;
    }
    m_running = true;
    m_worker = std::make_unique<ConversionEngineWorker>(
        this, job(), [this](int code, bool aborted, const QString &message) {
            finishRun(code, aborted, message);
        });
}

void ConversionEngine::finishRun(int code, bool aborted, const QString &message)
{
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
    m_running = false;
    if (!aborted && code != 0) {
        m_destinationFile.clear();
        emit Error(code, message);
    }
    emit Done();
}

void ConversionEngine::Abort()
{
    if (m_worker)
        m_worker->cancel();
}

void ConversionEngine::Shutdown()
{
    if (m_worker) {
        m_worker->cancel();
        m_worker->wait();
    }
}

void ConversionEngine::setVideoRate(int position)
{
    m_job.videoRate = position;
    const auto *e = engine::entryAt(engine::videoRateEntries(), position);
    m_job.videoBitrate = e ? e->bitrate : -1;
    m_job.videoMinRate = e ? e->minRate : -1;
    m_job.videoMaxRate = e ? e->maxRate : -1;
    m_job.videoBufferSize = e ? e->bufferSize : -1;
    m_job.videoQMin = e ? e->qMin : -1;
    m_job.videoQMax = e ? e->qMax : -1;
}

void ConversionEngine::setVideoFPS(int position)
{
    m_job.videoFps = position;
    m_job.videoFpsX = -1;
}

void ConversionEngine::setAudioRate(int position)
{
    m_job.audioRate = position;
    const auto *e = engine::entryAt(engine::audioRateEntries(), position);
    m_job.audioBitrate = e ? e->bitrate : -1;
}

void ConversionEngine::setAudioSampleIndex(int position)
{
    m_audioSampleIndex = position;
    const auto *e = engine::entryAt(engine::audioSampleEntries(), position);
    m_job.audioSample = e ? e->sampleRate : -1;
}

void ConversionEngine::setVideoSize(int width, int height)
{
    const bool valid = width > 0 && height > 0;
    m_job.videoWidth = valid ? width : -1;
    m_job.videoHeight = valid ? height : -1;
}

engine::Job ConversionEngine::job() const
{
    engine::Job j = m_job;
    const QString source = m_sourceFile.isEmpty() ? m_openedFile : m_sourceFile;
    j.source =
        source.isEmpty() ? std::string() : QFileInfo(source).absoluteFilePath().toStdString();
    j.destination = m_destinationFile.isEmpty()
                        ? std::string()
                        : QFileInfo(m_destinationFile).absoluteFilePath().toStdString();
    j.tagTitle = m_tagTitle.toStdString();
    j.tagAuthor = m_tagAuthor.toStdString();
    j.tagComment = m_tagComment.toStdString();
    return j;
}

// --- source properties ---

namespace {

QString kbps(long long bitsPerSecond)
{
    return bitsPerSecond > 0 ? QString::number((bitsPerSecond + 500) / 1000) : QString();
}

} // namespace

QString ConversionEngine::SourceVideoCodec() const
{
    return m_info.hasVideo ? QString::fromStdString(m_info.videoCodec) : QString();
}

QString ConversionEngine::SourceVideoResolution() const
{
    if (!m_info.hasVideo || m_info.width <= 0 || m_info.height <= 0)
        return {};
    return QStringLiteral("%1x%2").arg(m_info.width).arg(m_info.height);
}

QString ConversionEngine::SourceVideoFPS() const
{
    if (!m_info.hasVideo || m_info.fpsNum <= 0 || m_info.fpsDen <= 0)
        return {};
    const double fps = double(m_info.fpsNum) / m_info.fpsDen;
    QString text = QString::number(fps, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString ConversionEngine::SourceVideoBitrate() const
{
    return m_info.hasVideo ? kbps(m_info.videoBitRate) : QString();
}

QString ConversionEngine::SourceAudioCodec() const
{
    return m_info.hasAudio ? QString::fromStdString(m_info.audioCodec) : QString();
}

QString ConversionEngine::SourceAudioSample() const
{
    return m_info.hasAudio && m_info.sampleRate > 0 ? QString::number(m_info.sampleRate)
                                                    : QString();
}

QString ConversionEngine::SourceAudioBitrate() const
{
    return m_info.hasAudio ? kbps(m_info.audioBitRate) : QString();
}

QString ConversionEngine::SourceAudioChannels() const
{
    return m_info.hasAudio && m_info.channels > 0 ? QString::number(m_info.channels) : QString();
}

QString ConversionEngine::SourceLength() const
{
    if (!m_sourceOpen)
        return {};
    return QString::number(qint64(std::floor(std::max(0.0, m_info.durationSeconds) + 0.5)));
}

QString ConversionEngine::SourceDuration() const
{
    if (!m_sourceOpen)
        return {};
    const qint64 total = qint64(std::floor(std::max(0.0, m_info.durationSeconds) + 0.5));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

} // namespace qm

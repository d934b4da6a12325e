#include "core/conversion/ConversionEngine.h"

#include "core/conversion/ConversionEngineWorker.h"
#include "engine/EngineCodes.h"

#include <QFileInfo>

namespace qm {

ConversionEngine::ConversionEngine(QObject *parent) : QObject(parent) {}

ConversionEngine::~ConversionEngine() { shutdown(); }

void ConversionEngine::setSource(int result, const engine::MediaInfo &info)
{
    m_sourceOpen = result == 0;
    m_info = m_sourceOpen ? info : engine::MediaInfo{};
    m_properties = describeSource(result, m_info);
}

int ConversionEngine::openSource(const QString &path)
{
    ++m_probeGeneration; // an answer still on its way is out of date
    setSource(engine::CodeSourceOpen, {});
    m_openedFile = path;
    // A range applies only when written after this call.
    m_job.startFrom = -1;
    m_job.length = -1;
    m_job.sizeLimitMB = -1;
    if (path.isEmpty())
        return engine::CodeSourceOpen;
    engine::MediaInfo info;
    const int rc = engine::probeMedia(QFileInfo(path).absoluteFilePath().toStdString(), info);
    setSource(rc, info);
    return rc;
}

void ConversionEngine::joinProbe()
{
    if (m_probe.joinable())
        m_probe.join();
}

void ConversionEngine::openSourceInBackground(const QString &path)
{
    joinProbe();
    const quint64 generation = ++m_probeGeneration;
    setSource(engine::CodeSourceOpen, {});
    m_openedFile = path;
    m_job.startFrom = -1;
    m_job.length = -1;
    m_job.sizeLimitMB = -1;
    const std::string file =
        path.isEmpty() ? std::string() : QFileInfo(path).absoluteFilePath().toStdString();
    m_probe = std::thread([this, generation, file] {
        engine::MediaInfo info;
        const int rc = file.empty() ? int(engine::CodeSourceOpen) : engine::probeMedia(file, info);
        QMetaObject::invokeMethod(
            this,
            [this, generation, rc, info] {
                if (generation != m_probeGeneration)
                    return;
                setSource(rc, info);
                emit sourceOpened(rc);
            },
            Qt::QueuedConnection);
    });
}

void ConversionEngine::prepareConvert() {}

void ConversionEngine::setJob(const engine::Job &job)
{
    if (m_running)
        return;
    m_job = job;
    m_sourceFile = QString::fromStdString(job.source);
    m_destinationFile = QString::fromStdString(job.destination);
    m_tagTitle = QString::fromStdString(job.tagTitle);
    m_tagAuthor = QString::fromStdString(job.tagAuthor);
    m_tagComment = QString::fromStdString(job.tagComment);
}

void ConversionEngine::startConvert(const engine::Job &job)
{
    setJob(job);
    startConvert();
}

void ConversionEngine::startConvert()
{
    if (m_running) {
        // Keep "one Done per startConvert" even for a call that cannot start.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit error(engine::CodeBadSettings,
                           QStringLiteral("A conversion is already running.\r\nWait for it to "
                                          "finish or abort it first."));
                emit done();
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
    if (!aborted && code != engine::CodeOk) {
        m_destinationFile.clear();
        emit error(code, message);
    }
    emit done();
}

void ConversionEngine::abort()
{
    if (m_worker)
        m_worker->cancel();
}

void ConversionEngine::shutdown()
{
    ++m_probeGeneration;
    joinProbe();
    if (m_worker) {
        m_worker->cancel();
        m_worker->wait();
    }
}

void ConversionEngine::setVideoFPS(int position)
{
    m_job.videoFps = position;
    m_job.videoFpsX = -1;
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

QString ConversionEngine::sourceVideoCodec() const { return m_properties.videoCodec; }
QString ConversionEngine::sourceVideoResolution() const { return m_properties.videoResolution; }
QString ConversionEngine::sourceVideoFPS() const { return m_properties.videoFPS; }
QString ConversionEngine::sourceVideoBitrate() const { return m_properties.videoBitrate; }
QString ConversionEngine::sourceAudioCodec() const { return m_properties.audioCodec; }
QString ConversionEngine::sourceAudioSample() const { return m_properties.audioSample; }
QString ConversionEngine::sourceAudioBitrate() const { return m_properties.audioBitrate; }
QString ConversionEngine::sourceAudioChannels() const { return m_properties.audioChannels; }
QString ConversionEngine::sourceLength() const { return m_properties.length; }
QString ConversionEngine::sourceDuration() const { return m_properties.duration; }

} // namespace qm

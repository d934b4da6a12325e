/*
 * Carries out the engine's operations: probing a source, either on the caller's thread or on a
 * worker thread, and running one conversion at a time through a ConversionRunner. Each probe and
 * shutdown raises m_probeGeneration, and a background answer is applied only if its captured
 * generation is still current, so a late answer never overwrites a newer source. startConvert
 * stores the job with absolute paths and hands the runner three callbacks that re-emit progress
 * and warnings and call finishRun. finishRun clears the runner and the running flag before
 * emitting done. The source property getters read m_properties, which only setSource fills.
 */
#include "core/conversion/ConversionEngine.h"

#include "core/conversion/ConversionRunner.h"
#include "engine/EngineCodes.h"

#include <QFileInfo>

namespace qm {

ConversionEngine::ConversionEngine(QObject *parent) : QObject(parent) {}

ConversionEngine::~ConversionEngine() { shutdown(); }

void ConversionEngine::setSource(int result, const engine::MediaInfo &info)
{
    // A nonzero result is described with an empty MediaInfo, so a failed probe never leaves
    // partial properties behind.
    m_properties = describeSource(result, result == 0 ? info : engine::MediaInfo{});
}

int ConversionEngine::openSource(const QString &path)
{
    ++m_probeGeneration; // an answer still on its way is out of date
    // Properties go to the cannot-open state first, so an empty path returns CodeSourceOpen with
    // nothing described.
    setSource(engine::CodeSourceOpen, {});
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
    // The previous worker must be joined before m_probe is reassigned; assigning to a joinable
    // std::thread calls std::terminate.
    joinProbe();
    const quint64 generation = ++m_probeGeneration;
    setSource(engine::CodeSourceOpen, {});
    // The path is resolved here, so the worker only touches its own std::string copy.
    const std::string file =
        path.isEmpty() ? std::string() : QFileInfo(path).absoluteFilePath().toStdString();
    m_probe = std::thread([this, generation, file] {
        engine::MediaInfo info;
        const int rc = file.empty() ? int(engine::CodeSourceOpen) : engine::probeMedia(file, info);
        // Queued to this object's thread, so setSource and sourceOpened run where the object
        // lives.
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

namespace {

std::string absolutePath(const std::string &path)
{
    return path.empty() ? std::string()
                        : QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

} // namespace

void ConversionEngine::startConvert(const engine::Job &job)
{
    // A call made while running still gets an error and a done, queued so that they arrive after
    // this call returns.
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
    m_job = job;
    m_job.source = absolutePath(job.source);
    m_job.destination = absolutePath(job.destination);
    m_destinationFile = QString::fromStdString(m_job.destination);
    // Set before the runner is made, so isConverting is already true while the job runs.
    m_running = true;
    ConversionRunner::Events events;
    events.progress = [this](int percent, double position, double fps) {
        emit progress(percent, position, fps);
    };
    events.warning = [this](int code, const QString &message) { emit error(code, message); };
    events.finished = [this](int code, bool aborted, const QString &message) {
        finishRun(code, aborted, message);
    };
    m_runner = conversionRunnerMaker()(m_job, std::move(events), this);
}

void ConversionEngine::finishRun(int code, bool aborted, const QString &message)
{
    // The runner is released and the flag cleared before done, so a handler of done sees no
    // conversion running.
    m_runner.reset();
    m_running = false;
    // After an abort or success the destination is kept; on failure it is cleared and error is
    // emitted ahead of done.
    if (!aborted && code != engine::CodeOk) {
        m_destinationFile.clear();
        emit error(code, message);
    }
    emit done();
}

void ConversionEngine::abort()
{
    if (m_runner)
        m_runner->cancel();
}

void ConversionEngine::shutdown()
{
    // Raised first so an answer already queued from the worker is ignored after shutdown.
    ++m_probeGeneration;
    joinProbe();
    m_runner.reset(); // cancels and waits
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

#pragma once

#include "core/items/SourceProbe.h"
#include "engine/Job.h"
#include "engine/MediaInfo.h"

#include <QObject>
#include <QString>

#include <memory>
#include <thread>

namespace qm {

class ConversionRunner;

// The conversion engine as the windows and the run drive it: operations that return at once,
// and the events progress, done and error as signals delivered on the thread that owns the
// object, in order.
//
// A job is a plain engine::Job value (made by makeJob in ConversionJob.h, or filled in field by
// field): startConvert(job) takes it as it is, with its settings, source, destination, range and
// tags. What a list entry stands for (the numbers of a video rate, audio rate or sample entry) is
// looked up where a job is made (ScenarioEngineSettings.h), not here.
//
// Events: Done comes exactly once after every startConvert: after success, after Abort and after
// an error. After an error destinationFile is empty (no output was made); after Abort it keeps
// its value and the unfinished file is removed. Error codes are those of engine/EngineCodes.h;
// engine::CodeWarning is a warning (the conversion goes on). Messages are one summary line,
// CR LF, details.
class ConversionEngine : public QObject {
    Q_OBJECT
public:
    explicit ConversionEngine(QObject *parent = nullptr);
    ~ConversionEngine() override;

    // --- operations ---
    // Probes `path`; 0 = opened (the source properties describe it), nonzero = cannot be opened
    // or not supported.
    int openSource(const QString &path);
    // The same probe on a worker thread: returns at once; sourceOpened(result) follows on this
    // object's thread, with the source properties set. A later call (or shutdown) drops the
    // answer of an earlier one.
    void openSourceInBackground(const QString &path);
    // Starts the job on a worker thread and returns at once. Relative source and destination
    // paths are taken from the current folder.
    void startConvert(const engine::Job &job);
    // Stops the running conversion; Done still follows.
    void abort();
    // Last call at program exit: stops any work and waits for the worker.
    void shutdown();
    bool isConverting() const { return m_running; }

    // --- the job in work (the last one started) ---
    const engine::Job &job() const { return m_job; }
    // Its output file; empty after an error.
    QString destinationFile() const { return m_destinationFile; }

    // --- source properties (after openSource returned 0) ---
    QString sourceVideoCodec() const;      // "h264"; empty for a file without video
    QString sourceVideoResolution() const; // "1280x720"
    QString sourceVideoFPS() const;        // "29.97", "25"
    QString sourceVideoBitrate() const;    // kb/s, "1500"; empty when unknown
    QString sourceAudioCodec() const;      // "aac"; empty for a file without sound
    QString sourceAudioSample() const;     // Hz, "44100"
    QString sourceAudioBitrate() const;    // kb/s, "128"; empty when unknown
    QString sourceAudioChannels() const;   // "2"
    QString sourceLength() const;          // whole seconds, "65"
    QString sourceDuration() const;        // "00:01:05"

signals:
    void progress(int percent, double position, double fps);
    void done();
    void error(int code, const QString &message);
    // The answer to openSourceInBackground: 0 opened, nonzero cannot be opened.
    void sourceOpened(int result);

private:
    void finishRun(int code, bool aborted, const QString &message);
    void setSource(int result, const engine::MediaInfo &info);
    void joinProbe();

    engine::Job m_job;
    SourceProbe m_properties;
    std::thread m_probe;
    quint64 m_probeGeneration = 0;
    QString m_destinationFile;
    bool m_running = false;
    std::unique_ptr<ConversionRunner> m_runner;
};

} // namespace qm

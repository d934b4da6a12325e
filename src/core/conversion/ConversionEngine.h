#pragma once

#include "core/items/SourceProbe.h"
#include "engine/Job.h"
#include "engine/MediaInfo.h"

#include <QObject>
#include <QString>

#include <memory>
#include <thread>

namespace qm {

class ConversionEngineWorker;

// The conversion engine as the windows drive it: settings and source properties as members,
// operations that return at once, and the events progress, done and error as signals delivered
// on the thread that owns the object, in order.
//
// A run makes each item's job as a value (ConversionJob.h) and starts it with startConvert(job);
// the setters below serve callers that set a job up step by step. What a list entry stands for
// (the numbers of a video rate, audio rate or sample entry) is looked up where a job is made
// (ScenarioEngineSettings.h), not here.
//
// Settings: list settings are positions counted from 1 in the Scenario editor's lists
// (engine/FormatTable.h); AudioChannels is 0 default, 1 mono, 2 stereo. Integer settings are
// -1 for automatic and override what a list entry implies. Bit rates are in kb/s
// (1 kb/s = 1000 bit/s), the video buffer in kbit, the audio sample rate in Hz.
// sizeLimitMB counts 1 MB = 1,048,576 bytes.
//
// Events: Done comes exactly once after every startConvert: after success, after Abort and after
// an error. After an error destinationFile is empty (no output was made); after Abort it keeps
// its value and the unfinished file is removed. Error codes are those of engine/EngineCodes.h;
// code 6 is a warning (the conversion goes on). Messages are one summary line, CR LF, details.
class ConversionEngine : public QObject {
    Q_OBJECT
public:
    explicit ConversionEngine(QObject *parent = nullptr);
    ~ConversionEngine() override;

    // --- operations ---
    // Probes `path`; 0 = opened (the source properties describe it), nonzero = cannot be opened
    // or not supported. Clears any range written before.
    int openSource(const QString &path);
    // The same probe on a worker thread: returns at once; sourceOpened(result) follows on this
    // object's thread, with the source properties set. A later call (or Shutdown) drops the
    // answer of an earlier one.
    void openSourceInBackground(const QString &path);
    void prepareConvert();
    // Starts the conversion on a worker thread and returns at once.
    void startConvert();
    // Takes the job as it is (settings, source, destination, range, tags) and starts it.
    void startConvert(const engine::Job &job);
    // Takes the job as it is, as the next startConvert() runs it (the getters describe it).
    void setJob(const engine::Job &job);
    // Stops the running conversion; Done still follows.
    void abort();
    // Last call at program exit: stops any work and waits for the worker.
    void shutdown();
    bool isConverting() const { return m_running; }

    // --- settings: list positions ---
    void setConvertTo(int position) { m_job.convertTo = position; }
    int convertTo() const { return m_job.convertTo; }
    void setVideoCodec(int position) { m_job.videoCodec = position; }
    int videoCodec() const { return m_job.videoCodec; }
    void setVideoResolution(int position) { m_job.videoResolution = position; }
    int videoResolution() const { return m_job.videoResolution; }
    int videoRate() const { return m_job.videoRate; }
    void setVideoAspect(int position) { m_job.videoAspect = position; }
    int videoAspect() const { return m_job.videoAspect; }
    // Also resets VideoFPSx to -1.
    void setVideoFPS(int position);
    int videoFPS() const { return m_job.videoFps; }
    void setAudioCodec(int position) { m_job.audioCodec = position; }
    int audioCodec() const { return m_job.audioCodec; }
    int audioRate() const { return m_job.audioRate; }
    void setAudioChannels(int index) { m_job.audioChannels = index; }
    int audioChannels() const { return m_job.audioChannels; }
    void setAudioProfile(int position) { m_job.audioProfile = position; }
    int audioProfile() const { return m_job.audioProfile; }

    // --- settings: numbers (-1 = automatic) ---
    void setVideoBitrate(int kbps) { m_job.videoBitrate = kbps; }
    int videoBitrate() const { return m_job.videoBitrate; }
    void setVideoMinRate(int kbps) { m_job.videoMinRate = kbps; }
    int videoMinRate() const { return m_job.videoMinRate; }
    void setVideoMaxRate(int kbps) { m_job.videoMaxRate = kbps; }
    int videoMaxRate() const { return m_job.videoMaxRate; }
    void setVideoBufferSize(int kbit) { m_job.videoBufferSize = kbit; }
    int videoBufferSize() const { return m_job.videoBufferSize; }
    void setVideoQMin(int q) { m_job.videoQMin = q; }
    int videoQMin() const { return m_job.videoQMin; }
    void setVideoQMax(int q) { m_job.videoQMax = q; }
    int videoQMax() const { return m_job.videoQMax; }
    void setVideoFPSx(double fps) { m_job.videoFpsX = fps; }
    double videoFPSx() const { return m_job.videoFpsX; }
    void setAudioBitrate(int kbps) { m_job.audioBitrate = kbps; }
    int audioBitrate() const { return m_job.audioBitrate; }
    void setAudioSample(int hz) { m_job.audioSample = hz; }
    int audioSample() const { return m_job.audioSample; }
    // An explicit output frame size (both > 0), overriding VideoResolution; -1 = none.
    void setVideoSize(int width, int height);

    // --- settings: the item ---
    void setSourceFile(const QString &path) { m_sourceFile = path; }
    QString sourceFile() const { return m_sourceFile; }
    void setDestinationFile(const QString &path) { m_destinationFile = path; }
    QString destinationFile() const { return m_destinationFile; }
    // Whether a file found at the destination when the output is put in place is replaced
    // (the default, Keep, never writes over a file).
    void setExistingDestination(engine::ExistingDestination existing)
    {
        m_job.existingDestination = existing;
    }
    void setStartFrom(double seconds) { m_job.startFrom = seconds; }
    double startFrom() const { return m_job.startFrom; }
    void setLength(double seconds) { m_job.length = seconds; }
    double length() const { return m_job.length; }
    void setSizeLimitMB(double mb) { m_job.sizeLimitMB = mb; }
    double sizeLimitMB() const { return m_job.sizeLimitMB; }
    void setWriteTags(bool on) { m_job.writeTags = on; }
    bool writeTags() const { return m_job.writeTags; }
    void setTagTitle(const QString &text) { m_tagTitle = text; }
    QString tagTitle() const { return m_tagTitle; }
    void setTagAuthor(const QString &text) { m_tagAuthor = text; }
    QString tagAuthor() const { return m_tagAuthor; }
    void setTagComment(const QString &text) { m_tagComment = text; }
    QString tagComment() const { return m_tagComment; }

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
    const engine::MediaInfo &sourceInfo() const { return m_info; }
    const SourceProbe &sourceProperties() const { return m_properties; }

    // The plain job the current settings describe (what startConvert runs).
    engine::Job job() const;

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
    engine::MediaInfo m_info;
    SourceProbe m_properties;
    bool m_sourceOpen = false;
    std::thread m_probe;
    quint64 m_probeGeneration = 0;
    QString m_sourceFile, m_destinationFile, m_openedFile;
    QString m_tagTitle, m_tagAuthor, m_tagComment;
    bool m_running = false;
    std::unique_ptr<ConversionEngineWorker> m_worker;
};

} // namespace qm

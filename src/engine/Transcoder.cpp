#include "engine/Transcoder.h"

#include "engine/EngineCodes.h"
#include "engine/EngineLog.h"
#include "engine/OutputFile.h"
#include "engine/PipelineStages.h"
#include "engine/ScriptReader.h"
#include "engine/ScriptSource.h"
#include "engine/SourcePath.h"
#include "engine/StageThread.h"
#include "engine/StreamPipeline.h"
#include "engine/TimelineMender.h"
#include "engine/TranscodePlan.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace qm::engine {

namespace {

bool isDiskError(int err)
{
    return err == AVERROR(ENOSPC) || err == AVERROR(EIO) || err == AVERROR(EACCES) ||
           err == AVERROR(EFBIG) || err == AVERROR(EROFS) || err == AVERROR(EDQUOT) ||
           err == AVERROR(EPERM);
}

int interruptCallback(void *opaque)
{
    return static_cast<const CancelToken *>(opaque)->isCancelled() ? 1 : 0;
}

// The job's observer, called from one thread at a time: with stages on threads of their own,
// progress and warnings may come from several.
class SerialObserver final : public JobObserver {
public:
    explicit SerialObserver(JobObserver &inner) : m_inner(inner) {}
    void progress(double percent, double positionSeconds, double fps) override
    {
        std::lock_guard lock(m_lock);
        m_inner.progress(percent, positionSeconds, fps);
    }
    void warning(int code, const std::string &message) override
    {
        std::lock_guard lock(m_lock);
        m_inner.warning(code, message);
    }

private:
    JobObserver &m_inner;
    std::mutex m_lock;
};

class Transcode {
public:
    Transcode(const Job &job, JobObserver &observer, const CancelToken &cancel)
        : m_job(job), m_observer(observer), m_cancel(cancel)
    {}
    ~Transcode() { cleanUp(); }

    JobResult run();

private:
    void openInput();
    void openScript();
    void setRange(double duration);
    void loopScript();
    void openOutput();
    void addTags();
    void loop();
    bool finish(); // false when a cancel came while the streams were drained
    void handlePacket(AVPacket *pkt);
    void writeCopy(StreamPipeline &s, AVPacket *pkt);
    void deliver(AVPacket *pkt, AVStream *out); // interleaved write with error check
    void reportProgress(double outSeconds);
    bool allDone() const;
    bool sizeLimitReached();
    bool sizeLimitReachedLocked(long long adding = 0) const;
    StreamPipeline::PacketSink sinkFor(StreamPipeline &s);
    StreamPipeline::FrameTime progressReport();
    template <typename Stage>
    std::unique_ptr<Stage> makeStage(typename Stage::Work work, QueueLimits limits);
    PacketThread::Work decodeWork(StreamPipeline &s, StreamPipeline::FrameTime onFrame);
    void startStages();
    void startEncodeThread();
    void startFilterThread();
    void startDecodeThread();
    void startAudioThread();
    void endStages();
    void stopStages();
    void reportStageFigures();
    void noteDecodeErrors(int errors, const StreamPipeline &s);
    void cleanUp();

    const Job &m_job;
    SerialObserver m_observer;
    const CancelToken &m_cancel;

    AVFormatContext *m_in = nullptr;
    AVFormatContext *m_out = nullptr;
    OutputFile m_file;
    TranscodePlan m_plan;
    Job m_planJob; // the job as planned (a script has no stream to copy)
    std::unique_ptr<ScriptSource> m_script;
    // Time stamps made continuous in a format that allows them to jump; m_joined when they do
    // (files joined byte by byte): the range is then found by reading, not by seeking.
    std::unique_ptr<TimelineMender> m_mender;
    bool m_joined = false;
    SourceFacts m_facts;
    StreamPipeline m_video{AVMEDIA_TYPE_VIDEO};
    StreamPipeline m_audio{AVMEDIA_TYPE_AUDIO};

    double m_inputStart = 0;                                // seconds: the source's first timestamp
    double m_start = 0;                                     // range start, seconds into the source
    double m_end = std::numeric_limits<double>::infinity(); // range end, seconds into the source
    double m_total = 0;                                     // seconds to convert (0 = unknown)
    long long m_limitBytes = 0;
    long long m_bytesSubmitted = 0;
    std::atomic<bool> m_limitHit{false};
    // The pipelined run (PipelineStages.h): the stages that got a thread; every stage that
    // writes takes m_muxLock around the muxer and the counts below.
    StagePlan m_stages;
    std::unique_ptr<PacketThread> m_decodeThread; // video packets from the demux loop
    std::unique_ptr<FrameThread> m_filterThread;  // decoded video frames
    std::unique_ptr<FrameThread> m_encodeThread;  // filtered video frames
    // The audio stage (decode, filters, encoder) on its own thread, fed by the demux loop.
    std::unique_ptr<PacketThread> m_audioThread;
    std::mutex m_progressLock;
    double m_cpuAtStart = 0;   // the job thread's CPU time when the job began
    double m_muxCpu = 0;       // CPU time spent in the muxer, on whichever thread wrote
    bool m_measureMux = false; // only for a stage report (a system call per packet otherwise)
    bool m_figuresReported = false;
    std::mutex m_warningLock; // the damaged-data warning and count, met by both decoders
    std::mutex m_muxLock;
    long long m_packetsWritten = 0;
    long long m_videoPackets = 0; // packets written to the output's video stream
    long long m_audioPackets = 0;
    int m_decodeErrors = 0;
    std::chrono::steady_clock::time_point m_startedAt;
    double m_lastProgress = -1;
    double m_lastFps = 0; // frames a second of the latest progress report
};

JobResult Transcode::run()
{
    installLogHook();
    takeLoggedErrors();
    m_startedAt = std::chrono::steady_clock::now();
    m_cpuAtStart = threadCpuSeconds();
    m_measureMux = stageReportWanted();
    JobResult result;
    try {
        if (m_job.source.empty())
            throw EngineFailure(CodeBadSettings, "No source file is set.", "SourceFile is empty.");
        if (m_job.destination.empty())
            throw EngineFailure(CodeBadSettings, "No destination file is set.",
                                "DestinationFile is empty.");
        m_planJob = m_job;
        openInput();
        m_plan = makePlan(m_planJob, m_facts);
        if (m_plan.errorCode)
            throw EngineFailure(m_plan.errorCode, m_plan.error);
        for (const std::string &w : m_plan.warnings)
            m_observer.warning(CodeWarning, w);
        openOutput();
        if (m_script)
            loopScript();
        else
            loop();
        if (m_cancel.isCancelled()) {
            result.aborted = true;
            return result;
        }
        if (!finish()) {
            result.aborted = true;
            return result;
        }
        m_observer.progress(
            100.0, m_end < std::numeric_limits<double>::infinity() ? m_end : m_start + m_total,
            m_lastFps);
    } catch (const EngineFailure &f) {
        cleanUp();
        if (m_cancel.isCancelled()) {
            result.aborted = true;
            return result;
        }
        result.code = f.code;
        result.message = f.message;
    }
    cleanUp();
    return result;
}

void Transcode::openInput()
{
    struct stat st {};
    const std::string &path = m_job.source;
    if (::stat(path.c_str(), &st) != 0)
        throw EngineFailure(CodeSourceOpen, "The source file cannot be found.", "File: " + path);
    if (S_ISDIR(st.st_mode))
        throw EngineFailure(CodeSourceOpen, "The source is a folder, not a media file.",
                            "File: " + path);
    if (st.st_size == 0)
        throw EngineFailure(CodeSourceOpen, "The source file is empty.", "File: " + path);
    if (isScriptPath(path)) {
        openScript();
        return;
    }

    m_in = avformat_alloc_context();
    m_in->interrupt_callback = {interruptCallback, const_cast<CancelToken *>(&m_cancel)};
    int rc = avformat_open_input(&m_in, ffmpegUrl(path).c_str(), nullptr, nullptr);
    if (rc < 0)
        throw EngineFailure(CodeSourceOpen, "The source file cannot be opened.",
                            ffmpegError(rc) + ". File: " + path);
    rc = avformat_find_stream_info(m_in, nullptr);
    if (rc < 0)
        throw EngineFailure(CodeSourceOpen, "The source file cannot be read.",
                            ffmpegError(rc) + ". File: " + path);

    const int v = bestVideoStream(m_in);
    const int a = av_find_best_stream(m_in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (v < 0 && a < 0)
        throw EngineFailure(CodeSourceOpen, "The source file holds no audio or video.",
                            "File: " + path);
    if (v >= 0) {
        AVStream *s = m_in->streams[v];
        m_facts.hasVideo = true;
        m_facts.videoCodec = avcodec_get_name(s->codecpar->codec_id);
        m_facts.width = s->codecpar->width;
        m_facts.height = s->codecpar->height;
        const AVRational sar = av_guess_sample_aspect_ratio(m_in, s, nullptr);
        m_facts.sarNum = sar.num;
        m_facts.sarDen = sar.den;
        const AVRational fps = av_guess_frame_rate(m_in, s, nullptr);
        m_facts.fpsNum = fps.num;
        m_facts.fpsDen = fps.den;
        m_facts.videoBitRate = s->codecpar->bit_rate;
        if (m_facts.videoBitRate <= 0 && m_in->bit_rate > 0)
            m_facts.videoBitRate =
                m_in->bit_rate - (a >= 0 ? m_in->streams[a]->codecpar->bit_rate : 0);
        m_video.attachInput(m_in, v);
    }
    if (a >= 0) {
        AVStream *s = m_in->streams[a];
        m_facts.hasAudio = true;
        m_facts.audioCodec = avcodec_get_name(s->codecpar->codec_id);
        m_facts.sampleRate = s->codecpar->sample_rate;
        m_facts.channels = s->codecpar->ch_layout.nb_channels;
        m_audio.attachInput(m_in, a);
    }

    m_inputStart = m_in->start_time != AV_NOPTS_VALUE ? double(m_in->start_time) / AV_TIME_BASE : 0;
    double duration = m_in->duration > 0 ? double(m_in->duration) / AV_TIME_BASE : 0;
    if (allowsDiscontinuities(m_in)) {
        m_mender = std::make_unique<TimelineMender>(m_in);
        const double joined = continuousDuration(path, &m_cancel);
        if (joined > 0) {
            m_joined = true;
            duration = joined;
        }
    }
    setRange(duration);
}

// A script is read through its own source: its frames come decoded, from time 0, and go
// through the same filters and encoders as a file's.
void Transcode::openScript()
{
    m_script = std::make_unique<ScriptSource>();
    m_script->open(m_job.source, m_cancel);
    const ScriptFacts &f = m_script->facts();
    m_facts.hasVideo = f.hasVideo;
    m_facts.videoCodec = "rawvideo";
    m_facts.width = f.width;
    m_facts.height = f.height;
    m_facts.sarNum = f.sar.num;
    m_facts.sarDen = f.sar.den;
    m_facts.fpsNum = f.frameRate.num;
    m_facts.fpsDen = f.frameRate.den;
    m_facts.hasAudio = f.hasAudio;
    m_facts.audioCodec = "pcm_f32le";
    m_facts.sampleRate = f.sampleRate;
    m_facts.channels = f.channels;
    if (f.hasVideo)
        m_video.attachFrames(f.videoTimeBase, f.pixelFormat);
    if (f.hasAudio)
        m_audio.attachFrames(f.audioTimeBase, f.sampleFormat);
    // Nothing to copy: the codec choice "the same as the source" becomes the format's own.
    auto firstDefault = [](auto entries) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].choice == StreamChoice::Default)
                return int(i) + 1;
        return 1;
    };
    const VideoCodecEntry *vc = entryAt(videoCodecEntries(), m_job.videoCodec);
    const AudioCodecEntry *ac = entryAt(audioCodecEntries(), m_job.audioCodec);
    if ((vc && vc->choice == StreamChoice::Copy) || (ac && ac->choice == StreamChoice::Copy)) {
        if (vc && vc->choice == StreamChoice::Copy)
            m_planJob.videoCodec = firstDefault(videoCodecEntries());
        if (ac && ac->choice == StreamChoice::Copy)
            m_planJob.audioCodec = firstDefault(audioCodecEntries());
        m_observer.warning(CodeWarning, "A script has no streams to copy; they are converted "
                                        "instead.\r\nThe format's own codecs are used. File: " +
                                            m_job.source);
    }
    setRange(f.durationSeconds);
}

void Transcode::setRange(double duration)
{
    const std::string &path = m_job.source;
    m_start = m_job.startFrom > 0 ? m_job.startFrom : 0;
    if (duration > 0 && m_start >= duration)
        throw EngineFailure(CodeBadSettings, "The range starts after the end of the source.",
                            "Start " + std::to_string(m_start) + " s, source length " +
                                std::to_string(duration) + " s. File: " + path);
    if (m_job.length > 0)
        m_end = m_start + m_job.length;
    if (duration > 0)
        m_total = std::min(m_end, duration) - m_start;
    else if (m_job.length > 0)
        m_total = m_job.length;
    if (m_job.sizeLimitMB > 0)
        m_limitBytes = (long long)(m_job.sizeLimitMB * 1048576.0);
}

void Transcode::openOutput()
{
    const ContainerEntry &box = *m_plan.container;
    const std::string muxer(box.muxer);
    int rc = avformat_alloc_output_context2(&m_out, nullptr, muxer.c_str(), nullptr);
    if (rc < 0 || !m_out)
        throw EngineFailure(CodeUnsupported, "The destination format is not available.",
                            "Muxer " + muxer + ": " + ffmpegError(rc));
    m_out->interrupt_callback = {interruptCallback, const_cast<CancelToken *>(&m_cancel)};

    const double startAbs = m_inputStart + m_start;
    const double endAbs = m_end < std::numeric_limits<double>::infinity()
                              ? m_inputStart + m_end
                              : std::numeric_limits<double>::infinity();
    PipelineSettings settings;
    settings.threads = m_job.threads;
    settings.startSeconds = startAbs;
    settings.endSeconds = endAbs;
    settings.globalHeader = (m_out->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    settings.continuousAudio = m_joined;
    settings.continuousLength = m_joined ? m_total : 0;
    if (m_plan.video)
        m_video.openOutput(m_out, m_plan, settings);
    if (m_plan.audio)
        m_audio.openOutput(m_out, m_plan, settings);
    for (const std::string &w : m_video.takeWarnings())
        m_observer.warning(CodeWarning, w);
    for (const std::string &w : m_audio.takeWarnings())
        m_observer.warning(CodeWarning, w);

    addTags();

    // The demuxer need not hand over streams that are not converted.
    for (unsigned i = 0; m_in && i < m_in->nb_streams; ++i) {
        const bool used = (m_video.active() && int(i) == m_video.inputIndex()) ||
                          (m_audio.active() && int(i) == m_audio.inputIndex());
        if (!used)
            m_in->streams[i]->discard = AVDISCARD_ALL;
    }

    // Seek near the range start; frames before it are decoded and dropped by the filters.
    if (m_start > 0 && m_in && !m_joined) {
        const int64_t ts = int64_t(startAbs * AV_TIME_BASE);
        if (avformat_seek_file(m_in, -1, INT64_MIN, ts, ts, 0) < 0)
            av_seek_frame(m_in, -1, ts, AVSEEK_FLAG_BACKWARD);
    }

    m_file.create(m_job.destination, m_job.existingDestination);
    AVDictionary *ioOptions = nullptr;
    rc = avio_open2(&m_out->pb, ffmpegUrl(m_file.tempPath()).c_str(), AVIO_FLAG_WRITE,
                    &m_out->interrupt_callback, &ioOptions);
    av_dict_free(&ioOptions);
    if (rc < 0)
        throw EngineFailure(CodeOutputWrite, "The destination file cannot be written.",
                            ffmpegError(rc) + ". File: " + m_job.destination);
    AVDictionary *muxOptions = nullptr;
    if (muxer == "adts" && m_job.writeTags)
        av_dict_set(&muxOptions, "write_id3v2", "1", 0);
    rc = avformat_write_header(m_out, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0) {
        const std::string details = takeLoggedErrors();
        if (rc == AVERROR(ENOSPC) || rc == AVERROR(EIO) || rc == AVERROR(EACCES))
            throw EngineFailure(CodeOutputWrite, "The destination file cannot be written.",
                                ffmpegError(rc) + ". File: " + m_job.destination);
        throw EngineFailure(CodeUnsupported,
                            "Cannot convert to the chosen format: the container refused the "
                            "streams.",
                            (details.empty() ? ffmpegError(rc) : details) + ". Format " + muxer);
    }
    startStages();
}

void Transcode::startStages()
{
    StageInputs in;
    in.videoEncoded = m_video.active() && !m_video.isCopy();
    in.audioEncoded = m_audio.active() && !m_audio.isCopy();
    in.fromScript = m_script != nullptr;
    in.jobThreads = m_job.threads;
    in.cores = std::max(1u, std::thread::hardware_concurrency());
    m_stages = planStages(in, pipelineSwitch());
    // Downstream first: each stage hands its output to the next one's queue.
    if (m_stages.videoEncode)
        startEncodeThread();
    if (m_stages.videoFilter)
        startFilterThread();
    if (m_stages.videoDecode)
        startDecodeThread();
    if (m_stages.audio)
        startAudioThread();
}

void Transcode::startDecodeThread()
{
    // Compressed video: a few dozen packets keep the decoder busy while the demuxer reads.
    // At the end, flush drains the decoder and then ends the filter stage.
    m_decodeThread =
        makeStage<PacketThread>(decodeWork(m_video, progressReport()), {32, std::size_t(32) << 20});
}

StreamPipeline::PacketSink Transcode::sinkFor(StreamPipeline &s)
{
    return [this, &s](AVPacket *out) { deliver(out, s.outputStream()); };
}

StreamPipeline::FrameTime Transcode::progressReport()
{
    return [this](double outSeconds) { reportProgress(outSeconds); };
}

template <typename Stage>
std::unique_ptr<Stage> Transcode::makeStage(typename Stage::Work work, QueueLimits limits)
{
    return std::make_unique<Stage>(
        std::move(work), [this] { return m_cancel.isCancelled(); }, limits);
}

// A stage that decodes the packets of one stream: the video decoder, or the whole sound stage.
PacketThread::Work Transcode::decodeWork(StreamPipeline &s, StreamPipeline::FrameTime onFrame)
{
    return [this, &s, onFrame = std::move(onFrame)](AVPacket *pkt) {
        if (m_limitHit)
            return; // the size limit: what is still queued is dropped, nothing is drained
        if (!pkt) {
            s.flush(sinkFor(s), onFrame);
            return;
        }
        if (s.done())
            return; // the filters ended the range; the rest of the stream is not needed
        noteDecodeErrors(s.decode(pkt, sinkFor(s), onFrame), s);
    };
}

void Transcode::startFilterThread()
{
    // Decoded frames: as many as the encoder's queue, bounded by their bytes too.
    auto work = [this](AVFrame *frame) {
        if (m_limitHit)
            return;
        if (!frame)
            m_video.endFilters(sinkFor(m_video), progressReport()); // then ends the encoder
        else
            m_video.pushFrame(frame, sinkFor(m_video), progressReport());
    };
    m_filterThread = makeStage<FrameThread>(work, {8, std::size_t(48) << 20});
    if (m_stages.videoDecode) // a script's frames come from the loop (loopScript)
        m_video.setDecodeHandoff(m_filterThread->handoff());
}

void Transcode::startAudioThread()
{
    // Compressed sound is small: the count bounds this queue, the bytes only guard odd input.
    // With video, its filter stage reports progress (it alone knows the frame count); the
    // sound reports it when it is the only stream converted.
    auto onFrame = [this](double outSeconds) {
        if (!m_video.active() || m_video.isCopy())
            reportProgress(outSeconds);
    };
    m_audioThread =
        makeStage<PacketThread>(decodeWork(m_audio, onFrame), {32, std::size_t(8) << 20});
}

void Transcode::noteDecodeErrors(int errors, const StreamPipeline &s)
{
    if (errors <= 0)
        return;
    std::lock_guard lock(m_warningLock);
    if (m_decodeErrors == 0) {
        m_observer.warning(CodeWarning, "Damaged data in the source was skipped.\r\n" +
                                            s.lastDecodeError() + ". File: " + m_job.source);
    }
    m_decodeErrors += errors;
}

void Transcode::startEncodeThread()
{
    // A few frames, fewer when they are large: 720p holds eight, 4K four.
    auto encode = [this](AVFrame *frame) {
        if (m_limitHit)
            return; // the size limit: what is still queued is dropped, nothing is drained
        m_video.encodeFrame(frame, sinkFor(m_video));
    };
    m_encodeThread = makeStage<FrameThread>(encode, {8, std::size_t(48) << 20});
    m_video.setEncodeHandoff(m_encodeThread->handoff());
}

void Transcode::addTags()
{
    if (!m_job.writeTags)
        return;
    auto put = [this](const char *key, const std::string &value) {
        if (value.empty())
            return;
        av_dict_set(&m_out->metadata, key, value.c_str(), 0);
        // Ogg keeps its comments per stream.
        if (m_plan.container->muxer == "ogg") {
            for (unsigned i = 0; i < m_out->nb_streams; ++i)
                av_dict_set(&m_out->streams[i]->metadata, key, value.c_str(), 0);
        }
    };
    put("title", m_job.tagTitle);
    put("artist", m_job.tagAuthor);
    put("author", m_job.tagAuthor);
    put("comment", m_job.tagComment);
}

bool Transcode::allDone() const
{
    return (!m_video.active() || m_video.done()) && (!m_audio.active() || m_audio.done());
}

bool Transcode::sizeLimitReached()
{
    if (m_limitBytes <= 0)
        return false;
    std::lock_guard lock(m_muxLock);
    return sizeLimitReachedLocked();
}

bool Transcode::sizeLimitReachedLocked(long long adding) const
{
    if (m_limitBytes <= 0)
        return false;
    // Room kept for what the container writes at the end (index, trailer).
    const long long reserve = std::min<long long>(m_limitBytes / 20 + 16384, 1 << 20);
    const long long written = std::max<long long>(avio_tell(m_out->pb), m_bytesSubmitted);
    return written + adding + reserve >= m_limitBytes;
}

void Transcode::loop()
{
    AVPacket *pkt = av_packet_alloc();
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> guard(pkt,
                                                          [](AVPacket *p) { av_packet_free(&p); });
    while (!m_cancel.isCancelled()) {
        const int rc = av_read_frame(m_in, pkt);
        if (rc == AVERROR(EAGAIN))
            continue;
        if (rc < 0) {
            if (m_cancel.isCancelled())
                return;
            if (rc != AVERROR_EOF) {
                // A truncated or damaged file: keep what was read, as FFmpeg's tool does.
                m_observer.warning(CodeWarning, "The source ends early or is damaged; the part "
                                                "read so far is converted.\r\n" +
                                                    ffmpegError(rc) + ". File: " + m_job.source);
            }
            break;
        }
        if (m_mender)
            m_mender->mend(pkt);
        handlePacket(pkt);
        av_packet_unref(pkt);
        if (allDone())
            break;
        if (m_limitHit || sizeLimitReached()) {
            m_limitHit = true;
            break;
        }
    }
}

void Transcode::loopScript()
{
    AVFrame *frame = av_frame_alloc();
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> guard(frame,
                                                        [](AVFrame *f) { av_frame_free(&f); });
    const ScriptFacts &facts = m_script->facts();
    const StreamPipeline::FrameTime onFrame = progressReport();
    while (!m_cancel.isCancelled()) {
        const ScriptSource::Frame kind = m_script->next(frame);
        if (kind == ScriptSource::Frame::None)
            break;
        StreamPipeline &s = kind == ScriptSource::Frame::Video ? m_video : m_audio;
        const AVRational tb =
            kind == ScriptSource::Frame::Video ? facts.videoTimeBase : facts.audioTimeBase;
        if (!s.active() || s.done() ||
            (frame->pts != AV_NOPTS_VALUE && frame->pts * av_q2d(tb) > m_end + 2.0)) {
            if (s.active())
                s.markDone();
            av_frame_unref(frame);
            if (allDone())
                break;
            continue;
        }
        frame->best_effort_timestamp = frame->pts;
        if (&s == &m_video && m_filterThread)
            m_filterThread->feed(frame);
        else
            s.pushFrame(frame, sinkFor(s), onFrame);
        av_frame_unref(frame);
        if (allDone())
            break;
        if (m_limitHit || sizeLimitReached()) {
            m_limitHit = true;
            break;
        }
    }
}

void Transcode::handlePacket(AVPacket *pkt)
{
    StreamPipeline *s = nullptr;
    if (m_video.active() && pkt->stream_index == m_video.inputIndex())
        s = &m_video;
    else if (m_audio.active() && pkt->stream_index == m_audio.inputIndex())
        s = &m_audio;
    if (!s || s->done())
        return;
    if (m_end < std::numeric_limits<double>::infinity() && !s->isCopy()) {
        // Well past the range end (decoders may reorder by a second or so): stop this stream.
        const int64_t ts = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
        if (ts != AV_NOPTS_VALUE &&
            ts * av_q2d(m_in->streams[pkt->stream_index]->time_base) - m_inputStart > m_end + 2.0) {
            s->markDone();
            return;
        }
    }
    if (s->isCopy()) {
        writeCopy(*s, pkt);
        return;
    }
    if (PacketThread *stage = s == &m_audio ? m_audioThread.get() : m_decodeThread.get()) {
        stage->feed(pkt);
        return;
    }
    noteDecodeErrors(s->decode(pkt, sinkFor(*s), progressReport()), *s);
}

void Transcode::writeCopy(StreamPipeline &s, AVPacket *pkt)
{
    AVStream *in = m_in->streams[pkt->stream_index];
    const double tb = av_q2d(in->time_base);
    const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
    if (ts != AV_NOPTS_VALUE) {
        const double t = ts * tb - m_inputStart;
        if (t >= m_end) {
            s.markDone();
            return;
        }
        // Audio packets before the range are dropped; copied video begins on the key frame
        // the seek landed on, below.
        if (m_start > 0 && t < m_start - 0.0005 && s.mediaType() == AVMEDIA_TYPE_AUDIO)
            return;
    }
    if (!s.copyStarted()) {
        if (s.mediaType() == AVMEDIA_TYPE_VIDEO && !(pkt->flags & AV_PKT_FLAG_KEY))
            return;
        s.setCopyStarted();
    }
    const int64_t shift = av_rescale_q(int64_t((m_inputStart + m_start) * AV_TIME_BASE),
                                       AVRational{1, AV_TIME_BASE}, in->time_base);
    if (pkt->pts != AV_NOPTS_VALUE)
        pkt->pts -= shift;
    if (pkt->dts != AV_NOPTS_VALUE)
        pkt->dts -= shift;
    if (ts != AV_NOPTS_VALUE)
        reportProgress(ts * tb - m_inputStart - m_start);
    s.copyPacket(pkt, sinkFor(s));
}

void Transcode::deliver(AVPacket *pkt, AVStream *out)
{
    std::lock_guard lock(m_muxLock);
    // At the size limit, stage threads may still be draining an encoder: nothing more goes in,
    // nor a packet that would pass the limit (a key frame may be large) once the file has any.
    if (m_limitHit || (m_packetsWritten > 0 && sizeLimitReachedLocked(pkt->size))) {
        m_limitHit = true;
        return;
    }
    pkt->stream_index = out->index;
    m_bytesSubmitted += pkt->size;
    const double cpuBefore = m_measureMux ? threadCpuSeconds() : 0;
    const int rc = av_interleaved_write_frame(m_out, pkt);
    if (m_measureMux)
        m_muxCpu += threadCpuSeconds() - cpuBefore;
    if (rc < 0 || (m_out->pb && m_out->pb->error < 0)) {
        const int err = rc < 0 ? rc : m_out->pb->error;
        if (m_cancel.isCancelled())
            throw EngineFailure(CodeOutputWrite, "Aborted.", "");
        if (isDiskError(err))
            throw EngineFailure(CodeOutputWrite, "Writing the destination file failed.",
                                ffmpegError(err) + ". File: " + m_job.destination);
        const std::string logged = takeLoggedErrors();
        throw EngineFailure(CodeProcessing, "The destination format refused the data.",
                            (logged.empty() ? ffmpegError(err) : logged) +
                                ". File: " + m_job.destination);
    }
    ++m_packetsWritten;
    if (out == m_video.outputStream())
        ++m_videoPackets;
    else if (out == m_audio.outputStream())
        ++m_audioPackets;
}

void Transcode::reportProgress(double outSeconds)
{
    std::lock_guard lock(m_progressLock);
    if (outSeconds < m_lastProgress + 0.05)
        return;
    m_lastProgress = outSeconds;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_startedAt).count();
    const long long frames = m_video.active() ? m_video.framesOut() : 0;
    const double fps = elapsed > 0 ? frames / elapsed : 0;
    double percent = 0;
    if (m_total > 0)
        percent = std::clamp(outSeconds / m_total * 100.0, 0.0, 99.9);
    m_lastFps = std::round(fps * 10) / 10;
    m_observer.progress(percent, m_start + std::max(0.0, outSeconds), m_lastFps);
}

bool Transcode::finish()
{
    if (!m_limitHit) {
        for (StreamPipeline *s : {&m_video, &m_audio}) {
            const bool threaded =
                s == &m_audio ? m_audioThread != nullptr : m_decodeThread || m_filterThread;
            if (s->active() && !s->isCopy() && !threaded)
                s->flush(sinkFor(*s), progressReport());
        }
        endStages();
    }
    stopStages();
    for (auto *stage : {m_decodeThread.get(), m_audioThread.get()})
        if (stage)
            stage->rethrowFailure();
    for (auto *stage : {m_filterThread.get(), m_encodeThread.get()})
        if (stage)
            stage->rethrowFailure();
    if (m_cancel.isCancelled())
        return false;
    if (m_packetsWritten == 0) {
        throw EngineFailure(CodeProcessing, "Nothing could be converted.",
                            "No frame of the source could be decoded" +
                                std::string(m_start > 0 ? " in the chosen range" : "") +
                                ". File: " + m_job.source);
    }
    // A stream the job asked for that got nothing (a frame rate far below one frame in the
    // source's length, a range after the end of the sound) would make a file that looks fine
    // but lacks it.
    if (m_video.active() && m_videoPackets == 0)
        throw EngineFailure(CodeProcessing, "The output would have no video.",
                            "No video frame came through the chosen settings (frame rate, "
                            "range). File: " +
                                m_job.source);
    if (m_audio.active() && m_audioPackets == 0)
        throw EngineFailure(CodeProcessing, "The output would have no sound.",
                            "No audio came through the chosen settings (range). File: " +
                                m_job.source);
    int rc = av_write_trailer(m_out);
    if (rc >= 0 && m_out->pb && m_out->pb->error < 0)
        rc = m_out->pb->error;
    if (rc < 0)
        throw EngineFailure(CodeOutputWrite, "Writing the destination file failed.",
                            ffmpegError(rc) + ". File: " + m_job.destination);
    rc = avio_closep(&m_out->pb);
    if (rc < 0)
        throw EngineFailure(CodeOutputWrite, "Writing the destination file failed.",
                            ffmpegError(rc) + ". File: " + m_job.destination);
    m_file.commit();
    return true;
}

// Ends the input of the first threaded stage of each stream and waits: each stage's end call
// drains it and ends the next stage (decode, then filters, then the encoder).
void Transcode::endStages()
{
    if (m_decodeThread)
        m_decodeThread->finish();
    else if (m_filterThread)
        m_filterThread->finish();
    else if (m_encodeThread)
        m_encodeThread->finish();
    if (m_audioThread)
        m_audioThread->finish();
}

// Stops every stage, upstream first: a stage may still be waiting on the next one (or, at the
// size limit, for an end that will not come). A stage that already ended is only joined.
void Transcode::stopStages()
{
    for (auto *stage : {m_decodeThread.get(), m_audioThread.get()})
        if (stage)
            stage->stop();
    for (auto *stage : {m_filterThread.get(), m_encodeThread.get()})
        if (stage)
            stage->stop();
}

void Transcode::reportStageFigures()
{
    if (std::exchange(m_figuresReported, true))
        return;
    std::vector<StageFigures> figures;
    figures.push_back({"demux", 0, 0, 0, 0, threadCpuSeconds() - m_cpuAtStart});
    auto add = [&](const char *name, const auto &stage) {
        if (stage) {
            figures.push_back({name, stage->limits().count, stage->limits().bytes,
                               stage->highWaterCount(), stage->highWaterBytes(),
                               stage->cpuSeconds()});
        }
    };
    add("video decode", m_decodeThread);
    add("video filters", m_filterThread);
    add("video encode", m_encodeThread);
    add("audio", m_audioThread);
    // The muxer runs on the thread that hands it a packet, under m_muxLock: its time is also
    // in that stage's figure.
    figures.push_back({"mux", 0, 0, 0, 0, m_muxCpu});
    reportStages(figures);
}

void Transcode::cleanUp()
{
    // No stage thread may outlive the codecs and the muxer it uses.
    stopStages();
    reportStageFigures();
    m_decodeThread.reset();
    m_audioThread.reset();
    m_filterThread.reset();
    m_encodeThread.reset();
    m_video.setDecodeHandoff({});
    m_video.setEncodeHandoff({});
    m_video.close();
    m_audio.close();
    if (m_out) {
        if (m_out->pb && !(m_out->oformat->flags & AVFMT_NOFILE))
            avio_closep(&m_out->pb);
        avformat_free_context(m_out);
        m_out = nullptr;
    }
    if (m_in)
        avformat_close_input(&m_in);
    m_file.discard();
}

} // namespace

JobResult runJob(const Job &job, JobObserver &observer, const CancelToken &cancel)
{
    JobResult result;
    try {
        Transcode t(job, observer, cancel);
        return t.run();
    } catch (const std::exception &e) {
        result.code = CodeProcessing;
        result.message = std::string("Conversion failed.\r\n") + e.what();
    } catch (...) {
        result.code = CodeProcessing;
        result.message = "Conversion failed.\r\nUnknown failure.";
    }
    return result;
}

} // namespace qm::engine

/*
 * Decodes a file or script for a real-time preview on a worker thread. start spawns a thread that
 * builds a Worker owning all FFmpeg state. The worker fills a queue of RGB pictures fitted to a
 * box and a queue of interleaved 16-bit sound chunks, picks each step from how full those queues
 * are, and sleeps on m_wake when no step is due. The player's thread takes pictures by clock time
 * and reads sound bytes; those calls, seek and stop wake the worker. Queues, facts, stats and the
 * error sit under m_mutex, while seek requests, clock, box and cancel go through atomics.
 */
#include "engine/PlaybackDecoder.h"

#include "engine/EngineFailure.h"
#include "engine/EngineLog.h"
#include "engine/ScriptReader.h"
#include "engine/ScriptSource.h"
#include "engine/SourcePath.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace qm::engine {

namespace {

// Queue sizes: enough to ride out a slow packet, small enough to keep memory flat.
constexpr std::size_t kVideoFramesWanted = 6; // pictures decoded ahead
constexpr std::int64_t kAudioMsWanted = 750;  // sound decoded ahead
// Files interleave their streams loosely: while the sound is read up to its mark, video
// packets wait undecoded (a few hundred kilobytes a second) up to this many bytes.
constexpr std::size_t kBacklogBytesMost = 32 * 1024 * 1024;
// Reading stops once this much sound is queued, even when pictures still want packets.
constexpr std::int64_t kAudioMsMost = 3000; // no more reading beyond this
// A frame this far behind the clock is dropped without being converted.
constexpr std::int64_t kLateMs = 60;
// Free picture buffers kept for reuse (frames in the queue or on screen hold their own).
constexpr std::size_t kPooledBuffersMost = 4;

// Worker threads running across all decoders. It is raised before a thread starts and lowered only
// after its Worker, and so its FFmpeg state, is destroyed.
std::atomic<int> g_liveThreads{0};

// FFmpeg polls this during blocking input. Returning 1 once the cancel flag is set makes a slow
// open or read give up, so stop does not wait on a stalled source.
int interruptCallback(void *opaque)
{
    return static_cast<const std::atomic<bool> *>(opaque)->load() ? 1 : 0;
}

// Deleters for unique_ptr, so each FFmpeg object is freed with its own call when the Worker dies.
struct FormatCloser {
    void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct SwrFreer {
    void operator()(SwrContext *s) const { swr_free(&s); }
};
struct SwsFreer {
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};

// The picture's size fitted into the box, keeping its display aspect.
void fitInto(int sourceW, int sourceH, AVRational sar, int boxW, int boxH, int *w, int *h)
{
    double displayW = sourceW;
    if (sar.num > 0 && sar.den > 0)
        displayW = sourceW * av_q2d(sar);
    // With no box (zero or negative), the display size is returned unscaled: 720×576 at 16:15
    // gives 768×576.
    if (boxW <= 0 || boxH <= 0) {
        *w = std::max(1, static_cast<int>(displayW + 0.5));
        *h = sourceH;
        return;
    }
    // Example: 720×576 at 16:15 shows 768 wide. Into a 640×360 box the scale is min(0.833, 0.625)
    // = 0.625, giving 480×360.
    const double scale = std::min(boxW / displayW, static_cast<double>(boxH) / sourceH);
    *w = std::clamp(static_cast<int>(displayW * scale + 0.5), 1, boxW);
    *h = std::clamp(static_cast<int>(sourceH * scale + 0.5), 1, boxH);
}

// Decoder threads for playing a stream in real time. One thread decodes pictures up to 720p
// at 30 frames a second many times faster than they are shown, and costs less than frame
// threads, which pass every picture between cores and hold back the first picture after a
// jump by one frame per thread; bigger pictures get as many threads as suit the machine.
int decoderThreads(const AVStream *stream)
{
    constexpr double kOneThreadPixelsPerSecond = 1280.0 * 720.0 * 30.0;
    const AVCodecParameters *par = stream->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO)
        return 0;
    // The average rate is preferred, then the stream's base rate, then 30 when neither is known.
    const AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0
                                ? stream->avg_frame_rate
                                : stream->r_frame_rate;
    const double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    const double pixelsPerSecond = double(par->width) * par->height * std::min(fps, 120.0);
    // 1 means one thread; 0 lets FFmpeg choose from the machine. 1280×720 at 30 fps (27.6 M pixels
    // a second) gets 1, while 1920×1080 at 25 (51.8 M) gets 0. Frame rates count at most 120, and
    // an unknown width or any stream that is not video gets 0.
    return par->width > 0 && pixelsPerSecond <= kOneThreadPixelsPerSecond ? 1 : 0;
}

} // namespace

// Everything FFmpeg: lives on the worker thread and is released when the thread ends.
class PlaybackDecoder::Worker {
public:
    Worker(PlaybackDecoder &owner, std::string path) : m_owner(owner), m_path(std::move(path)) {}
    void run();

private:
    bool open();
    bool openScript();
    void runScript();
    bool scriptRestsLocked() const;
    bool openDecoder(int stream, std::unique_ptr<AVCodecContext, CodecFreer> *ctx);
    void applySeek(std::int64_t targetMs);
    enum class Step { DecodeBacklog, FlushVideo, ReadInput, Rest };
    Step nextStepLocked() const;
    void readPacket(AVPacket *packet);
    void clearBacklog();
    void decodePacket(AVCodecContext *ctx, const AVPacket *packet);
    void takeVideo(AVFrame *frame);
    bool convert(const AVFrame *frame, VideoFrame *out);
    void takeAudio(AVFrame *frame);
    std::int64_t toMs(std::int64_t ts, AVRational base) const;
    void noteEnd(std::int64_t ms);
    void fail(const std::string &message);

    PlaybackDecoder &m_owner;
    std::string m_path;
    std::unique_ptr<AVFormatContext, FormatCloser> m_fmt;
    std::unique_ptr<AVCodecContext, CodecFreer> m_videoCtx;
    std::unique_ptr<AVCodecContext, CodecFreer> m_audioCtx;
    std::unique_ptr<SwrContext, SwrFreer> m_swr;
    std::unique_ptr<SwsContext, SwsFreer> m_resize; // to the box, in YUV
    std::unique_ptr<SwsContext, SwsFreer> m_toRgb;
    std::unique_ptr<AVFrame, FrameFreer> m_resized; // the picture at the box's size
    std::unique_ptr<AVFrame, FrameFreer> m_frame{av_frame_alloc()};
    int m_videoStream = -1;
    int m_audioStream = -1;
    // The container's start time in ms, subtracted from every timestamp so positions begin at 0.
    std::int64_t m_startMs = 0;
    std::int64_t m_skipBeforeMs = 0; // after a seek: what lies before the target
    std::int64_t m_nextAudioMs = 0;  // for sound frames without a time of their own
    std::deque<std::unique_ptr<AVPacket, PacketFreer>> m_backlog; // video packets read ahead
    // Sum of the backlog packets' sizes, checked against kBacklogBytesMost.
    std::size_t m_backlogBytes = 0;
    bool m_inputDone = false; // the file was read to its end
    // The video decoder has been sent its end (nullptr) after the input ran out.
    bool m_videoFlushed = false;
    // A script: its frames come decoded, in these time bases.
    std::unique_ptr<ScriptSource> m_script;
    bool m_scriptEnded = false;
    AVRational m_videoTimeBase{1, 1};
    AVRational m_audioTimeBase{1, 1};
    AVRational m_scriptRate{25, 1};
};

// The message is stored before the status turns Failed, so a reader that sees Failed finds it.
void PlaybackDecoder::Worker::fail(const std::string &message)
{
    {
        std::lock_guard lock(m_owner.m_mutex);
        m_owner.m_error = message;
    }
    m_owner.m_status.store(Status::Failed);
}

std::int64_t PlaybackDecoder::Worker::toMs(std::int64_t ts, AVRational base) const
{
    // Example: ts 90000 in 1/90000 is 1000 ms; with a 500 ms start, the result is 500.
    return av_rescale_q(ts, base, AVRational{1, 1000}) - m_startMs;
}

void PlaybackDecoder::Worker::noteEnd(std::int64_t ms)
{
    // Raises the end to the latest frame's end; only a seek sets it back.
    if (ms > m_owner.m_endMs.load())
        m_owner.m_endMs.store(ms);
}

bool PlaybackDecoder::Worker::openDecoder(int stream,
                                          std::unique_ptr<AVCodecContext, CodecFreer> *ctx)
{
    const AVCodecParameters *par = m_fmt->streams[stream]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return false;
    ctx->reset(avcodec_alloc_context3(codec));
    // On false the caller resets the context, so a half-built decoder is never kept.
    if (!*ctx || avcodec_parameters_to_context(ctx->get(), par) < 0)
        return false;
    (*ctx)->thread_count = decoderThreads(m_fmt->streams[stream]);
    (*ctx)->pkt_timebase = m_fmt->streams[stream]->time_base;
    // Thread count and packet time base are set before avcodec_open2 because they must be in place
    // when the codec opens.
    return avcodec_open2(ctx->get(), codec, nullptr) >= 0;
}

bool PlaybackDecoder::Worker::open()
{
    if (isScriptPath(m_path))
        return openScript();
    AVFormatContext *fmt = avformat_alloc_context();
    // Set before opening, so a stop during a slow open already aborts it.
    fmt->interrupt_callback = {interruptCallback, &m_owner.m_cancel};
    int rc = avformat_open_input(&fmt, ffmpegUrl(m_path).c_str(), nullptr, nullptr);
    if (rc < 0) {
        // A failed avformat_open_input frees the context it was given, so fmt is not put into
        // m_fmt here.
        fail("The file cannot be opened: " + ffmpegError(rc) + ".");
        return false;
    }
    m_fmt.reset(fmt);
    rc = avformat_find_stream_info(fmt, nullptr);
    if (rc < 0) {
        fail("The file cannot be read: " + ffmpegError(rc) + ".");
        return false;
    }
    // start_time is in microseconds; an unknown start counts as 0.
    m_startMs = fmt->start_time == AV_NOPTS_VALUE ? 0 : fmt->start_time / 1000;

    const int video = bestVideoStream(fmt);
    // A stream whose decoder cannot be opened is left out, and play goes on with the other stream.
    if (video >= 0 && openDecoder(video, &m_videoCtx)) {
        m_videoStream = video;
        m_videoTimeBase = fmt->streams[video]->time_base;
    } else
        m_videoCtx.reset();
    const int audio = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0 && openDecoder(audio, &m_audioCtx)) {
        {
            std::lock_guard lock(m_owner.m_mutex);
            PlaybackFormat &format = m_owner.m_format;
            // Fields the caller gave win; only zero or negative ones are taken from the stream.
            // Example: a 44100 Hz stereo source with rate 0 gives 44100 and 2.
            if (format.audioRate <= 0)
                format.audioRate = std::max(m_audioCtx->sample_rate, 8000);
            if (format.audioChannels <= 0)
                format.audioChannels = std::clamp(m_audioCtx->ch_layout.nb_channels, 1, 8);
        }
        AVChannelLayout out{};
        av_channel_layout_default(&out, m_owner.m_format.audioChannels);
        SwrContext *swr = nullptr;
        // Converts to interleaved signed 16-bit at the output rate and layout. If the resampler
        // cannot be built, the sound is dropped rather than failing the file.
        if (swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, m_owner.m_format.audioRate,
                                &m_audioCtx->ch_layout, m_audioCtx->sample_fmt,
                                m_audioCtx->sample_rate, 0, nullptr) >= 0 &&
            swr_init(swr) >= 0) {
            m_swr.reset(swr);
            m_audioStream = audio;
            m_audioTimeBase = fmt->streams[audio]->time_base;
        } else {
            swr_free(&swr);
            m_audioCtx.reset();
        }
        av_channel_layout_uninit(&out);
    } else {
        m_audioCtx.reset();
    }
    // Fails only when neither stream survived.
    if (m_videoStream < 0 && m_audioStream < 0) {
        fail("The file holds no sound or picture that can be played.");
        return false;
    }
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        if (static_cast<int>(i) != m_videoStream && static_cast<int>(i) != m_audioStream)
            fmt->streams[i]->discard = AVDISCARD_ALL;
    }
    {
        std::lock_guard lock(m_owner.m_mutex);
        m_owner.m_facts.hasVideo = m_videoStream >= 0;
        m_owner.m_facts.hasAudio = m_audioStream >= 0;
        m_owner.m_facts.durationMs =
            fmt->duration == AV_NOPTS_VALUE ? 0 : std::max<std::int64_t>(0, fmt->duration / 1000);
    }
    // Ready is stored after the facts, so a reader that sees Ready finds them filled.
    m_owner.m_status.store(Status::Ready);
    return true;
}

void PlaybackDecoder::Worker::applySeek(std::int64_t targetMs)
{
    // With stream -1 the seek is in microseconds. Example: target 10000 ms with a 500 ms start
    // gives 10 500 000.
    const std::int64_t ts = (targetMs + m_startMs) * 1000;
    // A maximum of ts lands on a key frame at or before the target; m_skipBeforeMs then drops what
    // lies before it.
    avformat_seek_file(m_fmt.get(), -1, INT64_MIN, ts, ts, 0);
    if (m_videoCtx)
        avcodec_flush_buffers(m_videoCtx.get());
    if (m_audioCtx) {
        avcodec_flush_buffers(m_audioCtx.get());
        swr_init(m_swr.get()); // drops what the resampler still held
    }
    clearBacklog();
    m_inputDone = false;
    m_videoFlushed = false;
    m_skipBeforeMs = targetMs;
    m_nextAudioMs = targetMs;
    // Queues are cleared under the lock, and the end goes back to the target, so nothing from
    // before the jump stays visible.
    std::lock_guard lock(m_owner.m_mutex);
    m_owner.clearQueues();
    m_owner.m_inputEnded = false;
    m_owner.m_endMs.store(targetMs);
}

void PlaybackDecoder::Worker::clearBacklog()
{
    m_backlog.clear();
    m_backlogBytes = 0;
}

// What the worker does next, from how full the queues are. Pictures are decoded only while
// their queue has room; packets are read while the sound queue is short of its mark or the
// pictures have nothing left to decode.
PlaybackDecoder::Worker::Step PlaybackDecoder::Worker::nextStepLocked() const
{
    // Without a video decoder there is never picture room, so sound alone drives reading.
    const bool videoRoom = m_videoCtx && m_owner.m_video.size() < kVideoFramesWanted;
    if (videoRoom && !m_backlog.empty())
        return Step::DecodeBacklog;
    // Reached only once the backlog is empty, so the decoder gets its end after the last real
    // packet.
    if (videoRoom && m_inputDone && !m_videoFlushed)
        return Step::FlushVideo;
    if (m_inputDone)
        return Step::Rest;
    const std::int64_t audioMs = m_owner.queuedAudioMsLocked();
    // Either ceiling stops reading, whatever the other stream wants.
    if (audioMs >= kAudioMsMost || m_backlogBytes >= kBacklogBytesMost)
        return Step::Rest;
    const bool audioWanted = m_audioCtx && audioMs < kAudioMsWanted;
    // Pictures ask for more input only when nothing read ahead is left to decode.
    const bool videoWanted = videoRoom && m_backlog.empty();
    return audioWanted || videoWanted ? Step::ReadInput : Step::Rest;
}

void PlaybackDecoder::Worker::readPacket(AVPacket *packet)
{
    const int rc = av_read_frame(m_fmt.get(), packet);
    // The sound decoder is drained now; the video decoder is drained later through FlushVideo,
    // once its backlog is decoded.
    if (rc < 0) {
        // The end, or a file that can no longer be read: play out what was decoded.
        m_inputDone = true;
        if (m_audioCtx)
            decodePacket(m_audioCtx.get(), nullptr);
        return;
    }
    if (packet->stream_index == m_videoStream) {
        m_backlogBytes += static_cast<std::size_t>(packet->size);
        // The clone keeps the video packet; the shared packet is unreferenced below and reused for
        // the next read.
        m_backlog.emplace_back(av_packet_clone(packet));
    } else if (packet->stream_index == m_audioStream) {
        // Sound is decoded at once: it is cheap, and reading is already held back by the sound
        // ceilings.
        decodePacket(m_audioCtx.get(), packet);
    }
    av_packet_unref(packet);
}

void PlaybackDecoder::Worker::takeVideo(AVFrame *frame)
{
    // Script frames carry pts in the script's time base; file frames use FFmpeg's best-effort
    // time.
    const std::int64_t ts = m_script ? frame->pts : frame->best_effort_timestamp;
    const std::int64_t ptsMs = ts == AV_NOPTS_VALUE ? 0 : toMs(ts, m_videoTimeBase);
    std::int64_t lengthMs = 0;
    const AVRational rate =
        m_script ? m_scriptRate
                 : av_guess_frame_rate(m_fmt.get(), m_fmt->streams[m_videoStream], frame);
    if (rate.num > 0 && rate.den > 0)
        lengthMs = av_rescale(1000, rate.den, rate.num);
    // Only frames that end at or before the target are dropped. With a target of 10000, a frame at
    // 9980 lasting 40 ms is kept and shown at 10000, while one at 9960 is dropped.
    if (ptsMs + lengthMs <= m_skipBeforeMs && ptsMs < m_skipBeforeMs)
        return; // before a seek's target
    noteEnd(ptsMs + lengthMs);
    {
        std::lock_guard lock(m_owner.m_mutex);
        // A frame more than 60 ms behind the clock is counted and dropped before any conversion.
        // With the clock at 5000, a frame at 4930 goes. Frames straddling a seek target are
        // exempt.
        if (ptsMs + kLateMs < m_owner.m_clockMs.load() && ptsMs >= m_skipBeforeMs) {
            ++m_owner.m_stats.framesDecoded;
            ++m_owner.m_stats.framesDropped;
            return;
        }
    }

    VideoFrame out;
    out.ptsMs = std::max(ptsMs, m_skipBeforeMs);
    // The box is read for each picture, so setVideoBox takes effect on the next one.
    fitInto(frame->width, frame->height, frame->sample_aspect_ratio, m_owner.m_boxWidth.load(),
            m_owner.m_boxHeight.load(), &out.width, &out.height);
    if (!convert(frame, &out))
        return;

    std::lock_guard lock(m_owner.m_mutex);
    if (m_owner.m_seekMs.load() >= 0)
        return; // decoded before a jump the player asked for
    ++m_owner.m_stats.framesDecoded;
    m_owner.m_video.push_back(std::move(out));
}

// A picture at least twice the box's height is read every other row: the resize then has half
// the rows to filter, which a preview cannot tell apart (an interlaced picture shows one field).
// Resizing in YUV first and turning only the resized picture into RGB saves another pass over
// the big picture.
bool PlaybackDecoder::Worker::convert(const AVFrame *frame, VideoFrame *out)
{
    const std::uint8_t *const *planes = frame->data;
    const int *strides = frame->linesize;
    auto format = static_cast<AVPixelFormat>(frame->format);
    // Resizing happens only when the size changes; a picture already at the box size goes straight
    // to RGB.
    if (out->width != frame->width || out->height != frame->height) {
        AVFrame *resized = m_resized.get();
        // The intermediate frame is kept and reallocated only when the box size changes.
        if (!resized || resized->width != out->width || resized->height != out->height) {
            m_resized.reset(av_frame_alloc());
            resized = m_resized.get();
            if (!resized)
                return false;
            resized->width = out->width;
            resized->height = out->height;
            resized->format = AV_PIX_FMT_YUV420P;
            if (av_frame_get_buffer(resized, 0) < 0) {
                m_resized.reset();
                return false;
            }
        }
        // Example: a 1080-row picture into a 360-row box gives step 2. Strides are doubled and 540
        // rows are fed, skipping every other row.
        const int step = frame->height >= 2 * out->height ? 2 : 1;
        int sourceStrides[AV_NUM_DATA_POINTERS];
        for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
            sourceStrides[i] = frame->linesize[i] * step;
        const int sourceHeight = frame->height / step;
        // sws_getCachedContext reuses the context while its settings stay the same; release and
        // reset hand it back and forth without a double free.
        m_resize.reset(sws_getCachedContext(m_resize.release(), frame->width, sourceHeight, format,
                                            out->width, out->height, AV_PIX_FMT_YUV420P, SWS_AREA,
                                            nullptr, nullptr, nullptr));
        if (!m_resize)
            return false;
        sws_scale(m_resize.get(), frame->data, sourceStrides, 0, sourceHeight, resized->data,
                  resized->linesize);
        planes = resized->data;
        strides = resized->linesize;
        format = AV_PIX_FMT_YUV420P;
    }
    // Both sizes are equal here, so point sampling only changes the pixel format.
    m_toRgb.reset(sws_getCachedContext(m_toRgb.release(), out->width, out->height, format,
                                       out->width, out->height, AV_PIX_FMT_RGB32, SWS_POINT,
                                       nullptr, nullptr, nullptr));
    if (!m_toRgb)
        return false;
    // Rows are padded to 64 bytes: width 100 needs 400 bytes, padded to 448.
    out->bytesPerLine = FFALIGN(out->width * 4, 64);
    // The buffer comes from the shared pool and goes back to it when a picture is dropped.
    out->pixels = m_owner.m_pool->take(static_cast<std::size_t>(out->bytesPerLine) * out->height);
    std::uint8_t *rgb[4] = {out->pixels.data(), nullptr, nullptr, nullptr};
    int rgbStrides[4] = {out->bytesPerLine, 0, 0, 0};
    sws_scale(m_toRgb.get(), planes, strides, 0, out->height, rgb, rgbStrides);
    return true;
}

void PlaybackDecoder::Worker::takeAudio(AVFrame *frame)
{
    const int rate = m_owner.m_format.audioRate;
    const int channels = m_owner.m_format.audioChannels;
    // A frame without a time continues from where the last one ended.
    std::int64_t ptsMs = m_nextAudioMs;
    if (frame->pts != AV_NOPTS_VALUE)
        ptsMs = toMs(frame->pts, m_audioTimeBase);

    // An upper bound that also counts samples the resampler still holds.
    const int room = swr_get_out_samples(m_swr.get(), frame->nb_samples);
    if (room <= 0)
        return;
    AudioChunk chunk;
    // Two bytes per sample and channel, interleaved.
    chunk.bytes.resize(static_cast<std::size_t>(room) * channels * 2);
    std::uint8_t *out = chunk.bytes.data();
    const int samples =
        swr_convert(m_swr.get(), &out, room,
                    const_cast<const std::uint8_t **>(frame->extended_data), frame->nb_samples);
    if (samples <= 0)
        return;
    chunk.bytes.resize(static_cast<std::size_t>(samples) * channels * 2);
    // Integer ms: 1024 samples at 48000 Hz give 21.
    const std::int64_t lengthMs = std::int64_t{samples} * 1000 / rate;
    m_nextAudioMs = ptsMs + lengthMs;
    if (ptsMs + lengthMs <= m_skipBeforeMs)
        return;
    if (ptsMs < m_skipBeforeMs) { // cut the part before a seek's target
        // Whole sample frames are cut. Example: pts 9990, target 10000, 48000 Hz stereo gives 480
        // samples, so the offset is 1920 bytes.
        const std::size_t cut =
            static_cast<std::size_t>((m_skipBeforeMs - ptsMs) * rate / 1000) * channels * 2;
        chunk.offset = std::min(cut, chunk.bytes.size());
        ptsMs = m_skipBeforeMs;
    }
    chunk.ptsMs = ptsMs;
    noteEnd(m_nextAudioMs);
    std::lock_guard lock(m_owner.m_mutex);
    if (m_owner.m_seekMs.load() >= 0)
        return;
    // m_audioBytes counts only bytes not yet read, so the cut part is left out.
    m_owner.m_audioBytes += chunk.bytes.size() - chunk.offset;
    m_owner.m_audio.push_back(std::move(chunk));
}

void PlaybackDecoder::Worker::decodePacket(AVCodecContext *ctx, const AVPacket *packet)
{
    // A failed send of a real packet skips that packet. When draining (nullptr), the remaining
    // frames are still received.
    if (avcodec_send_packet(ctx, packet) < 0 && packet)
        return; // a damaged packet: skip it and go on
    // Receives every frame the packet yields, stopping early on cancel; the shared frame is
    // unreferenced after each.
    while (!m_owner.m_cancel.load() && avcodec_receive_frame(ctx, m_frame.get()) >= 0) {
        if (ctx == m_videoCtx.get())
            takeVideo(m_frame.get());
        else
            takeAudio(m_frame.get());
        av_frame_unref(m_frame.get());
    }
}

// A script plays through its own source; a jump runs it again from the start and skips to
// the position.
bool PlaybackDecoder::Worker::openScript()
{
    m_script = std::make_unique<ScriptSource>();
    try {
        // m_scriptCancel is the token stop cancels, so a slow script open can be cut short.
        m_script->open(m_path, m_owner.m_scriptCancel);
    } catch (const EngineFailure &f) {
        fail("The script cannot be played: " + f.message);
        return false;
    }
    const ScriptFacts &facts = m_script->facts();
    m_videoTimeBase = facts.videoTimeBase;
    m_audioTimeBase = facts.audioTimeBase;
    m_scriptRate = facts.frameRate;
    if (facts.hasAudio) {
        {
            std::lock_guard lock(m_owner.m_mutex);
            PlaybackFormat &format = m_owner.m_format;
            if (format.audioRate <= 0)
                format.audioRate = std::max(facts.sampleRate, 8000);
            if (format.audioChannels <= 0)
                format.audioChannels = std::clamp(facts.channels, 1, 8);
        }
        AVChannelLayout out{}, in{};
        av_channel_layout_default(&out, m_owner.m_format.audioChannels);
        // The script's input layout is taken as the default one for its channel count.
        av_channel_layout_default(&in, facts.channels);
        SwrContext *swr = nullptr;
        if (swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, m_owner.m_format.audioRate, &in,
                                AVSampleFormat(facts.sampleFormat), facts.sampleRate, 0,
                                nullptr) >= 0 &&
            swr_init(swr) >= 0)
            m_swr.reset(swr);
        else
            swr_free(&swr);
        av_channel_layout_uninit(&out);
        av_channel_layout_uninit(&in);
    }
    {
        std::lock_guard lock(m_owner.m_mutex);
        m_owner.m_facts.hasVideo = facts.hasVideo;
        m_owner.m_facts.hasAudio = facts.hasAudio && m_swr;
        m_owner.m_facts.durationMs = std::int64_t(facts.durationSeconds * 1000);
    }
    m_owner.m_status.store(Status::Ready);
    return true;
}

bool PlaybackDecoder::Worker::scriptRestsLocked() const
{
    const std::int64_t audioMs = m_owner.queuedAudioMsLocked();
    const std::size_t pictures = m_owner.m_video.size();
    // Pictures are also capped at four times the wanted count, because a script hands out frames
    // in its own order and pictures can pile up while sound is still wanted.
    if (m_scriptEnded || audioMs >= kAudioMsMost || pictures >= 4 * kVideoFramesWanted)
        return true;
    const bool videoWanted = m_script->facts().hasVideo && pictures < kVideoFramesWanted;
    const bool audioWanted = m_swr && audioMs < kAudioMsWanted;
    return !videoWanted && !audioWanted;
}

void PlaybackDecoder::Worker::runScript()
{
    while (!m_owner.m_cancel.load()) {
        // The exchange takes a pending seek and clears it, so each jump is done once.
        const std::int64_t seekMs = m_owner.m_seekMs.exchange(-1);
        try {
            if (seekMs >= 0) {
                // The script runs again from the start to the position; frames before it are
                // dropped through m_skipBeforeMs.
                m_script->restart(double(seekMs) / 1000.0);
                if (m_swr)
                    swr_init(m_swr.get());
                m_scriptEnded = false;
                m_skipBeforeMs = seekMs;
                m_nextAudioMs = seekMs;
                std::lock_guard lock(m_owner.m_mutex);
                m_owner.clearQueues();
                m_owner.m_inputEnded = false;
                m_owner.m_endMs.store(seekMs);
            }
            {
                std::unique_lock lock(m_owner.m_mutex);
                if (scriptRestsLocked()) {
                    // The end is published only while resting, once everything is handed out.
                    m_owner.m_inputEnded = m_scriptEnded;
                    // Wakes on cancel, on a seek, or once a queue has room again.
                    m_owner.m_wake.wait(lock, [this] {
                        return m_owner.m_cancel.load() || m_owner.m_seekMs.load() >= 0 ||
                               !scriptRestsLocked();
                    });
                    continue;
                }
            }
            // One frame per pass, so seeks and cancel are checked between frames.
            const ScriptSource::Frame kind = m_script->next(m_frame.get());
            if (kind == ScriptSource::Frame::None)
                m_scriptEnded = true;
            else if (kind == ScriptSource::Frame::Video)
                takeVideo(m_frame.get());
            else if (m_swr)
                takeAudio(m_frame.get());
            av_frame_unref(m_frame.get());
        } catch (const EngineFailure &f) {
            // A failure after stop asked to cancel is not reported as an error.
            if (!m_owner.m_cancel.load())
                fail("The script cannot be played: " + f.message);
            return;
        }
    }
}

void PlaybackDecoder::Worker::run()
{
    if (!open())
        return;
    if (m_script) {
        runScript();
        return;
    }
    // One packet is reused for every read.
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    while (!m_owner.m_cancel.load()) {
        // A pending seek is applied before the next step is chosen.
        const std::int64_t seekMs = m_owner.m_seekMs.exchange(-1);
        if (seekMs >= 0)
            applySeek(seekMs);
        Step step;
        {
            std::unique_lock lock(m_owner.m_mutex);
            step = nextStepLocked();
            if (step == Step::Rest) {
                // The end counts only once the file is read through, the backlog is decoded and
                // the video decoder drained (or there is none).
                m_owner.m_inputEnded =
                    m_inputDone && m_backlog.empty() && (m_videoFlushed || !m_videoCtx);
                // The predicate runs under the lock. The player's take and read calls, seek and
                // stop notify m_wake, which brings the worker back.
                m_owner.m_wake.wait(lock, [this] {
                    return m_owner.m_cancel.load() || m_owner.m_seekMs.load() >= 0 ||
                           nextStepLocked() != Step::Rest;
                });
                continue;
            }
        }
        switch (step) {
        case Step::DecodeBacklog: {
            // The backlog packet is decoded outside the lock, so the player is not held up
            // meanwhile.
            std::unique_ptr<AVPacket, PacketFreer> next = std::move(m_backlog.front());
            m_backlog.pop_front();
            m_backlogBytes -= static_cast<std::size_t>(next->size);
            decodePacket(m_videoCtx.get(), next.get());
            break;
        }
        case Step::FlushVideo:
            // Marked before the call, so the end is sent once.
            m_videoFlushed = true;
            decodePacket(m_videoCtx.get(), nullptr);
            break;
        case Step::ReadInput:
            readPacket(packet.get());
            break;
        case Step::Rest:
            break;
        }
    }
}

PixelBuffer PixelBufferPool::take(std::size_t bytes)
{
    PixelBuffer buffer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            // The most recently returned buffer is reused first.
            buffer = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    buffer.resize(bytes); // no reallocation when it had room
    return buffer;
}

void PixelBufferPool::give(PixelBuffer &&buffer)
{
    // An empty buffer is not worth keeping.
    if (buffer.capacity() == 0)
        return;
    std::lock_guard lock(m_mutex);
    // At most four are kept; a surplus buffer is freed as it goes out of scope.
    if (m_free.size() < kPooledBuffersMost)
        m_free.push_back(std::move(buffer));
}

PlaybackDecoder::PlaybackDecoder() = default;

PlaybackDecoder::~PlaybackDecoder() { stop(); }

int PlaybackDecoder::liveThreads() { return g_liveThreads.load(); }

void PlaybackDecoder::start(const std::string &path, const PlaybackFormat &format)
{
    // Any running worker is stopped first, so one decoder runs one thread.
    stop();
    m_format = format;
    // Rates below 8000 are raised and more than 8 channels lowered; zero or negative values stay
    // and are filled from the file on open.
    if (format.audioRate > 0)
        m_format.audioRate = std::max(format.audioRate, 8000);
    if (format.audioChannels > 0)
        m_format.audioChannels = std::min(format.audioChannels, 8);
    m_boxWidth.store(format.boxWidth);
    m_boxHeight.store(format.boxHeight);
    m_cancel.store(false);
    // The script token is reset before the new thread can use it.
    m_scriptCancel.reset();
    m_seekMs.store(-1);
    m_clockMs.store(0);
    m_endMs.store(0);
    {
        std::lock_guard lock(m_mutex);
        clearQueues();
        m_inputEnded = false;
        m_facts = {};
        m_stats = {};
        m_error.clear();
    }
    m_status.store(Status::Opening);
    g_liveThreads.fetch_add(1);
    // The path is captured by copy. The Worker lives in an inner scope, so its FFmpeg state is
    // freed before the count drops.
    m_thread = std::thread([this, path] {
        {
            Worker worker(*this, path);
            worker.run();
        }
        g_liveThreads.fetch_sub(1);
    });
}

void PlaybackDecoder::stop()
{
    if (!m_thread.joinable())
        return;
    // Cancel flag and script token are set before waking the worker. Notifying under the lock
    // means a worker between its predicate check and its wait cannot miss the wake.
    m_cancel.store(true);
    m_scriptCancel.cancel();
    {
        std::lock_guard lock(m_mutex);
        m_wake.notify_all();
    }
    m_thread.join();
    std::lock_guard lock(m_mutex);
    clearQueues();
    // A failure stays visible after stop; any other state turns Idle.
    if (m_status.load() != Status::Failed)
        m_status.store(Status::Idle);
}

void PlaybackDecoder::seek(std::int64_t positionMs)
{
    std::lock_guard lock(m_mutex);
    // Negative positions go to 0. The clock moves with the seek, so the late-frame test uses the
    // new position at once.
    m_seekMs.store(std::max<std::int64_t>(0, positionMs));
    m_clockMs.store(std::max<std::int64_t>(0, positionMs));
    clearQueues(); // nothing from before the jump is taken any more
    m_inputEnded = false;
    m_wake.notify_all();
}

void PlaybackDecoder::setVideoBox(int width, int height)
{
    // Negative sizes become 0, meaning no box: pictures keep their display size.
    m_boxWidth.store(std::max(0, width));
    m_boxHeight.store(std::max(0, height));
}

std::string PlaybackDecoder::errorMessage() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

PlaybackFacts PlaybackDecoder::facts() const
{
    std::lock_guard lock(m_mutex);
    return m_facts;
}

PlaybackFormat PlaybackDecoder::format() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

PlaybackStats PlaybackDecoder::stats() const
{
    std::lock_guard lock(m_mutex);
    return m_stats;
}

void PlaybackDecoder::clearQueues()
{
    m_video.clear();
    m_audio.clear();
    m_audioBytes = 0;
}

std::int64_t PlaybackDecoder::queuedAudioMsLocked() const
{
    if (m_format.audioRate <= 0 || m_format.audioChannels <= 0)
        return 0; // not known before the file is open
    const std::int64_t bytesPerSecond =
        std::int64_t{m_format.audioRate} * m_format.audioChannels * 2;
    // Example: 48000 Hz stereo is 192000 bytes a second, so 96000 queued bytes are 500 ms.
    return static_cast<std::int64_t>(m_audioBytes) * 1000 / bytesPerSecond;
}

std::optional<VideoFrame> PlaybackDecoder::takeVideoFrame(std::int64_t clockMs)
{
    std::lock_guard lock(m_mutex);
    m_clockMs.store(clockMs);
    // Drops each picture whose successor is already due. With 1000, 1040 and 1080 queued and the
    // clock at 1085, the first two go back to the pool and 1080 is returned.
    while (m_video.size() >= 2 && m_video[1].ptsMs <= clockMs) {
        m_pool->give(std::move(m_video.front().pixels));
        m_video.pop_front();
        ++m_stats.framesDropped;
    }
    // The front picture is not due yet, so nothing is shown.
    if (m_video.empty() || m_video.front().ptsMs > clockMs)
        return std::nullopt;
    VideoFrame frame = std::move(m_video.front());
    m_video.pop_front();
    ++m_stats.framesShown;
    // A freed queue slot can let the worker decode again.
    m_wake.notify_all();
    return frame;
}

std::int64_t PlaybackDecoder::nextVideoPtsMs() const
{
    std::lock_guard lock(m_mutex);
    // -1 when no picture is queued.
    return m_video.empty() ? -1 : m_video.front().ptsMs;
}

std::size_t PlaybackDecoder::readAudio(std::uint8_t *data, std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    std::size_t copied = 0;
    while (copied < bytes && !m_audio.empty()) {
        AudioChunk &chunk = m_audio.front();
        // Copies across chunks; a chunk read in part keeps its place through its offset.
        const std::size_t n = std::min(bytes - copied, chunk.bytes.size() - chunk.offset);
        std::memcpy(data + copied, chunk.bytes.data() + chunk.offset, n);
        chunk.offset += n;
        copied += n;
        if (chunk.offset == chunk.bytes.size())
            m_audio.pop_front();
    }
    m_audioBytes -= copied;
    if (copied > 0)
        m_wake.notify_all();
    return copied;
}

void PlaybackDecoder::discardAudioUntil(std::int64_t clockMs)
{
    std::lock_guard lock(m_mutex);
    const std::size_t frameBytes = static_cast<std::size_t>(m_format.audioChannels) * 2;
    bool dropped = false;
    while (!m_audio.empty()) {
        AudioChunk &chunk = m_audio.front();
        if (chunk.ptsMs >= clockMs)
            break;
        // Sound before the clock is skipped in whole sample frames. Example: a chunk at 1000 with
        // the clock at 1010, at 48000 Hz stereo, skips 1920 bytes.
        const std::size_t due =
            static_cast<std::size_t>((clockMs - chunk.ptsMs) * m_format.audioRate / 1000) *
            frameBytes;
        const std::size_t n = std::min(due, chunk.bytes.size() - chunk.offset);
        chunk.offset += n;
        // The chunk's time moves to the clock, so a partly skipped chunk keeps an accurate start.
        chunk.ptsMs = clockMs;
        m_audioBytes -= n;
        dropped = dropped || n > 0;
        // Stops at the first chunk with bytes left; later chunks start later still.
        if (chunk.offset < chunk.bytes.size())
            break;
        m_audio.pop_front();
    }
    if (dropped)
        m_wake.notify_all();
}

bool PlaybackDecoder::inputEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_inputEnded;
}

bool PlaybackDecoder::endReached() const
{
    std::lock_guard lock(m_mutex);
    // Unlike inputEnded, also waits until the player has taken everything queued.
    return m_inputEnded && m_video.empty() && m_audio.empty();
}

} // namespace qm::engine

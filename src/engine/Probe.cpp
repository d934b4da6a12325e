/*
 * Fills a MediaInfo for a source path without decoding any frames. It first checks the file on
 * disk and rejects a missing path, a folder or an empty file. Script paths go to ScriptSource; any
 * other file is opened with FFmpeg, its stream info is read, and readStreamFacts copies the
 * container's facts and those of the best video and audio streams. For containers that allow time
 * stamp discontinuities, the duration is replaced by continuousDuration's result when that is
 * positive. The caller's CancelToken is polled through FFmpeg's interrupt callback and checked
 * again before success is returned.
 */
#include "engine/EngineCodes.h"
#include "engine/EngineFailure.h"
#include "engine/EngineLog.h"
#include "engine/MediaInfo.h"
#include "engine/ScriptSource.h"
#include "engine/SourcePath.h"
#include "engine/TimelineMender.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>

#include <sys/stat.h>

namespace qm::engine {

namespace {

// Joins summary and details with CRLF only when the caller asked for a message; the code returned
// is always CodeSourceOpen.
int fail(std::string *error, const std::string &summary, const std::string &details)
{
    if (error)
        *error = summary + "\r\n" + details;
    return CodeSourceOpen;
}

// A script's facts come from its configured graph: nothing is decoded.
int probeScript(const std::string &path, MediaInfo &info, std::string *error)
{
    // A local token that nothing here cancels, because opening a script takes no caller token.
    CancelToken never;
    ScriptSource script;
    try {
        script.open(path, never);
    } catch (const EngineFailure &f) {
        if (error)
            *error = f.message;
        return f.code;
    }
    const ScriptFacts &f = script.facts();
    info.formatName = "avs";
    info.durationSeconds = f.durationSeconds;
    info.hasVideo = f.hasVideo;
    info.videoCodec = "rawvideo";
    info.videoCodecLong = "script";
    info.width = f.width;
    info.height = f.height;
    info.fpsNum = f.frameRate.num;
    info.fpsDen = f.frameRate.den;
    info.hasAudio = f.hasAudio;
    if (f.hasAudio) {
        info.audioCodec = "pcm_f32le";
        info.audioCodecLong = "script";
        info.sampleRate = f.sampleRate;
        info.channels = f.channels;
    }
    return 0;
}

// FFmpeg calls this during blocking reads; returning 1 aborts the read, and a null token never
// interrupts.
int probeInterrupted(void *opaque)
{
    const auto *cancel = static_cast<const CancelToken *>(opaque);
    return cancel && cancel->isCancelled() ? 1 : 0;
}

} // namespace

void readStreamFacts(AVFormatContext *fmt, MediaInfo &info)
{
    info.formatName = fmt->iformat ? fmt->iformat->name : "";
    // The container duration is in AV_TIME_BASE units (microseconds), so 90,000,000 gives 90
    // seconds.
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        info.durationSeconds = double(fmt->duration) / AV_TIME_BASE;
    info.bitRate = fmt->bit_rate;
    const int v = bestVideoStream(fmt);
    const int a = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (v >= 0) {
        const AVStream *s = fmt->streams[v];
        const AVCodecParameters *p = s->codecpar;
        info.hasVideo = true;
        info.videoCodec = avcodec_get_name(p->codec_id);
        if (const AVCodecDescriptor *d = avcodec_descriptor_get(p->codec_id))
            info.videoCodecLong = d->long_name ? d->long_name : "";
        info.width = p->width;
        info.height = p->height;
        // Prefers the average frame rate and falls back to r_frame_rate; a rate with a zero part
        // leaves fps unset.
        AVRational r = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate
                                                                              : s->r_frame_rate;
        if (r.num > 0 && r.den > 0) {
            info.fpsNum = r.num;
            info.fpsDen = r.den;
        }
        info.videoBitRate = p->bit_rate;
        // A stream's own duration counts only when the container gave none: 900,000 ticks at
        // 1/90000 gives 10 seconds.
        if (info.durationSeconds <= 0 && s->duration != AV_NOPTS_VALUE && s->duration > 0)
            info.durationSeconds = s->duration * av_q2d(s->time_base);
    }
    if (a >= 0) {
        const AVStream *s = fmt->streams[a];
        const AVCodecParameters *p = s->codecpar;
        info.hasAudio = true;
        info.audioCodec = avcodec_get_name(p->codec_id);
        if (const AVCodecDescriptor *d = avcodec_descriptor_get(p->codec_id))
            info.audioCodecLong = d->long_name ? d->long_name : "";
        info.sampleRate = p->sample_rate;
        info.channels = p->ch_layout.nb_channels;
        info.audioBitRate = p->bit_rate;
        if (info.audioBitRate <= 0) {
            // Uncompressed audio: rate follows from the sample format.
            const int bits = av_get_bits_per_sample(p->codec_id);
            if (bits > 0)
                info.audioBitRate = (long long)bits * p->sample_rate * info.channels;
        }
        if (info.durationSeconds <= 0 && s->duration != AV_NOPTS_VALUE && s->duration > 0)
            info.durationSeconds = s->duration * av_q2d(s->time_base);
    }
    // Many containers give only the total rate: the video has what the audio leaves.
    if (info.hasVideo && info.videoBitRate <= 0 && info.bitRate > 0)
        info.videoBitRate = std::max(0LL, info.bitRate - std::max(0LL, info.audioBitRate));
}

int probeMedia(const std::string &path, MediaInfo &info, std::string *error,
               const CancelToken *cancel)
{
    installLogHook();
    // Resetting first means every early return leaves default facts behind.
    info = MediaInfo{};
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return fail(error, "The source file cannot be found.", "File: " + path);
    if (S_ISDIR(st.st_mode))
        return fail(error, "The source is a folder, not a media file.", "File: " + path);
    if (st.st_size == 0)
        return fail(error, "The source file is empty.", "File: " + path);
    if (isScriptPath(path))
        return probeScript(path, info, error);

    AVFormatContext *fmt = avformat_alloc_context();
    if (!fmt)
        return fail(error, "The source file cannot be opened.", "Out of memory. File: " + path);
    // The const_cast is needed only because the callback takes void*; probeInterrupted only reads
    // the token.
    fmt->interrupt_callback = {probeInterrupted, const_cast<CancelToken *>(cancel)};
    takeLoggedErrors();
    // When avformat_open_input fails, it frees the context itself, so the two failure returns
    // below do not close it.
    int rc = avformat_open_input(&fmt, ffmpegUrl(path).c_str(), nullptr, nullptr);
    // Cancellation is checked before the generic error, so a stopped read is reported as stopped
    // rather than as unreadable.
    if (rc < 0 && cancel && cancel->isCancelled())
        return fail(error, "Reading the source was stopped.", "File: " + path);
    if (rc < 0)
        return fail(error, "The source file cannot be opened.",
                    ffmpegError(rc) + ". File: " + path);
    rc = avformat_find_stream_info(fmt, nullptr);
    if (rc < 0) {
        avformat_close_input(&fmt);
        return fail(error, "The source file cannot be read.", ffmpegError(rc) + ". File: " + path);
    }

    readStreamFacts(fmt, info);
    // Files joined byte by byte start their time stamps again in every piece: the duration
    // FFmpeg estimates from the first and last time stamps is then the last piece's or wild.
    if (allowsDiscontinuities(fmt)) {
        const double joined = continuousDuration(path, cancel);
        if (joined > 0)
            info.durationSeconds = joined;
    }
    // Cancellation can arrive during continuousDuration, so the facts gathered so far are thrown
    // away.
    if (cancel && cancel->isCancelled()) {
        avformat_close_input(&fmt);
        info = MediaInfo{};
        return fail(error, "Reading the source was stopped.", "File: " + path);
    }
    avformat_close_input(&fmt);
    takeLoggedErrors();

    // A file that opens but has neither stream is still reported as a failure.
    if (!info.hasVideo && !info.hasAudio) {
        info = MediaInfo{};
        return fail(error, "The source file holds no audio or video.", "File: " + path);
    }
    return 0;
}

} // namespace qm::engine

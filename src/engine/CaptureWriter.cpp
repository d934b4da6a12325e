/*
 * Writes an AVI holding MJPEG or MPEG-4 pictures and, optionally, 16-bit PCM sound, through its
 * own AVIO callbacks on a plain file descriptor. open() creates the file and a reserve file of
 * zeros beside it, then sets up the muxer, the encoders and the header. writeVideo and writeAudio
 * encode frames and interleave the packets, and close() drains the encoders, writes the trailer,
 * releases the reserve and syncs. Each of these takes m_mutex, so the capture loop and the sound
 * thread can call them together; failLocked keeps the first error's text. A write that meets a
 * full disk deletes the reserve, retries and sets diskFull.
 */
#include "engine/CaptureWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace qm::engine {

namespace {

// The AVIO buffer size; muxer output reaches writeCallback in chunks of at most this many bytes.
constexpr int kIoBufferBytes = 64 * 1024;
// The qscale range that quality 100 down to quality 1 is mapped onto; a lower qscale gives better
// pictures and larger frames.
constexpr int kBestQscale = 2;
constexpr int kWorstQscale = 31;

std::string errorString(int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    return text;
}

} // namespace

// The file is written through our own I/O callbacks so that a full disk can be met by freeing
// the reserve and retrying, instead of leaving libavformat's context in its error state.
struct CaptureWriter::State {
    int fd = -1;
    std::string reservePath;
    bool reserveHeld = false;
    bool diskFull = false;
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr;
    AVCodecContext *audio = nullptr;
    AVStream *videoStream = nullptr;
    AVStream *audioStream = nullptr;
    AVPacket *packet = nullptr;
    // -1 so that a first picture at tick 0 is accepted.
    int64_t lastVideoPts = -1;
    bool headerWritten = false;

    // Deleting the reserve file gives its space back to the disk; reserveHeld makes a second call
    // do nothing.
    void releaseReserve()
    {
        if (reserveHeld) {
            ::unlink(reservePath.c_str());
            reserveHeld = false;
        }
    }

    // Loops until every byte is written, since write() may take only part of a buffer, and EINTR
    // is retried. The first ENOSPC or EDQUOT while the reserve is held sets diskFull, deletes the
    // reserve and retries the same bytes. Without a reserve it sets diskFull and returns the
    // AVERROR, which AVIO records in pb->error.
    static int writeCallback(void *opaque, uint8_t *buf, int size)
    {
        auto *s = static_cast<State *>(opaque);
        int done = 0;
        while (done < size) {
            const ssize_t n = ::write(s->fd, buf + done, size_t(size - done));
            if (n >= 0) {
                done += int(n);
                continue;
            }
            if (errno == EINTR)
                continue;
            if ((errno == ENOSPC || errno == EDQUOT) && s->reserveHeld) {
                s->diskFull = true;
                s->releaseReserve();
                continue;
            }
            if (errno == ENOSPC || errno == EDQUOT)
                s->diskFull = true;
            return AVERROR(errno);
        }
        return size;
    }

    // AVSEEK_SIZE asks for the file size, found by seeking to the end and returning to the old
    // position. AVSEEK_FORCE is a flag for AVIO alone, so it is masked off before lseek.
    static int64_t seekCallback(void *opaque, int64_t offset, int whence)
    {
        auto *s = static_cast<State *>(opaque);
        if (whence == AVSEEK_SIZE) {
            const off_t here = ::lseek(s->fd, 0, SEEK_CUR);
            const off_t end = ::lseek(s->fd, 0, SEEK_END);
            ::lseek(s->fd, here, SEEK_SET);
            return end;
        }
        const off_t r = ::lseek(s->fd, offset, whence & ~AVSEEK_FORCE);
        return r < 0 ? AVERROR(errno) : r;
    }

    // The AVIO context and its buffer were allocated here, not by avformat_open_output, so they
    // are freed by hand before the format context. pb->buffer is freed rather than the pointer
    // first passed in, since AVIO may have replaced the buffer.
    ~State()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_packet_free(&packet);
        if (format) {
            if (format->pb) {
                av_freep(&format->pb->buffer);
                avio_context_free(&format->pb);
            }
            avformat_free_context(format);
        }
        if (fd >= 0)
            ::close(fd);
        releaseReserve();
    }
};

CaptureWriter::CaptureWriter() = default;
CaptureWriter::~CaptureWriter() = default;

// Keeps only the first error; `err` 0 means `what` is already the whole text. It always returns
// false, so callers can return its result.
bool CaptureWriter::failLocked(const std::string &what, int err)
{
    if (m_error.empty())
        m_error = err ? what + ": " + errorString(err) : what;
    return false;
}

bool CaptureWriter::open(const CaptureSettings &settings, const std::string &path)
{
    std::lock_guard lock(m_mutex);
    // Any earlier state is dropped, so each open starts a new file.
    m_state = std::make_unique<State>();
    State &s = *m_state;

    s.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (s.fd < 0)
        return failLocked("Cannot create the file " + path + ": " + std::strerror(errno), 0);
    // Writes diskReserveBytes of zeros in 64 KiB chunks (1 MiB takes 16 writes). If they do not
    // fit, the capture fails before it starts. If the reserve file cannot be created, the capture
    // goes on without one.
    if (settings.diskReserveBytes > 0) {
        s.reservePath = path + ".reserve";
        const int rfd =
            ::open(s.reservePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (rfd >= 0) {
            std::vector<char> zeros(64 * 1024, 0);
            int64_t left = settings.diskReserveBytes;
            bool ok = true;
            while (left > 0 && ok) {
                const ssize_t n =
                    ::write(rfd, zeros.data(), size_t(std::min<int64_t>(left, 65536)));
                ok = n > 0;
                left -= n > 0 ? n : 0;
            }
            ::close(rfd);
            // Set even when the zeros did not fit, so releaseReserve deletes the partly written
            // file.
            s.reserveHeld = true;
            if (!ok) {
                s.releaseReserve();
                return failLocked("The disk is full: there is no room for the capture file", 0);
            }
        }
    }

    // No file name is given; all output goes through the AVIO context set below.
    if (avformat_alloc_output_context2(&s.format, nullptr, "avi", nullptr) < 0)
        return failLocked("The AVI muxer is missing", 0);
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    // Write flag 1, no read callback; `&s` points into the State that m_state owns, so it stays
    // valid for the callbacks' whole life.
    s.format->pb = avio_alloc_context(buffer, kIoBufferBytes, 1, &s, nullptr, &State::writeCallback,
                                      &State::seekCallback);
    // Marks the output seekable, so the muxer can go back and fill in sizes when it writes the
    // trailer.
    s.format->pb->seekable = AVIO_SEEKABLE_NORMAL;
    s.packet = av_packet_alloc();

    const AVCodecID videoId =
        settings.codec == CaptureCodec::Mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4;
    const AVCodec *videoCodec = avcodec_find_encoder(videoId);
    if (!videoCodec)
        return failLocked("No encoder for the chosen compression", 0);
    s.video = avcodec_alloc_context3(videoCodec);
    s.video->width = settings.width;
    s.video->height = settings.height;
    // One tick per frame, e.g. 1/30 at 30 fps; a rate below 1 is treated as 1.
    s.video->time_base = AVRational{1, std::max(1, settings.framesPerSecond)};
    s.video->framerate = AVRational{std::max(1, settings.framesPerSecond), 1};
    s.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // Full-range YUV for MJPEG; CaptureSession reads this through videoFullRange and scales to
    // full range.
    if (settings.codec == CaptureCodec::Mjpeg)
        s.video->color_range = AVCOL_RANGE_JPEG;
    const int quality = std::clamp(settings.quality, 1, 100);
    // Maps quality onto qscale with integer division: 100 gives 2, 1 gives 31, and 75 gives 2 + 25
    // * 29 / 99 = 9.
    const int qscale = kBestQscale + (100 - quality) * (kWorstQscale - kBestQscale) / 99;
    s.video->flags |= AV_CODEC_FLAG_QSCALE;
    // With AV_CODEC_FLAG_QSCALE the encoder uses this fixed quantizer, in lambda units; writeVideo
    // copies it onto every frame.
    s.video->global_quality = qscale * FF_QP2LAMBDA;
    // A key frame every second of pictures.
    s.video->gop_size = std::max(1, settings.framesPerSecond);
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int err = avcodec_open2(s.video, videoCodec, nullptr);
    if (err < 0)
        return failLocked("The video encoder refused its settings", err);
    s.videoStream = avformat_new_stream(s.format, nullptr);
    avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    s.videoStream->time_base = s.video->time_base;
    s.videoStream->avg_frame_rate = s.video->framerate;

    // 16-bit PCM with a 1/rate time base, so a frame's pts is the count of samples already
    // written.
    if (settings.includeAudio) {
        const AVCodec *audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        s.audio = avcodec_alloc_context3(audioCodec);
        s.audio->sample_rate = settings.audioSampleRate;
        s.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&s.audio->ch_layout, settings.audioChannels);
        s.audio->time_base = AVRational{1, settings.audioSampleRate};
        err = avcodec_open2(s.audio, audioCodec, nullptr);
        if (err < 0)
            return failLocked("The sound encoder refused its settings", err);
        s.audioStream = avformat_new_stream(s.format, nullptr);
        avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
        s.audioStream->time_base = s.audio->time_base;
    }
    // The header goes through writeCallback; headerWritten is what allows the write methods to
    // run.
    err = avformat_write_header(s.format, nullptr);
    if (err < 0)
        return failLocked("Cannot write the AVI header", err);
    s.headerWritten = true;
    return true;
}

int CaptureWriter::videoPixelFormat() const { return m_state ? m_state->video->pix_fmt : -1; }

bool CaptureWriter::videoFullRange() const
{
    return m_state && m_state->video->color_range == AVCOL_RANGE_JPEG;
}

// Takes every packet the encoder has ready; EAGAIN or EOF means it is empty. Timestamps are
// rescaled because writing the header may change the stream's time base. The caller holds m_mutex.
bool CaptureWriter::writePacketsLocked(int streamIndex)
{
    State &s = *m_state;
    AVCodecContext *codec = streamIndex == s.videoStream->index ? s.video : s.audio;
    AVStream *stream = streamIndex == s.videoStream->index ? s.videoStream : s.audioStream;
    for (;;) {
        int err = avcodec_receive_packet(codec, s.packet);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return true;
        if (err < 0)
            return failLocked("Encoding failed", err);
        av_packet_rescale_ts(s.packet, codec->time_base, stream->time_base);
        s.packet->stream_index = streamIndex;
        err = av_interleaved_write_frame(s.format, s.packet);
        if (err < 0)
            return failLocked("Cannot write the capture file", err);
    }
}

bool CaptureWriter::writeVideo(AVFrame *frame, int64_t ms)
{
    std::lock_guard lock(m_mutex);
    if (!m_state || !m_state->headerWritten)
        return false;
    State &s = *m_state;
    // Milliseconds become frame ticks, rounded to the nearest: at 30 fps, 1000 ms is tick 30 and
    // 40 ms is tick 1. A picture whose tick is not past the last one is skipped with success: at 0
    // and 10 ms both map to tick 0, so a device faster than the rate is thinned to it.
    const int64_t pts = av_rescale_q(ms, AVRational{1, 1000}, s.video->time_base);
    if (pts <= s.lastVideoPts)
        return true;
    s.lastVideoPts = pts;
    frame->pts = pts;
    frame->quality = s.video->global_quality;
    // AV_PICTURE_TYPE_NONE leaves the encoder to choose the frame type, key frames at the GOP
    // size.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    const int err = avcodec_send_frame(s.video, frame);
    if (err < 0)
        return failLocked("Encoding failed", err);
    ++m_videoFrames;
    return writePacketsLocked(s.videoStream->index);
}

bool CaptureWriter::writeAudio(const int16_t *samples, int count)
{
    std::lock_guard lock(m_mutex);
    // With no sound stream or no samples nothing is written; the result is true only for an open
    // file.
    if (!m_state || !m_state->audio || count <= 0)
        return m_state && m_state->headerWritten;
    State &s = *m_state;
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = s.audio->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &s.audio->ch_layout);
    frame->nb_samples = count;
    // The pts in samples is the running total, matching the 1/rate time base.
    frame->pts = m_audioSamples;
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    if (ok) {
        // Copies packed samples: count times channels times 2 bytes, e.g. 4096 bytes for 1024
        // stereo samples.
        std::memcpy(frame->data[0], samples,
                    size_t(count) * size_t(s.audio->ch_layout.nb_channels) * sizeof(int16_t));
        const int err = avcodec_send_frame(s.audio, frame);
        ok = err >= 0 ? writePacketsLocked(s.audioStream->index)
                      : failLocked("Encoding the sound failed", err);
        // Counted as soon as the encoder accepts them, even if writing the packets then failed.
        m_audioSamples += count;
    }
    av_frame_free(&frame);
    return ok;
}

bool CaptureWriter::close()
{
    std::lock_guard lock(m_mutex);
    if (!m_state || !m_state->headerWritten)
        return false;
    State &s = *m_state;
    bool ok = true;
    // A null frame drains the encoder; each step runs even after an earlier one failed, and `ok`
    // keeps the overall result.
    avcodec_send_frame(s.video, nullptr);
    ok = writePacketsLocked(s.videoStream->index) && ok;
    if (s.audio) {
        avcodec_send_frame(s.audio, nullptr);
        ok = writePacketsLocked(s.audioStream->index) && ok;
    }
    const int err = av_write_trailer(s.format);
    if (err < 0)
        ok = failLocked("Cannot close the capture file", err);
    avio_flush(s.format->pb);
    if (s.format->pb->error < 0)
        ok = failLocked("Cannot close the capture file", s.format->pb->error);
    // Clearing headerWritten makes later writes fail and a second close return false.
    s.headerWritten = false;
    // The reserve is given back only after the trailer and flush, which are the writes it was kept
    // for.
    s.releaseReserve();
    // EINVAL means the descriptor does not support syncing, and is not counted as a failure.
    if (::fsync(s.fd) != 0 && errno != EINVAL)
        ok = failLocked(std::string("Cannot close the capture file: ") + std::strerror(errno), 0);
    return ok;
}

bool CaptureWriter::diskFull() const { return m_state && m_state->diskFull; }

} // namespace qm::engine

/*
 * Runs one capture from start to end. It opens the camera, or a lavfi graph for the test pattern,
 * and, for a real device that records with sound, a second input for the microphone that a thread
 * of its own reads. The main loop decodes each picture and scales it twice: to BGRA for the
 * preview sink and to the writer's pixel format for the file. Sound becomes interleaved 16-bit
 * samples for CaptureWriter. The loop and the sound thread share the atomics stop, soundEnded,
 * samplesWritten and writeFailed. The file is written to OutputFile's temporary path and committed
 * only after the writer is closed.
 */
#include "engine/CaptureSession.h"

#include "engine/CaptureWriter.h"
#include "engine/EngineFailure.h"
#include "engine/OutputFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::engine {

namespace {

constexpr int kToneHz = 440;
// The wait after a non-blocking read returns EAGAIN before trying again, so a quiet device is
// polled rather than read in a busy loop.
constexpr auto kRetryPause = std::chrono::milliseconds(5);
// A device that gives no picture for this long is taken as gone.
constexpr auto kStallLimit = std::chrono::seconds(10);

// Copies FFmpeg's message for an error code out of a zeroed local buffer, so the text outlives the
// call.
std::string errorString(int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    return text;
}

// libavformat calls this during blocking I/O, with the CancelToken given to Input::open as
// `opaque`; returning 1 makes the pending open or read fail, so a cancel ends a wait on a device.
int interruptCallback(void *opaque)
{
    return static_cast<const CancelToken *>(opaque)->isCancelled() ? 1 : 0;
}

// One opened input with the decoder of its first video and first audio stream.
struct Input {
    // `format` and both codec contexts are owned and freed by the destructor; each index stays -1
    // until a stream of that kind is found.
    AVFormatContext *format = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecContext *video = nullptr;
    AVCodecContext *audio = nullptr;

    Input() = default;
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    // The codec contexts are freed before the format context; these FFmpeg free functions accept
    // null pointers, so an Input whose open() stopped halfway is freed the same way as a complete
    // one.
    ~Input()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    // Empty on success, else the reason.
    std::string open(const char *formatName, const std::string &url, AVDictionary **options,
                     const CancelToken &token)
    {
        // The context is allocated here, not by avformat_open_input, so the flags and interrupt
        // callback are in place before the first read of the device.
        format = avformat_alloc_context();
        // Reads that would wait return EAGAIN instead, so a stop request is seen even when a
        // device stalls.
        format->flags |= AVFMT_FLAG_NONBLOCK;
        // AVIOInterruptCB takes a non-const pointer; interruptCallback only reads the token.
        format->interrupt_callback =
            AVIOInterruptCB{&interruptCallback, const_cast<CancelToken *>(&token)};
        // Null when this FFmpeg build lacks that demuxer; the message names the missing input.
        const AVInputFormat *inputFormat = av_find_input_format(formatName);
        if (!inputFormat)
            return std::string("this build has no ") + formatName + " input";
        // The demuxer takes the options it knows from `options`; the caller frees whatever is
        // left.
        int err = avformat_open_input(&format, url.c_str(), inputFormat, options);
        if (err < 0)
            return errorString(err);
        // Reads ahead so the codec parameters (width, height, sample format) are filled in before
        // the decoders are opened.
        err = avformat_find_stream_info(format, nullptr);
        if (err < 0)
            return errorString(err);
        // Only the first video and the first audio stream get a decoder; every other stream is
        // marked AVDISCARD_ALL so the demuxer drops its packets. A failure returns at once, and
        // the destructor frees whatever was opened so far.
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVCodecParameters *par = format->streams[i]->codecpar;
            AVCodecContext **target = nullptr;
            if (par->codec_type == AVMEDIA_TYPE_VIDEO && videoIndex < 0) {
                videoIndex = int(i);
                target = &video;
            } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && audioIndex < 0) {
                audioIndex = int(i);
                target = &audio;
            } else {
                format->streams[i]->discard = AVDISCARD_ALL;
                continue;
            }
            const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
            if (!decoder)
                return "no decoder for the device's format";
            *target = avcodec_alloc_context3(decoder);
            avcodec_parameters_to_context(*target, par);
            (*target)->pkt_timebase = format->streams[i]->time_base;
            err = avcodec_open2(*target, decoder, nullptr);
            if (err < 0)
                return errorString(err);
        }
        // An empty string means success.
        return {};
    }
};

// Turns decoded sound into interleaved 16-bit samples of the capture's rate and channels.
class SoundConverter {
public:
    // The resampler is built lazily, on the first frame, because the input layout, sample format
    // and rate are only known from a decoded frame; later frames are converted with those same
    // input parameters.
    SoundConverter(int rate, int channels) : m_rate(rate), m_channels(channels) {}
    ~SoundConverter() { swr_free(&m_swr); }

    // Returns a reference to the internal buffer, valid until the next call; `count` receives
    // samples per channel, and stays 0 when the resampler cannot be set up.
    const std::vector<int16_t> &convert(const AVFrame *frame, int *count)
    {
        *count = 0;
        if (!m_swr) {
            AVChannelLayout out;
            av_channel_layout_default(&out, m_channels);
            if (swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_rate,
                                    const_cast<AVChannelLayout *>(&frame->ch_layout),
                                    AVSampleFormat(frame->format), frame->sample_rate, 0,
                                    nullptr) < 0 ||
                swr_init(m_swr) < 0)
                return m_samples;
        }
        // An upper bound on the output for this frame, counting what the resampler still holds;
        // the buffer gets room times channels int16 values, e.g. 941 frames in stereo take 1882.
        const int room = swr_get_out_samples(m_swr, frame->nb_samples);
        m_samples.resize(size_t(std::max(room, 0)) * size_t(m_channels));
        auto *out = reinterpret_cast<uint8_t *>(m_samples.data());
        // Packed S16 output is one plane, so a single output pointer serves every channel; a
        // negative result (an error) becomes a count of 0.
        const int n =
            swr_convert(m_swr, &out, room, const_cast<const uint8_t **>(frame->extended_data),
                        frame->nb_samples);
        *count = std::max(n, 0);
        return m_samples;
    }

private:
    int m_rate;
    int m_channels;
    SwrContext *m_swr = nullptr;
    std::vector<int16_t> m_samples;
};

} // namespace

CaptureSession::CaptureSession(CaptureSettings settings, CaptureFrameSink preview,
                               const CancelToken &token)
    : m_settings(std::move(settings)), m_preview(std::move(preview)), m_token(token)
{}

// Builds the lavfi graph text. For 640x480 at 30 fps, paced and with the clock, the video part is
// "testsrc2=size=640x480:rate=30,drawtext=...,realtime[out0]". A zero width or height falls back
// to 640x480, and testPatternEndsAfterMs 2500 adds ":duration=2.500000" seconds.
std::string CaptureSession::testPatternGraph(const CaptureSettings &s, bool withClock)
{
    const int width = s.width > 0 ? s.width : 640;
    const int height = s.height > 0 ? s.height : 480;
    std::string video = "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) +
                        ":rate=" + std::to_string(std::max(1, s.framesPerSecond));
    if (s.testPatternEndsAfterMs > 0)
        video += ":duration=" + std::to_string(double(s.testPatternEndsAfterMs) / 1000.0);
    // drawtext prints the local time with an escaped colon, at a tenth of the height (48 for 480
    // rows), in the bottom-right corner with an 8-pixel margin.
    if (withClock)
        video += ",drawtext=text='%{localtime\\:%T}':fontsize=" + std::to_string(height / 10) +
                 ":fontcolor=white:box=1:boxcolor=black@0.6:x=w-tw-8:y=h-th-8";
    // `realtime` holds each frame back to the wall clock; without it lavfi yields frames as fast
    // as they are read.
    if (s.paced)
        video += ",realtime";
    std::string graph = video + "[out0]";
    // The tone goes to out1, forced to mono when one channel is asked for and to stereo otherwise.
    if (s.includeAudio) {
        graph += ";sine=frequency=" + std::to_string(kToneHz) +
                 ":sample_rate=" + std::to_string(s.audioSampleRate) +
                 (s.testPatternEndsAfterMs > 0
                      ? ":duration=" + std::to_string(double(s.testPatternEndsAfterMs) / 1000.0)
                      : std::string()) +
                 ",aformat=channel_layouts=" + (s.audioChannels == 1 ? "mono" : "stereo");
        if (s.paced)
            graph += ",arealtime";
        graph += "[out1]";
    }
    return graph;
}

CaptureResult CaptureSession::run()
{
    // Registers the libavdevice inputs once per process; call_once also covers sessions started at
    // the same time.
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });

    CaptureResult result;
    // A local copy, so a width or height taken from the device does not change m_settings.
    CaptureSettings s = m_settings;
    const bool testPattern = s.device.empty();

    auto camera = std::make_unique<Input>();
    std::string failure;
    // The first graph carries the clock; if it cannot be opened (no fonts for drawtext), a fresh
    // Input opens the graph without it, since the failed one may hold a half-opened context.
    if (testPattern) {
        failure = camera->open("lavfi", testPatternGraph(s, true), nullptr, m_token);
        if (!failure.empty()) { // no fonts for the clock: the pattern without it
            camera = std::make_unique<Input>();
            failure = camera->open("lavfi", testPatternGraph(s, false), nullptr, m_token);
        }
    } else {
        // video_size and framerate are passed only when set, so a zero leaves the device's own
        // mode.
        AVDictionary *options = nullptr;
        if (s.width > 0 && s.height > 0)
            av_dict_set(&options, "video_size",
                        (std::to_string(s.width) + "x" + std::to_string(s.height)).c_str(), 0);
        if (s.framesPerSecond > 0)
            av_dict_set(&options, "framerate", std::to_string(s.framesPerSecond).c_str(), 0);
        failure = camera->open(s.deviceFormat.c_str(), s.device, &options, m_token);
        av_dict_free(&options);
    }
    // An input that opens but has no video stream counts as failed.
    if (failure.empty() && !camera->video)
        failure = "it gives no picture";
    if (!failure.empty()) {
        result.outcome = CaptureOutcome::OpenFailed;
        result.message = "Cannot open the device " + (testPattern ? "\"Test pattern\"" : s.device) +
                         ": " + failure;
        return result;
    }
    // A zero size is taken from the decoder here, before CaptureWriter::open and the preview
    // buffer read s.width and s.height.
    if (s.width <= 0 || s.height <= 0) {
        s.width = camera->video->width;
        s.height = camera->video->height;
    }

    Input microphone;
    // A separate microphone input is opened only when recording with sound from a real device; the
    // test pattern carries its own tone in the camera input, and a preview alone opens no sound.
    const bool separateSound = s.includeAudio && !testPattern && !s.outputPath.empty();
    if (separateSound) {
        AVDictionary *options = nullptr;
        av_dict_set(&options, "sample_rate", std::to_string(s.audioSampleRate).c_str(), 0);
        av_dict_set(&options, "channels", std::to_string(s.audioChannels).c_str(), 0);
        // Without PulseAudio in this build, ALSA's default input.
        const char *soundFormat =
            av_find_input_format(s.audioFormat.c_str()) ? s.audioFormat.c_str() : "alsa";
        failure = microphone.open(soundFormat, s.audioInput, &options, m_token);
        av_dict_free(&options);
        if (failure.empty() && !microphone.audio)
            failure = "it gives no sound";
        if (!failure.empty()) {
            result.outcome = CaptureOutcome::OpenFailed;
            result.message = "Cannot open the default sound input: " + failure +
                             ". Untick \"Include Audio\" to capture without sound.";
            return result;
        }
    }

    // The writer writes to OutputFile's temporary path; the destination gets the file only through
    // commit() at the end.
    const bool recording = !s.outputPath.empty();
    OutputFile output;
    CaptureWriter writer;
    if (recording) {
        try {
            output.create(s.outputPath, ExistingDestination::Replace);
        } catch (const EngineFailure &f) {
            result.outcome = CaptureOutcome::OutputFailed;
            result.message = f.message;
            return result;
        }
        // A failed open is reported as DiskFull when the writer saw a full disk (for instance, no
        // room for its reserve), and as OutputFailed otherwise.
        if (!writer.open(s, output.tempPath())) {
            result.outcome =
                writer.diskFull() ? CaptureOutcome::DiskFull : CaptureOutcome::OutputFailed;
            result.message = writer.errorText();
            return result;
        }
    }

    // soundEnded holds the negative error that ended the microphone reads, 0 while they run.
    std::atomic<bool> stop{false};
    std::atomic<int> soundEnded{0};
    // The duration limit in samples per channel, e.g. 10000 ms at 44100 Hz gives 441000; INT64_MAX
    // means no limit.
    const int64_t sampleLimit =
        s.maxDurationMs > 0 ? s.maxDurationMs * s.audioSampleRate / 1000 : INT64_MAX;
    std::atomic<int64_t> samplesWritten{0};
    std::atomic<bool> writeFailed{false};

    // Decodes one packet of sound and writes it, up to the duration limit.
    auto handleSound = [&](AVCodecContext *decoder, AVPacket *packet, AVFrame *frame,
                           SoundConverter &converter) {
        if (avcodec_send_packet(decoder, packet) < 0)
            return;
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            int count = 0;
            const auto &samples = converter.convert(frame, &count);
            const int64_t room = sampleLimit - samplesWritten.load();
            count = int(std::min<int64_t>(count, std::max<int64_t>(room, 0)));
            if (count > 0 && !writer.writeAudio(samples.data(), count))
                writeFailed = true;
            samplesWritten += count;
            av_frame_unref(frame);
        }
    };

    std::thread soundThread;
    if (separateSound) {
        // Reads the microphone until stop or cancel. EAGAIN means nothing is ready yet and is
        // retried after a pause. Any other error is stored in soundEnded and ends the thread, and
        // the main loop then reports it.
        soundThread = std::thread([&] {
            AVPacket *packet = av_packet_alloc();
            AVFrame *frame = av_frame_alloc();
            SoundConverter converter(s.audioSampleRate, s.audioChannels);
            while (!stop && !m_token.isCancelled()) {
                const int err = av_read_frame(microphone.format, packet);
                if (err == AVERROR(EAGAIN)) {
                    std::this_thread::sleep_for(kRetryPause);
                    continue;
                }
                if (err < 0) {
                    soundEnded = err;
                    break;
                }
                // Packets of other streams are dropped unread.
                if (packet->stream_index == microphone.audioIndex)
                    handleSound(microphone.audio, packet, frame, converter);
                av_packet_unref(packet);
            }
            av_frame_free(&frame);
            av_packet_free(&packet);
        });
    }

    // `frame` serves both picture and pattern-sound decoding; it is unreferenced after each use.
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    AVFrame *encoded = av_frame_alloc();
    // The BGRA preview buffer, four bytes a pixel, allocated once at the size resolved above and
    // reused for every picture.
    std::vector<uint8_t> previewPixels(size_t(s.width) * size_t(s.height) * 4);
    SwsContext *toEncoder = nullptr;
    SwsContext *toPreview = nullptr;
    SoundConverter patternSound(s.audioSampleRate, s.audioChannels);
    // The timestamp of the first decoded picture; times are counted from it, so the file starts at
    // 0 ms.
    int64_t firstPts = AV_NOPTS_VALUE;
    // The encoder's input frame is allocated once, in the writer's pixel format and the capture
    // size, and is refilled for every picture.
    if (recording) {
        encoded->format = writer.videoPixelFormat();
        encoded->width = s.width;
        encoded->height = s.height;
        av_frame_get_buffer(encoded, 0);
    }

    auto lastPacket = std::chrono::steady_clock::now();
    while (!stop) {
        int err = av_read_frame(camera->format, packet);
        // EAGAIN is retried until no packet has arrived for kStallLimit; after that it is treated
        // as ETIMEDOUT, so the device counts as gone. Every read that returns anything else
        // restarts the timer.
        if (err == AVERROR(EAGAIN)) {
            if (std::chrono::steady_clock::now() - lastPacket < kStallLimit) {
                std::this_thread::sleep_for(kRetryPause);
                continue;
            }
            err = AVERROR(ETIMEDOUT);
        }
        lastPacket = std::chrono::steady_clock::now();
        if (err < 0) {
            // A read cut short by the interrupt callback after a cancel is not reported; the
            // outcome stays Stopped.
            if (!m_token.isCancelled()) {
                result.outcome = CaptureOutcome::SourceEnded;
                result.message = testPattern
                                     ? "The test pattern ended: the capture stopped."
                                     : "The device " + s.device + " stopped giving pictures (" +
                                           errorString(err) + "): the capture stopped.";
            }
            break;
        }
        // The camera input's own sound (the test pattern's tone) is written only when recording
        // with sound; otherwise its packets are dropped.
        if (packet->stream_index == camera->audioIndex && recording && s.includeAudio) {
            handleSound(camera->audio, packet, frame, patternSound);
        } else if (packet->stream_index == camera->videoIndex &&
                   avcodec_send_packet(camera->video, packet) >= 0) {
            while (!stop && avcodec_receive_frame(camera->video, frame) >= 0) {
                const int64_t pts = frame->best_effort_timestamp;
                if (firstPts == AV_NOPTS_VALUE)
                    firstPts = pts;
                // Milliseconds since the first picture: with a 1/1000000 time base, a difference
                // of 2000000 gives 2000 ms. A picture without a timestamp counts as 0.
                const int64_t ms =
                    pts == AV_NOPTS_VALUE
                        ? 0
                        : av_rescale_q(pts - firstPts,
                                       camera->format->streams[camera->videoIndex]->time_base,
                                       AVRational{1, 1000});
                // Reaching the limit sets `stop`, which also ends the sound thread; the outcome
                // stays Stopped.
                if (s.maxDurationMs > 0 && ms >= s.maxDurationMs) {
                    stop = true;
                    break;
                }
                if (m_preview) {
                    // sws_getCachedContext keeps the context while the source size and format stay
                    // the same and rebuilds it when they change; the output is always s.width by
                    // s.height.
                    toPreview = sws_getCachedContext(toPreview, frame->width, frame->height,
                                                     AVPixelFormat(frame->format), s.width,
                                                     s.height, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                                     nullptr, nullptr, nullptr);
                    uint8_t *dst[4] = {previewPixels.data()};
                    int dstStride[4] = {s.width * 4};
                    if (toPreview) {
                        sws_scale(toPreview, frame->data, frame->linesize, 0, frame->height, dst,
                                  dstStride);
                        // The sink is called synchronously; the pixel pointer is valid only for
                        // the call.
                        m_preview(
                            CaptureFrame{previewPixels.data(), s.width, s.height, s.width * 4});
                    }
                }
                if (recording) {
                    toEncoder = sws_getCachedContext(toEncoder, frame->width, frame->height,
                                                     AVPixelFormat(frame->format), s.width,
                                                     s.height, AVPixelFormat(encoded->format),
                                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
                    // For MJPEG the writer wants full-range YUV, so only the output range flag is
                    // switched to full, keeping the other colour details of the context.
                    if (toEncoder && writer.videoFullRange()) {
                        int *inTable, *outTable, inFull, outFull, brightness, contrast, saturation;
                        sws_getColorspaceDetails(toEncoder, &inTable, &inFull, &outTable, &outFull,
                                                 &brightness, &contrast, &saturation);
                        sws_setColorspaceDetails(toEncoder, inTable, inFull, outTable, 1,
                                                 brightness, contrast, saturation);
                    }
                    // The encoder may still hold a reference to the last picture's buffer; this
                    // gives `encoded` a buffer of its own before it is overwritten.
                    av_frame_make_writable(encoded);
                    if (!toEncoder ||
                        sws_scale(toEncoder, frame->data, frame->linesize, 0, frame->height,
                                  encoded->data, encoded->linesize) <= 0 ||
                        !writer.writeVideo(encoded, ms))
                        writeFailed = true;
                }
                av_frame_unref(frame);
            }
        }
        // After each packet the checks run in this order: sound input ended, disk full, write
        // failed, cancel. A write that fails because the disk is full is therefore reported as
        // DiskFull, not OutputFailed.
        av_packet_unref(packet);
        if (soundEnded && !m_token.isCancelled()) {
            result.outcome = CaptureOutcome::SourceEnded;
            result.message =
                "The sound input stopped (" + errorString(soundEnded) + "): the capture stopped.";
            break;
        }
        if (recording && writer.diskFull()) {
            result.outcome = CaptureOutcome::DiskFull;
            result.message = "The disk is full: the capture stopped and the file holds what fit.";
            break;
        }
        if (writeFailed) {
            result.outcome = CaptureOutcome::OutputFailed;
            result.message = writer.errorText();
            break;
        }
        if (m_token.isCancelled())
            break;
    }
    // `stop` is set before the join so the sound thread leaves its loop. The join must come before
    // writer.close() because that thread writes to the writer and reads shared locals by
    // reference.
    stop = true;
    if (soundThread.joinable())
        soundThread.join();
    sws_freeContext(toEncoder);
    sws_freeContext(toPreview);
    av_frame_free(&encoded);
    av_frame_free(&frame);
    av_packet_free(&packet);

    // A failed close keeps a DiskFull outcome, so the reason given stays the full disk.
    if (recording) {
        const bool closed = writer.close();
        result.videoFrames = writer.videoFrames();
        result.audioSamples = writer.audioSamples();
        if (!closed && result.outcome != CaptureOutcome::DiskFull) {
            result.outcome = CaptureOutcome::OutputFailed;
            result.message = writer.errorText();
        }
        // The file is committed when it closed well, or when at least one picture reached it even
        // though the close failed.
        if (closed || writer.videoFrames() > 0) {
            try {
                output.commit();
            } catch (const EngineFailure &f) {
                result.outcome = CaptureOutcome::OutputFailed;
                result.message = f.message;
            }
        }
    }
    return result;
}

} // namespace qm::engine

/*
 * Turns a parsed script into a stream of decoded frames. Each clip, and an optional WAV, is opened
 * with libavformat and decoded with libavcodec, and its frames are pushed into buffer sources of
 * one libavfilter graph. That graph brings every clip to the first clip's picture and sound, joins
 * the clips with concat, applies the effects, and then dubs or mixes the WAV. Impl::build sets the
 * graph up. Impl::next pulls from the video and audio sinks and returns the earlier frame, calling
 * feed to demux more input whenever a sink reports it needs some. restart rebuilds everything and
 * drops frames that end before a given time.
 */
#include "engine/ScriptSource.h"

#include "engine/EngineCodes.h"
#include "engine/EngineFailure.h"
#include "engine/EngineLog.h"
#include "engine/ScriptGraph.h"
#include "engine/SourcePath.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <cstdio>
#include <vector>

namespace qm::engine {

namespace {

// libavformat polls this during blocking I/O; returning 1 makes the open or read fail, so
// cancelling stops a stalled file. The opaque pointer is the CancelToken installed in openInput.
int interruptCallback(void *opaque)
{
    return static_cast<const CancelToken *>(opaque)->isCancelled() ? 1 : 0;
}

// Filter options take rationals as "num/den", for example {1, 25} becomes "1/25".
std::string ratio(AVRational r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

// Six decimals keep microsecond precision in filter options, for example 2.5 becomes "2.500000".
std::string seconds(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// An unspecified order or a non-positive channel count is described as the default layout for that
// count, with at least one channel, so abuffer and aformat always get a named layout.
std::string layoutName(const AVChannelLayout &layout)
{
    AVChannelLayout def{};
    const AVChannelLayout *use = &layout;
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || layout.nb_channels <= 0) {
        av_channel_layout_default(&def, std::max(1, layout.nb_channels));
        use = &def;
    }
    char buf[128] = {0};
    av_channel_layout_describe(use, buf, sizeof buf);
    av_channel_layout_uninit(&def);
    return buf;
}

// One file the script reads: a clip (picture, and sound when it has some) or the WAV.
struct Input {
    std::string path;
    int line = 0;
    // Owned here and closed in the destructor; avformat_open_input frees it and sets it to null
    // when opening fails, hence the null check there.
    AVFormatContext *fmt = nullptr;
    AVCodecContext *video = nullptr;
    AVCodecContext *audio = nullptr;
    // Stays -1 when no stream of that kind was wanted or found.
    int videoIndex = -1;
    int audioIndex = -1;
    // Buffer sources belong to the graph and are freed with it, not by this struct.
    AVFilterContext *videoSource = nullptr;
    AVFilterContext *audioSource = nullptr;
    // The duration in seconds, or 0 when neither the stream nor the container states one.
    double seconds = 0;
    // Set by readOne once the file is flushed into its sources; feed then skips this input.
    bool ended = false;

    Input() = default;
    // The destructor frees the contexts, so a copy would free them twice.
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    ~Input()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (fmt)
            avformat_close_input(&fmt);
    }
};

[[noreturn]] void failAt(const Input &in, const std::string &what)
{
    throw EngineFailure(CodeSourceOpen, "The script cannot be run.",
                        "Line " + std::to_string(in.line) + ": " + what + ". File: " + in.path);
}

// pkt_timebase lets the decoder interpret packet timestamps in the stream's base, and thread_count
// 0 lets libavcodec pick the thread count. When opening fails, the context is freed before failAt
// throws.
AVCodecContext *openDecoder(Input &in, int index)
{
    const AVStream *st = in.fmt->streams[index];
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        failAt(in, std::string("the codec ") + avcodec_get_name(st->codecpar->codec_id) +
                       " cannot be decoded");
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, st->codecpar);
    ctx->pkt_timebase = st->time_base;
    ctx->thread_count = 0;
    const int rc = avcodec_open2(ctx, codec, nullptr);
    if (rc < 0) {
        avcodec_free_context(&ctx);
        failAt(in, "the codec cannot be decoded: " + ffmpegError(rc));
    }
    return ctx;
}

void openInput(Input &in, bool wantVideo, bool wantAudio, const CancelToken &cancel)
{
    in.fmt = avformat_alloc_context();
    in.fmt->interrupt_callback = {interruptCallback, const_cast<CancelToken *>(&cancel)};
    // The interrupt callback is set before opening, so a cancel also reaches the open and the
    // stream probe.
    int rc = avformat_open_input(&in.fmt, ffmpegUrl(in.path).c_str(), nullptr, nullptr);
    if (rc < 0)
        failAt(in, "the file cannot be opened: " + ffmpegError(rc));
    rc = avformat_find_stream_info(in.fmt, nullptr);
    if (rc < 0)
        failAt(in, "the file cannot be read: " + ffmpegError(rc));
    if (wantVideo) {
        in.videoIndex = bestVideoStream(in.fmt);
        if (in.videoIndex < 0)
            failAt(in, "the clip holds no video");
        in.video = openDecoder(in, in.videoIndex);
    }
    // Sound is optional for a clip, so a clip without it is simply opened without an audio
    // decoder; only the WAV, opened without video, must have sound.
    if (wantAudio) {
        in.audioIndex = av_find_best_stream(in.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (in.audioIndex >= 0)
            in.audio = openDecoder(in, in.audioIndex);
        else if (!wantVideo)
            failAt(in, "the file holds no sound");
    }
    // A stream is kept only when it is the chosen video or audio stream and has an open decoder;
    // all other streams are discarded by the demuxer.
    for (unsigned i = 0; i < in.fmt->nb_streams; ++i)
        if (int(i) != in.videoIndex || !in.video)
            if (int(i) != in.audioIndex || !in.audio)
                in.fmt->streams[i]->discard = AVDISCARD_ALL;
    // Takes the duration from the video stream, or from the audio stream for the WAV, and falls
    // back to the container's, which is in AV_TIME_BASE units. For example, 250 ticks at 1/25
    // gives 10 s.
    const AVStream *main = in.fmt->streams[in.videoIndex >= 0 ? in.videoIndex : in.audioIndex];
    if (main->duration != AV_NOPTS_VALUE && main->duration > 0)
        in.seconds = main->duration * av_q2d(main->time_base);
    else if (in.fmt->duration != AV_NOPTS_VALUE && in.fmt->duration > 0)
        in.seconds = double(in.fmt->duration) / AV_TIME_BASE;
}

} // namespace

// Holds the script, the opened inputs, the graph and the state that next keeps between calls.
struct ScriptSource::Impl {
    ~Impl() { close(); }

    // Frees the graph, which owns every filter context, then the inputs. The sink pointers are
    // cleared because they pointed into that graph.
    void close()
    {
        avfilter_graph_free(&graph);
        videoSink = audioSink = nullptr;
        clips.clear();
        wav.reset();
        av_frame_free(&pendingVideo);
        av_frame_free(&pendingAudio);
        av_frame_free(&decoded);
        av_packet_free(&packet);
    }

    void build();
    AVFilterContext *audioChain(FilterGraphBuilder &b, Input &in, ChainEnd &end);
    Frame next(AVFrame *out);
    bool fill(AVFilterContext *sink, AVFrame *frame, bool &has, bool &eof);
    bool feed();
    void readOne(Input &in);
    void decode(Input &in, AVCodecContext *dec, AVFilterContext *src, const AVPacket *pkt);
    void checkCancel() const
    {
        if (cancel && cancel->isCancelled())
            throw EngineFailure(CodeProcessing, "Aborted.", "The script was stopped.");
    }

    std::string path;
    const CancelToken *cancel = nullptr;
    Script script;
    std::vector<std::unique_ptr<Input>> clips;
    std::unique_ptr<Input> wav;
    AVFilterGraph *graph = nullptr;
    AVFilterContext *videoSink = nullptr;
    AVFilterContext *audioSink = nullptr;
    ScriptFacts facts;
    // The reference sound every clip is brought to.
    int sampleRate = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    std::string layout;
    int channels = 0;

    // A frame already taken from a sink but not yet returned; hasVideo or hasAudio tells whether
    // it holds one.
    AVFrame *pendingVideo = nullptr;
    AVFrame *pendingAudio = nullptr;
    bool hasVideo = false, hasAudio = false, videoEof = false, audioEof = false;
    AVFrame *decoded = nullptr;
    AVPacket *packet = nullptr;
    // In seconds, set by restart; fill drops every frame that ends at or before it.
    double skipBefore = 0;
};

// The abuffer source is described by the decoder's own rate, format and layout. asetpts moves the
// first timestamp to 0, and aresample runs only when the rate differs from the reference, for
// example 48000 against 44100. `end` is left at the last filter, and the source is returned so
// readOne can feed it.
AVFilterContext *ScriptSource::Impl::audioChain(FilterGraphBuilder &b, Input &in, ChainEnd &end)
{
    const AVCodecContext *a = in.audio;
    AVRational tb = in.fmt->streams[in.audioIndex]->time_base;
    AVFilterContext *src = b.add("abuffer",
                                 {{"time_base", ratio(tb)},
                                  {"sample_rate", std::to_string(a->sample_rate)},
                                  {"sample_fmt", av_get_sample_fmt_name(a->sample_fmt)},
                                  {"channel_layout", layoutName(a->ch_layout)}},
                                 in.line);
    end = {src, 0};
    auto then = [&](const char *filter, const FilterGraphBuilder::Options &o) {
        AVFilterContext *ctx = b.add(filter, o, in.line);
        b.link(end.filter, end.pad, ctx, 0, in.line);
        end = {ctx, 0};
    };
    then("asetpts", {{"expr", "PTS-STARTPTS"}});
    if (a->sample_rate != sampleRate)
        then("aresample", {{"sample_rate", std::to_string(sampleRate)}});
    return src;
}

void ScriptSource::Impl::build()
{
    // build runs again on restart, so it first drops the previous graph, inputs and frames and
    // starts from cleared flags.
    close();
    pendingVideo = av_frame_alloc();
    pendingAudio = av_frame_alloc();
    decoded = av_frame_alloc();
    packet = av_packet_alloc();
    hasVideo = hasAudio = videoEof = audioEof = false;
    facts = {};

    // With AudioDub the clips' own sound is replaced, so their audio is never opened.
    const bool dub = script.returns == ScriptReturn::AudioDub;
    for (std::size_t i = 0; i < script.clips.size(); ++i) {
        checkCancel();
        auto in = std::make_unique<Input>();
        in->path = script.clips[i];
        in->line = script.clipLines[i];
        // Dereferences cancel, so open must have stored it before build runs.
        openInput(*in, true, !dub, *cancel);
        clips.push_back(std::move(in));
    }
    // The WAV is read only when the script returns a dub; a plain Video return ignores it.
    if (!script.audioPath.empty() && script.returns != ScriptReturn::Video) {
        wav = std::make_unique<Input>();
        wav->path = script.audioPath;
        wav->line = script.audioLine;
        openInput(*wav, false, true, *cancel);
    }

    // The first clip sets the picture; the first clip with sound sets the sound.
    const Input &first = *clips.front();
    // The script must list at least one clip for front() to be valid.
    const AVStream *firstStream = first.fmt->streams[first.videoIndex];
    const int width = first.video->width, height = first.video->height;
    AVRational sar =
        av_guess_sample_aspect_ratio(first.fmt, const_cast<AVStream *>(firstStream), nullptr);
    if (sar.num <= 0 || sar.den <= 0)
        sar = {1, 1};
    // Falls back to 25/1 when libavformat cannot guess a rate.
    auto rateOf = [](const Input &in) {
        AVRational r = av_guess_frame_rate(in.fmt, in.fmt->streams[in.videoIndex], nullptr);
        return r.num > 0 && r.den > 0 ? r : AVRational{25, 1};
    };
    const AVRational rate = rateOf(first);
    // Prefers the decoder's pixel format and uses the stream parameters when the decoder has none
    // yet.
    auto formatOf = [](const Input &in) {
        return in.video->pix_fmt != AV_PIX_FMT_NONE
                   ? in.video->pix_fmt
                   : AVPixelFormat(in.fmt->streams[in.videoIndex]->codecpar->format);
    };
    const AVPixelFormat pixelFormat = formatOf(first);
    if (pixelFormat == AV_PIX_FMT_NONE || width <= 0 || height <= 0)
        failAt(first, "the clip's picture format is not known");
    // The first clip with sound sets the reference; channels is at least 1.
    bool withAudio = false;
    for (const auto &in : clips) {
        if (in->audio && !withAudio) {
            withAudio = true;
            sampleRate = in->audio->sample_rate;
            sampleFormat = in->audio->sample_fmt;
            layout = layoutName(in->audio->ch_layout);
            channels = std::max(1, in->audio->ch_layout.nb_channels);
        }
    }

    graph = avfilter_graph_alloc();
    if (!graph)
        throw EngineFailure(CodeProcessing, "Out of memory.", "Cannot set the script up.");
    FilterGraphBuilder b(graph);
    double total = 0;
    std::vector<ChainEnd> videoEnds, audioEnds;
    // Each clip gets its own chain that ends at the reference picture. For example, a 1280x720
    // clip at 30/1 after a 1920x1080 first clip at 25/1 passes through setpts, scale to 1920x1080,
    // setsar and fps 25/1. setsar follows every scale, so all segments match at concat.
    for (auto &inPtr : clips) {
        Input &in = *inPtr;
        const AVStream *st = in.fmt->streams[in.videoIndex];
        const AVPixelFormat fmt = formatOf(in);
        if (fmt == AV_PIX_FMT_NONE || in.video->width <= 0)
            failAt(in, "the clip's picture format is not known");
        AVRational clipSar =
            av_guess_sample_aspect_ratio(in.fmt, const_cast<AVStream *>(st), nullptr);
        if (clipSar.num <= 0 || clipSar.den <= 0)
            clipSar = {1, 1};
        const AVRational clipRate = rateOf(in);
        in.videoSource = b.add("buffer",
                               {{"video_size", std::to_string(in.video->width) + "x" +
                                                   std::to_string(in.video->height)},
                                {"pix_fmt", av_get_pix_fmt_name(fmt)},
                                {"time_base", ratio(st->time_base)},
                                {"pixel_aspect", ratio(clipSar)},
                                {"frame_rate", ratio(clipRate)}},
                               in.line);
        ChainEnd v{in.videoSource, 0};
        auto then = [&](const char *filter, const FilterGraphBuilder::Options &o) {
            AVFilterContext *ctx = b.add(filter, o, in.line);
            b.link(v.filter, v.pad, ctx, 0, in.line);
            v = {ctx, 0};
        };
        then("setpts", {{"expr", "PTS-STARTPTS"}});
        if (in.video->width != width || in.video->height != height)
            then("scale", {{"w", std::to_string(width)}, {"h", std::to_string(height)}});
        if (av_cmp_q(clipSar, sar) != 0 || in.video->width != width || in.video->height != height)
            then("setsar", {{"sar", ratio(sar)}});
        if (av_cmp_q(clipRate, rate) != 0)
            then("fps", {{"fps", ratio(rate)}});
        if (fmt != pixelFormat)
            then("format", {{"pix_fmts", av_get_pix_fmt_name(pixelFormat)}});
        videoEnds.push_back(v);

        // Once any clip has sound, every clip needs an audio chain, because concat takes one video
        // and one audio input per segment.
        if (withAudio) {
            ChainEnd a;
            if (in.audio) {
                in.audioSource = audioChain(b, in, a);
            } else {
                // A clip without sound gets silence of its length, so the clips still join.
                a.filter =
                    b.add("anullsrc",
                          {{"sample_rate", std::to_string(sampleRate)}, {"channel_layout", layout}},
                          in.line);
                AVFilterContext *trim =
                    b.add("atrim", {{"duration", seconds(in.seconds)}}, in.line);
                b.link(a.filter, 0, trim, 0, in.line);
                a = {trim, 0};
            }
            // Brings every audio chain to the reference format, rate and layout, which concat
            // requires of all its inputs.
            AVFilterContext *same = b.add("aformat",
                                          {{"sample_fmts", av_get_sample_fmt_name(sampleFormat)},
                                           {"sample_rates", std::to_string(sampleRate)},
                                           {"channel_layouts", layout}},
                                          in.line);
            b.link(a.filter, a.pad, same, 0, in.line);
            audioEnds.push_back({same, 0});
        }
        // The sum of the clip durations becomes shape.seconds, which the effects may change.
        total += in.seconds;
    }

    ChainEnd video = videoEnds.front(), audio = withAudio ? audioEnds.front() : ChainEnd{};
    if (clips.size() > 1) {
        const int line = script.clips.empty() ? 0 : clips.front()->line;
        AVFilterContext *concat = b.add(
            "concat",
            {{"n", std::to_string(clips.size())}, {"v", "1"}, {"a", withAudio ? "1" : "0"}}, line);
        // With sound, the inputs of clip i sit on pads 2i for video and 2i+1 for audio, and
        // concat's outputs are 0 for video and 1 for audio. For three clips, clip 2 uses pads 4
        // and 5.
        const unsigned per = withAudio ? 2 : 1;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            b.link(videoEnds[i].filter, videoEnds[i].pad, concat, unsigned(i) * per, line);
            if (withAudio)
                b.link(audioEnds[i].filter, audioEnds[i].pad, concat, unsigned(i) * per + 1, line);
        }
        video = {concat, 0};
        audio = withAudio ? ChainEnd{concat, 1} : ChainEnd{};
    }

    ClipShape shape;
    shape.width = width;
    shape.height = height;
    shape.pixelFormat = pixelFormat;
    shape.rate = rate;
    shape.seconds = total;
    shape.hasAudio = withAudio;
    shape.sampleRate = sampleRate;
    shape.channels = channels;
    // Effects run in script order; each extends the current video and audio ends and may update
    // shape.
    for (const ScriptEffect &e : script.effects) {
        checkCancel();
        addEffect(b, e, video, audio, shape);
    }

    // With AudioDubEx and clip sound, amix keeps the length of the first input, the clip's sound,
    // and normalize 0 keeps both levels. Otherwise the WAV is padded, then cut to the clip's
    // length: an 8 s WAV under a 10 s result gains 2 s of silence, and a 12 s WAV is cut at 10 s.
    if (wav) {
        ChainEnd w;
        wav->audioSource = audioChain(b, *wav, w);
        const int line = script.returnLine;
        auto then = [&](const char *filter, const FilterGraphBuilder::Options &o) {
            AVFilterContext *ctx = b.add(filter, o, line);
            b.link(w.filter, w.pad, ctx, 0, line);
            w = {ctx, 0};
        };
        if (script.returns == ScriptReturn::AudioDubEx && withAudio) {
            // The sound track joins the clip's own sound, as long as the clip lasts.
            AVFilterContext *mix =
                b.add("amix", {{"inputs", "2"}, {"duration", "first"}, {"normalize", "0"}}, line);
            b.link(audio.filter, audio.pad, mix, 0, line);
            b.link(w.filter, w.pad, mix, 1, line);
            audio = {mix, 0};
        } else {
            // The sound track replaces the clip's sound, cut or padded to the clip's length.
            then("apad", {{"whole_dur", seconds(shape.seconds)}});
            then("atrim", {{"end", seconds(shape.seconds)}});
            audio = w;
        }
        // A dub always yields sound, so an audio sink is added even when no clip had any.
        withAudio = true;
    }

    videoSink = b.add("buffersink", {}, 0);
    b.link(video.filter, video.pad, videoSink, 0, 0);
    if (withAudio) {
        audioSink = b.add("abuffersink", {}, 0);
        b.link(audio.filter, audio.pad, audioSink, 0, 0);
    }
    // Discards what was logged earlier, so the text taken after a failed configuration belongs to
    // it.
    takeLoggedErrors();
    const int rc = avfilter_graph_config(graph, nullptr);
    if (rc < 0) {
        const std::string logged = takeLoggedErrors();
        throw EngineFailure(CodeSourceOpen, "The script cannot be run.",
                            "Its filters cannot be set up: " +
                                (logged.empty() ? ffmpegError(rc) : logged) + ". File: " + path);
    }

    // The sinks fix the result only after configuration. A frame rate the sink cannot state falls
    // back to the first clip's rate, and the duration is shape.seconds after the effects.
    facts.hasVideo = true;
    facts.width = av_buffersink_get_w(videoSink);
    facts.height = av_buffersink_get_h(videoSink);
    facts.sar = av_buffersink_get_sample_aspect_ratio(videoSink);
    if (facts.sar.num <= 0 || facts.sar.den <= 0)
        facts.sar = {1, 1};
    facts.frameRate = av_buffersink_get_frame_rate(videoSink);
    if (facts.frameRate.num <= 0 || facts.frameRate.den <= 0)
        facts.frameRate = rate;
    facts.videoTimeBase = av_buffersink_get_time_base(videoSink);
    facts.pixelFormat = av_buffersink_get_format(videoSink);
    if (audioSink) {
        facts.hasAudio = true;
        facts.sampleRate = av_buffersink_get_sample_rate(audioSink);
        facts.channels = av_buffersink_get_channels(audioSink);
        facts.sampleFormat = av_buffersink_get_format(audioSink);
        facts.audioTimeBase = av_buffersink_get_time_base(audioSink);
    }
    facts.durationSeconds = shape.seconds;
}

// A null packet puts the decoder into draining mode; a rejected real packet is dropped. Each
// received frame is stamped with its best-effort timestamp and pushed into the source. The frame
// is unreferenced so that decoded is empty again for the next receive, also after a failed push.
void ScriptSource::Impl::decode(Input &in, AVCodecContext *dec, AVFilterContext *src,
                                const AVPacket *pkt)
{
    if (avcodec_send_packet(dec, pkt) < 0 && pkt)
        return; // damaged data: skipped
    while (avcodec_receive_frame(dec, decoded) >= 0) {
        decoded->pts = decoded->best_effort_timestamp;
        const int rc = av_buffersrc_add_frame_flags(src, decoded, 0);
        av_frame_unref(decoded);
        if (rc < 0 && rc != AVERROR_EOF)
            failAt(in, "the clip changes its picture or sound part-way (" + ffmpegError(rc) + ")");
    }
}

// A failed read is checked for cancelling first, because the interrupt callback also makes reads
// fail. Otherwise it counts as the end: both decoders are drained, and a null frame ends each
// source, so the graph sees the end of this input.
void ScriptSource::Impl::readOne(Input &in)
{
    const int rc = av_read_frame(in.fmt, packet);
    if (rc < 0) {
        checkCancel();
        // The end, or a file that cannot be read further: what was read is used.
        if (in.video && in.videoSource)
            decode(in, in.video, in.videoSource, nullptr);
        if (in.audio && in.audioSource)
            decode(in, in.audio, in.audioSource, nullptr);
        for (AVFilterContext *src : {in.videoSource, in.audioSource})
            if (src && av_buffersrc_add_frame_flags(src, nullptr, 0) < 0)
                continue; // already ended
        in.ended = true;
        return;
    }
    // Packets of the chosen streams go to their decoder; the packet is unreferenced in every case,
    // so it can be reused.
    if (packet->stream_index == in.videoIndex && in.video && in.videoSource)
        decode(in, in.video, in.videoSource, packet);
    else if (packet->stream_index == in.audioIndex && in.audio && in.audioSource)
        decode(in, in.audio, in.audioSource, packet);
    av_packet_unref(packet);
}

// Reads from the file whose filter source the graph waited on most; without such a sign,
// from the first clip not yet read to its end.
bool ScriptSource::Impl::feed()
{
    // The failed-request count tells how often the graph asked a source for a frame it did not
    // have. The input with the highest count, for example the clip concat is waiting on, is read
    // next. false means every input has ended.
    Input *best = nullptr;
    unsigned most = 0;
    auto consider = [&](Input *in) {
        if (!in || in->ended)
            return;
        for (AVFilterContext *src : {in->videoSource, in->audioSource}) {
            if (!src)
                continue;
            const unsigned n = av_buffersrc_get_nb_failed_requests(src);
            if (n > most) {
                most = n;
                best = in;
            }
        }
    };
    for (auto &in : clips)
        consider(in.get());
    consider(wav.get());
    if (!best) {
        for (auto &in : clips)
            if (!in->ended) {
                best = in.get();
                break;
            }
    }
    if (!best && wav && !wav->ended)
        best = wav.get();
    if (!best)
        return false;
    readOne(*best);
    return true;
}

// Returns false only when the sink needs more input (EAGAIN). Otherwise `has` or `eof` is set, and
// a missing sink counts as ended, so video alone can proceed. Frames ending at or before
// skipBefore are dropped: with skipBefore 5 at 25/1, a frame at 4.96 ends at 5.0 and is dropped,
// while the frame at 5.0 is kept.
bool ScriptSource::Impl::fill(AVFilterContext *sink, AVFrame *frame, bool &has, bool &eof)
{
    while (!has && !eof && sink) {
        const int rc = av_buffersink_get_frame(sink, frame);
        if (rc == AVERROR(EAGAIN))
            return false;
        if (rc == AVERROR_EOF) {
            eof = true;
            break;
        }
        if (rc < 0) {
            const std::string logged = takeLoggedErrors();
            throw EngineFailure(CodeProcessing, "Running the script failed.",
                                (logged.empty() ? ffmpegError(rc) : logged) + ". File: " + path);
        }
        const AVRational tb = av_buffersink_get_time_base(sink);
        const double at = frame->pts == AV_NOPTS_VALUE ? 0 : frame->pts * av_q2d(tb);
        double length = 0;
        if (sink == audioSink && frame->sample_rate > 0)
            length = double(frame->nb_samples) / frame->sample_rate;
        else if (facts.frameRate.num > 0)
            length = av_q2d(av_inv_q(facts.frameRate));
        if (skipBefore > 0 && at + length <= skipBefore) {
            av_frame_unref(frame);
            continue;
        }
        has = true;
    }
    if (!sink)
        eof = true;
    return true;
}

// When both sinks are ready, the earlier pending frame is returned, with video winning ties. For
// example, video at 2.00 s and audio at 1.98 s returns the audio first.
ScriptSource::Frame ScriptSource::Impl::next(AVFrame *out)
{
    for (;;) {
        checkCancel();
        const bool videoReady = fill(videoSink, pendingVideo, hasVideo, videoEof);
        const bool audioReady = fill(audioSink, pendingAudio, hasAudio, audioEof);
        if (videoReady && audioReady) {
            if (!hasVideo && !hasAudio)
                return Frame::None;
            bool takeVideo = hasVideo;
            if (hasVideo && hasAudio) {
                const double v = pendingVideo->pts * av_q2d(facts.videoTimeBase);
                const double a = pendingAudio->pts * av_q2d(facts.audioTimeBase);
                takeVideo = v <= a;
            }
            AVFrame *from = takeVideo ? pendingVideo : pendingAudio;
            av_frame_move_ref(out, from);
            (takeVideo ? hasVideo : hasAudio) = false;
            return takeVideo ? Frame::Video : Frame::Audio;
        }
        // A frame waits while the other stream needs more input; read on.
        if (!feed()) {
            // Nothing left to read and the graph gives no more: end what waits.
            if (!videoReady)
                videoEof = true;
            if (!audioReady)
                audioEof = true;
        }
    }
}

ScriptSource::ScriptSource() : d(std::make_unique<Impl>()) {}
ScriptSource::~ScriptSource() = default;

void ScriptSource::open(const std::string &path, const CancelToken &cancel)
{
    // The log hook is installed before any library call, so errors logged while opening and
    // configuring can be reported.
    installLogHook();
    d->path = path;
    d->cancel = &cancel;
    d->script = readScriptFile(path, &cancel);
    d->skipBefore = 0;
    d->build();
}

const ScriptFacts &ScriptSource::facts() const { return d->facts; }

ScriptSource::Frame ScriptSource::next(AVFrame *frame) { return d->next(frame); }

// Rebuilding reopens every file and reads from the start; a negative time is treated as 0. open
// must have run first, since build uses its path and cancel token.
void ScriptSource::restart(double seconds)
{
    d->build();
    d->skipBefore = std::max(0.0, seconds);
}

} // namespace qm::engine

/*
 * Carries one source stream to the output, either copied packet by packet or decoded, filtered and
 * encoded. openOutput runs first: it chooses copy or encode, adds the output stream and opens the
 * codecs. The filter graph waits for the first decoded frame, because its source arguments come
 * from that frame, and it is rebuilt whenever frames change size or format. Frames travel decode →
 * passDecoded → filterFrame → drainFilters → encode → sink, and the two hand-offs let the filters
 * or the encoder run on other threads. flush drains the decoder, then the filters, then the
 * encoder; close frees everything.
 */
#include "engine/StreamPipeline.h"

#include "engine/EncoderSettings.h"
#include "engine/EngineCodes.h"
#include "engine/EngineLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm::engine {

namespace {

std::string num(double v)
{
    char buf[64];
    // Fixed six decimals, so 12.5 becomes "12.500000" and a filter argument is never written in
    // exponent form.
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// Trim to the range and start the output at 0; left out when there is nothing to cut or shift.
std::vector<std::string> rangeFilters(const char *trim, const char *setpts, double start,
                                      double end, bool hasEnd)
{
    std::vector<std::string> filters;
    // Example: start 10, end 20 gives "trim=start=10.000000:end=20.000000" and
    // "setpts=PTS-10.000000/TB"; start 0 with no end gives no filters at all.
    if (start > 0 || hasEnd)
        filters.push_back(std::string(trim) + "=start=" + num(start) +
                          (hasEnd ? ":end=" + num(end) : ""));
    if (start != 0)
        filters.push_back(std::string(setpts) + "=PTS-" + num(start) + "/TB");
    return filters;
}

std::string joined(const std::vector<std::string> &filters)
{
    std::string out;
    for (const std::string &f : filters)
        out += (out.empty() ? "" : ",") + f;
    return out;
}

std::string details(int rc)
{
    // Prefers the text takeLoggedErrors returns over the bare error-code text. The open calls
    // below call it first and drop the result, so only output from the call being checked is kept.
    std::string logged = takeLoggedErrors();
    return logged.empty() ? ffmpegError(rc) : logged;
}

AVPixelFormat choosePixelFormat(const AVCodec *enc, AVPixelFormat source)
{
    // An encoder that lists no formats takes the source's format, or YUV420P when that is unknown.
    // Otherwise FFmpeg picks the listed format closest to the source, with alpha left out of the
    // weighing.
    if (!enc->pix_fmts)
        return source != AV_PIX_FMT_NONE ? source : AV_PIX_FMT_YUV420P;
    if (source == AV_PIX_FMT_NONE)
        return enc->pix_fmts[0];
    return avcodec_find_best_pix_fmt_of_list(enc->pix_fmts, source, 0, nullptr);
}

AVSampleFormat chooseSampleFormat(const AVCodec *enc, AVSampleFormat source)
{
    if (!enc->sample_fmts)
        return source != AV_SAMPLE_FMT_NONE ? source : AV_SAMPLE_FMT_S16;
    // The list ends at AV_SAMPLE_FMT_NONE; the source format is kept when it is listed, otherwise
    // the encoder's first format is used.
    for (const AVSampleFormat *f = enc->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == source)
            return source;
    }
    return enc->sample_fmts[0];
}

void chooseLayout(const AVCodec *enc, int channels, AVChannelLayout *out)
{
    if (enc->ch_layouts) {
        // The list ends with an entry of zero channels. The first entry with the wanted count
        // wins; with no match, or no list, the default layout for that count is used.
        for (const AVChannelLayout *l = enc->ch_layouts; l->nb_channels; ++l) {
            if (l->nb_channels == channels) {
                av_channel_layout_copy(out, l);
                return;
            }
        }
    }
    av_channel_layout_default(out, channels);
}

std::string layoutText(const AVChannelLayout &layout)
{
    char buf[128] = {0};
    // The filter arguments need a describable layout, so an unspecified order or a count of zero
    // is described as the default for that count (at least 1); two unspecified channels become
    // "stereo".
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || layout.nb_channels <= 0) {
        AVChannelLayout def{};
        av_channel_layout_default(&def, std::max(1, layout.nb_channels));
        av_channel_layout_describe(&def, buf, sizeof buf);
        av_channel_layout_uninit(&def);
    } else {
        av_channel_layout_describe(&layout, buf, sizeof buf);
    }
    return buf;
}

} // namespace

void StreamPipeline::attachInput(AVFormatContext *in, int streamIndex)
{
    m_in = in;
    m_inIndex = streamIndex;
    m_inStream = in->streams[streamIndex];
}

void StreamPipeline::attachFrames(AVRational timeBase, int format)
{
    m_frameInput = true;
    m_inTimeBase = timeBase;
    m_inFormat = format;
}

void StreamPipeline::openOutput(AVFormatContext *out, const TranscodePlan &plan,
                                const PipelineSettings &settings)
{
    // With neither a stream nor frames attached, no output stream is added and active() stays
    // false.
    if (!m_inStream && !m_frameInput)
        return;
    m_settings = settings;
    const bool video = m_type == AVMEDIA_TYPE_VIDEO;
    // Frame input has no packets, so it is always encoded whatever the plan says.
    m_copy = !m_frameInput && (video ? plan.videoCopy : plan.audioCopy);
    AVStream *st = avformat_new_stream(out, nullptr);
    if (!st)
        throw EngineFailure(CodeProcessing, "Out of memory.", "Cannot add an output stream.");
    if (m_copy) {
        avcodec_parameters_copy(st->codecpar, m_inStream->codecpar);
        // The source container's tag is cleared so the output muxer chooses its own for the codec.
        st->codecpar->codec_tag = 0;
        st->time_base = m_inStream->time_base;
        st->sample_aspect_ratio = m_inStream->sample_aspect_ratio;
        st->avg_frame_rate = m_inStream->avg_frame_rate;
        // What the stream carries beside its packets: rotation, HDR mastering and light levels
        // (the colour fields come with the parameters).
        for (int i = 0; i < m_inStream->nb_side_data; ++i) {
            const AVPacketSideData &sd = m_inStream->side_data[i];
            if (uint8_t *data = av_stream_new_side_data(st, sd.type, sd.size))
                std::memcpy(data, sd.data, sd.size);
        }
        // Set before openCopyFilter and tagHevcForApple, which both write into this stream's
        // parameters.
        m_outStream = st;
        openCopyFilter(out);
        tagHevcForApple(out);
        return;
    }

    // Without a decoder, the encoder's format choice falls back to the format given to
    // attachFrames.
    if (!m_frameInput)
        openDecoder(settings);
    if (video)
        openVideoEncoder(plan, settings);
    else
        openAudioEncoder(plan, settings);

    // Copied from the opened encoder, so extradata produced at open (the global header) reaches
    // the stream.
    int rc = avcodec_parameters_from_context(st->codecpar, m_enc);
    if (rc < 0)
        throw EngineFailure(CodeProcessing, "The encoder cannot be set up.", ffmpegError(rc));
    st->time_base = m_enc->time_base;
    if (video) {
        st->sample_aspect_ratio = m_enc->sample_aspect_ratio;
        st->avg_frame_rate = m_enc->framerate;
        // Only a tag of exactly four characters is applied, such as "avc1"; anything else leaves
        // the muxer's choice.
        if (plan.videoTag.size() == 4) {
            const std::string &t = plan.videoTag;
            st->codecpar->codec_tag = MKTAG(t[0], t[1], t[2], t[3]);
        }
    }
    m_outStream = st;
    if (video)
        tagHevcForApple(out);
    // Only the encode path allocates these here; a copy allocates m_packet lazily in copyPacket
    // when a bitstream filter needs it.
    m_frame = av_frame_alloc();
    m_filtered = av_frame_alloc();
    m_packet = av_packet_alloc();
}

void StreamPipeline::openDecoder(const PipelineSettings &settings)
{
    const bool video = m_type == AVMEDIA_TYPE_VIDEO;
    const AVCodec *decoder = avcodec_find_decoder(m_inStream->codecpar->codec_id);
    if (!decoder)
        throw EngineFailure(CodeSourceOpen, "The source's codec cannot be decoded.",
                            std::string(video ? "Video" : "Audio") + " codec " +
                                avcodec_get_name(m_inStream->codecpar->codec_id));
    m_dec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(m_dec, m_inStream->codecpar);
    m_dec->pkt_timebase = m_inStream->time_base;
    // The default of -1 makes the decoder follow `threads`.
    m_dec->thread_count = settings.decodeThreads >= 0 ? settings.decodeThreads : settings.threads;
    if (video)
        m_dec->framerate = av_guess_frame_rate(m_in, m_inStream, nullptr);
    // Clears earlier log output so that a failure's details belong to this open.
    takeLoggedErrors();
    int rc = avcodec_open2(m_dec, decoder, nullptr);
    if (rc < 0)
        throw EngineFailure(CodeSourceOpen, "The source's codec cannot be decoded.",
                            details(rc) + ". Codec " + decoder->name);
}

void StreamPipeline::openCopyFilter(AVFormatContext *out)
{
    // H.264/HEVC from MP4-style files carry length-prefixed units; containers outside the
    // MP4/Matroska/FLV family need start codes.
    const AVCodecParameters *par = m_inStream->codecpar;
    const char *name = nullptr;
    if (par->codec_id == AV_CODEC_ID_H264)
        name = "h264_mp4toannexb";
    else if (par->codec_id == AV_CODEC_ID_HEVC)
        name = "hevc_mp4toannexb";
    const std::string muxer = out->oformat->name;
    // Extradata starting with 1 is the avcC/hvcC configuration record, meaning length-prefixed
    // units; start-code extradata begins with 0.
    const bool lengthPrefixed = par->extradata_size > 0 && par->extradata[0] == 1;
    // No filter for other codecs, for data already in start-code form, or for the containers that
    // keep length prefixes.
    if (!name || !lengthPrefixed || muxer == "mp4" || muxer == "mov" || muxer == "3gp" ||
        muxer == "3g2" || muxer == "flv" || muxer == "matroska")
        return;
    const AVBitStreamFilter *f = av_bsf_get_by_name(name);
    // If the filter is unavailable or fails to set up, packets are copied unfiltered.
    if (!f || av_bsf_alloc(f, &m_bsf) < 0)
        return;
    avcodec_parameters_copy(m_bsf->par_in, par);
    m_bsf->time_base_in = m_inStream->time_base;
    if (av_bsf_init(m_bsf) < 0) {
        av_bsf_free(&m_bsf);
        return;
    }
    // The stream's parameters now follow the filter's output, with the extradata in start-code
    // form.
    avcodec_parameters_copy(m_outStream->codecpar, m_bsf->par_out);
    m_outStream->codecpar->codec_tag = 0;
}

// HEVC in MP4 and MOV as "hvc1" (parameter sets in the header only), the form Apple's players
// take; FFmpeg's own choice, "hev1", they refuse. Only for the length-prefixed form.
void StreamPipeline::tagHevcForApple(AVFormatContext *out)
{
    AVCodecParameters *par = m_outStream->codecpar;
    const std::string muxer = out->oformat->name;
    if (par->codec_id != AV_CODEC_ID_HEVC || (muxer != "mp4" && muxer != "mov"))
        return;
    const bool hvcC = par->extradata_size > 0 && par->extradata[0] == 1;
    // Every encoded HEVC stream is tagged. A copied one is tagged only when its extradata is the
    // hvcC record; otherwise it keeps the muxer's tag.
    if (hvcC || !m_copy)
        par->codec_tag = MKTAG('h', 'v', 'c', '1');
}

void StreamPipeline::copyPacket(AVPacket *pkt, const PacketSink &sink)
{
    if (!m_bsf) {
        // Without a filter, only the time base changes. pos is cleared because byte offsets in the
        // source file mean nothing in the output.
        av_packet_rescale_ts(pkt, m_inStream->time_base, m_outStream->time_base);
        pkt->pos = -1;
        sink(pkt);
        return;
    }
    // A packet the filter refuses is dropped.
    if (av_bsf_send_packet(m_bsf, pkt) < 0)
        return;
    if (!m_packet)
        m_packet = av_packet_alloc();
    // One packet in may yield zero or more packets out, each rescaled from the filter's output
    // time base.
    while (av_bsf_receive_packet(m_bsf, m_packet) >= 0) {
        av_packet_rescale_ts(m_packet, m_bsf->time_base_out, m_outStream->time_base);
        m_packet->pos = -1;
        sink(m_packet);
        av_packet_unref(m_packet);
    }
}

// Opens the encoder with the chosen rates; when it refuses them, once more with its own
// defaults and a warning. A second refusal is a failure.
void StreamPipeline::openEncoder(const AVCodec *enc,
                                 const std::function<void(AVCodecContext *, bool)> &configure,
                                 const char *refused, const std::string &what,
                                 const char *fallbackWarning)
{
    // Each attempt starts from a fresh context. configure receives false on the retry, so the rate
    // settings are left out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_enc = avcodec_alloc_context3(enc);
        configure(m_enc, attempt == 0);
        takeLoggedErrors();
        const int rc = avcodec_open2(m_enc, enc, nullptr);
        if (rc >= 0)
            return;
        const std::string why = details(rc);
        // Freed before a retry or a throw, so m_enc never holds a context that failed to open.
        avcodec_free_context(&m_enc);
        if (attempt == 1)
            throw EngineFailure(CodeEncoderOpen, refused, why + what);
        // The warning is kept only when a retry follows; if the retry also fails, the throw
        // replaces it.
        m_warnings.push_back(std::string(fallbackWarning) + "\r\n" + why + ". Encoder " +
                             enc->name);
    }
}

void StreamPipeline::openVideoEncoder(const TranscodePlan &plan, const PipelineSettings &settings)
{
    const AVCodec *enc = avcodec_find_encoder_by_name(plan.videoEncoder.c_str());
    if (!enc)
        throw EngineFailure(CodeUnsupported, "No encoder for the video codec.", plan.videoEncoder);
    // Uses the decoder's pixel format when there is a decoder, otherwise the format given to
    // attachFrames.
    const AVPixelFormat pix =
        choosePixelFormat(enc, m_dec ? m_dec->pix_fmt : AVPixelFormat(m_inFormat));
    // The picture height can be below the frame height; buildGraph scales to it and pads the rest.
    m_pictureHeight = plan.pictureHeight;

    auto configure = [&](AVCodecContext *c, bool withRates) {
        c->width = plan.frame.width;
        c->height = plan.frame.height;
        c->sample_aspect_ratio = {plan.sarNum, plan.sarDen};
        // The time base is one tick per frame: 30000/1001 fps gives 1001/30000.
        c->time_base = {plan.fpsDen, plan.fpsNum};
        c->framerate = {plan.fpsNum, plan.fpsDen};
        c->pix_fmt = pix;
        c->thread_count = settings.threads;
        // A forced profile also turns B-frames off.
        if (plan.videoProfile >= 0) {
            c->profile = plan.videoProfile;
            c->max_b_frames = 0;
        }
        if (settings.globalHeader)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        applyVideoRateSettings(c, plan, withRates);
    };

    openEncoder(enc, configure, "The video encoder refused the settings.",
                ". Encoder " + plan.videoEncoder + ", " + std::to_string(plan.frame.width) + "x" +
                    std::to_string(plan.frame.height),
                "The video rate settings do not fit the encoder; its defaults are used.");
}

void StreamPipeline::openAudioEncoder(const TranscodePlan &plan, const PipelineSettings &settings)
{
    const AVCodec *enc = avcodec_find_encoder_by_name(plan.audioEncoder.c_str());
    if (!enc)
        throw EngineFailure(CodeUnsupported, "No encoder for the audio codec.", plan.audioEncoder);
    const AVSampleFormat fmt =
        chooseSampleFormat(enc, m_dec ? m_dec->sample_fmt : AVSampleFormat(m_inFormat));
    auto configure = [&](AVCodecContext *c, bool withRates) {
        c->sample_rate = plan.sampleRate;
        chooseLayout(enc, plan.channels, &c->ch_layout);
        c->sample_fmt = fmt;
        // One tick per sample: 48000 Hz gives 1/48000.
        c->time_base = {1, plan.sampleRate};
        c->thread_count = settings.threads;
        // A rate of 0 or less leaves the encoder's default in place, as does the retry.
        if (withRates && plan.audioKbps > 0)
            c->bit_rate = int64_t(plan.audioKbps) * 1000;
        if (plan.audioProfile >= 0)
            c->profile = plan.audioProfile;
        if (settings.globalHeader)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    };
    openEncoder(enc, configure, "The audio encoder refused the settings.",
                ". Encoder " + plan.audioEncoder + ", " + std::to_string(plan.sampleRate) +
                    " Hz, " + std::to_string(plan.channels) + " channels",
                "The audio bit rate does not fit the encoder; its default is used.");
}

bool StreamPipeline::graphMatches(const AVFrame *f) const
{
    if (!m_graph)
        return false;
    // Compares only what the buffer source was built with. Audio layouts are compared by channel
    // count alone, so a relabelled layout with the same count keeps the graph.
    if (m_type == AVMEDIA_TYPE_VIDEO)
        return f->width == m_graphWidth && f->height == m_graphHeight && f->format == m_graphFormat;
    return f->sample_rate == m_graphRate && f->format == m_graphFormat &&
           f->ch_layout.nb_channels == m_graphChannels;
}

void StreamPipeline::buildGraph(const AVFrame *f)
{
    // Freeing the graph frees its filter contexts too, hence the cleared pointers. A rebuilt graph
    // starts without the EOF of the old one.
    avfilter_graph_free(&m_graph);
    m_src = m_sink = nullptr;
    m_filterEof = false;
    m_graph = avfilter_graph_alloc();
    m_graph->nb_threads = m_settings.threads;
    // Frame input has no stream and uses the time base given to attachFrames.
    const AVRational tb = m_inStream ? m_inStream->time_base : m_inTimeBase;
    const double start = m_settings.startSeconds;
    const double end = m_settings.endSeconds;
    // Only +inf means no end trim; any finite end adds one.
    const bool hasEnd = end < std::numeric_limits<double>::infinity();
    std::string srcArgs, chain;
    const bool video = m_type == AVMEDIA_TYPE_VIDEO;
    if (video) {
        AVRational sar = f->sample_aspect_ratio;
        // An unknown aspect ratio counts as square pixels.
        if (sar.num <= 0 || sar.den <= 0)
            sar = {1, 1};
        srcArgs = "video_size=" + std::to_string(f->width) + "x" + std::to_string(f->height) +
                  ":pix_fmt=" + std::to_string(f->format) + ":time_base=" + std::to_string(tb.num) +
                  "/" + std::to_string(tb.den) + ":pixel_aspect=" + std::to_string(sar.num) + "/" +
                  std::to_string(sar.den);
        const int w = m_enc->width, h = m_enc->height;
        std::vector<std::string> filters = rangeFilters("trim", "setpts", start, end, hasEnd);
        // The scale target is the picture height, not the encoder's height.
        if (f->width != w || f->height != m_pictureHeight)
            filters.push_back("scale=" + std::to_string(w) + ":" + std::to_string(m_pictureHeight) +
                              ":flags=bicubic");
        // Pads the picture to the full height with an even top offset: height 720 with picture
        // height 533 gives (720-533)/2 = 93, rounded down to 92.
        if (m_pictureHeight < h)
            filters.push_back("pad=" + std::to_string(w) + ":" + std::to_string(h) +
                              ":0:" + std::to_string((h - m_pictureHeight) / 2 & ~1));
        // A denominator of at least 1 keeps the argument valid when the encoder's aspect ratio is
        // 0/0.
        filters.push_back("setsar=" + std::to_string(m_enc->sample_aspect_ratio.num) + "/" +
                          std::to_string(std::max(1, m_enc->sample_aspect_ratio.den)));
        // Converts to the encoder's constant rate by dropping or repeating frames.
        filters.push_back("fps=fps=" + std::to_string(m_enc->framerate.num) + "/" +
                          std::to_string(m_enc->framerate.den));
        // The format filter goes last, so the encoder gets exactly its pixel format.
        filters.push_back(std::string("format=pix_fmts=") + av_get_pix_fmt_name(m_enc->pix_fmt));
        chain = joined(filters);
        m_graphWidth = f->width;
        m_graphHeight = f->height;
    } else {
        srcArgs = "time_base=" + std::to_string(tb.num) + "/" + std::to_string(tb.den) +
                  ":sample_rate=" + std::to_string(f->sample_rate) +
                  ":sample_fmt=" + av_get_sample_fmt_name(AVSampleFormat(f->format)) +
                  ":channel_layout=" + layoutText(f->ch_layout);
        std::vector<std::string> filters = rangeFilters("atrim", "asetpts", start, end, hasEnd);
        // With continuousAudio, async=1 lets aresample pad with silence or drop samples once
        // timestamps and data differ by more than 0.02 s, and first_pts=0 makes the output start
        // at 0.
        filters.push_back(
            "aresample=" + std::to_string(m_enc->sample_rate) +
            (m_settings.continuousAudio ? ":async=1:min_hard_comp=0.02:first_pts=0" : ""));
        // apad extends the sound with silence to at least the known output length.
        if (m_settings.continuousAudio && m_settings.continuousLength > 0)
            filters.push_back("apad=whole_dur=" + num(m_settings.continuousLength));
        filters.push_back(std::string("aformat=sample_fmts=") +
                          av_get_sample_fmt_name(m_enc->sample_fmt) +
                          ":sample_rates=" + std::to_string(m_enc->sample_rate) +
                          ":channel_layouts=" + layoutText(m_enc->ch_layout));
        chain = joined(filters);
        m_graphRate = f->sample_rate;
        m_graphChannels = f->ch_layout.nb_channels;
    }
    m_graphFormat = f->format;

    const AVFilter *bufferSrc = avfilter_get_by_name(video ? "buffer" : "abuffer");
    const AVFilter *bufferSink = avfilter_get_by_name(video ? "buffersink" : "abuffersink");
    takeLoggedErrors();
    int rc =
        avfilter_graph_create_filter(&m_src, bufferSrc, "in", srcArgs.c_str(), nullptr, m_graph);
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&m_sink, bufferSink, "out", nullptr, nullptr, m_graph);
    // Allocated even when an earlier step failed, so the one free path below covers every case.
    // "in" and "out" name the open ends of the chain: the source's output and the sink's input.
    AVFilterInOut *outputs = avfilter_inout_alloc();
    AVFilterInOut *inputs = avfilter_inout_alloc();
    if (rc >= 0) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_src;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        rc = avfilter_graph_parse_ptr(m_graph, chain.c_str(), &inputs, &outputs, nullptr);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (rc >= 0)
        rc = avfilter_graph_config(m_graph, nullptr);
    if (rc < 0)
        throw EngineFailure(CodeProcessing, "The conversion filters cannot be set up.",
                            details(rc) + ". Filters: " + chain);
    // An encoder that needs fixed-size frames gets exactly frame_size samples per frame from the
    // sink.
    if (!video && m_enc->frame_size > 0 &&
        !(m_enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
        av_buffersink_set_frame_size(m_sink, unsigned(m_enc->frame_size));
}

int StreamPipeline::decode(AVPacket *pkt, const PacketSink &sink, const FrameTime &onFrame)
{
    int errors = 0;
    int rc = avcodec_send_packet(m_dec, pkt);
    // EAGAIN and EOF are not counted as errors; frames already waiting are still received below.
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
        ++errors;
        m_lastDecodeError = details(rc);
    }
    for (;;) {
        rc = avcodec_receive_frame(m_dec, m_frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            break;
        if (rc < 0) {
            ++errors;
            m_lastDecodeError = details(rc);
            break;
        }
        // A damaged frame counts as an error but is still passed on.
        if (m_frame->decode_error_flags || (m_frame->flags & AV_FRAME_FLAG_CORRUPT)) {
            ++errors;
            m_lastDecodeError = "Damaged frame";
        }
        passDecoded(m_frame, sink, onFrame);
    }
    return errors;
}

void StreamPipeline::filterFrame(AVFrame *frame, const PacketSink &sink, const FrameTime &onFrame)
{
    // best_effort_timestamp replaces pts, so a frame without a pts can still get a time.
    frame->pts = frame->best_effort_timestamp;
    // Once the graph has ended (trim end reached), later frames are dropped.
    if (m_filterEof) {
        av_frame_unref(frame);
        return;
    }
    // Tracks the frame length for endFilters: pkt_duration when set, otherwise the gap from the
    // last pts, so pts 3000 after 2000 gives a step of 1000.
    if (m_type == AVMEDIA_TYPE_VIDEO && frame->pts != AV_NOPTS_VALUE) {
        if (frame->pkt_duration > 0)
            m_frameStep = frame->pkt_duration;
        else if (m_lastPts != AV_NOPTS_VALUE && frame->pts > m_lastPts)
            m_frameStep = frame->pts - m_lastPts;
        m_lastPts = frame->pts;
    }
    if (!graphMatches(frame)) {
        // First frame, or the stream changed size or format: rebuild, keeping the output.
        if (m_graph)
            drainFilters(sink, onFrame);
        buildGraph(frame);
    }
    // Flags of 0 let the source take the frame's references; the unref then clears only what is
    // left.
    const int rc = av_buffersrc_add_frame_flags(m_src, frame, 0);
    av_frame_unref(frame);
    // EOF here means the graph has already ended, so the frame is dropped silently.
    if (rc < 0 && rc != AVERROR_EOF)
        throw EngineFailure(CodeProcessing, "Filtering the source failed.", details(rc));
    drainFilters(sink, onFrame);
}

void StreamPipeline::drainFilters(const PacketSink &sink, const FrameTime &onFrame)
{
    if (!m_sink)
        return;
    for (;;) {
        const int rc = av_buffersink_get_frame(m_sink, m_filtered);
        // EAGAIN means the graph needs more input before it can give another frame.
        if (rc == AVERROR(EAGAIN))
            break;
        if (rc == AVERROR_EOF) {
            m_filterEof = true;
            // m_done lets the demux loop stop feeding a stream whose range has ended.
            m_done = true;
            break;
        }
        if (rc < 0)
            throw EngineFailure(CodeProcessing, "Filtering the source failed.", details(rc));
        // The sink's time base can differ from the encoder's (the fps filter sets its own), so pts
        // is rescaled to the encoder's time base before use.
        const AVRational sinkTb = av_buffersink_get_time_base(m_sink);
        if (m_filtered->pts != AV_NOPTS_VALUE)
            m_filtered->pts = av_rescale_q(m_filtered->pts, sinkTb, m_enc->time_base);
        if (m_type == AVMEDIA_TYPE_VIDEO) {
            // Clearing the source picture type leaves frame-type decisions to the encoder.
            m_filtered->pict_type = AV_PICTURE_TYPE_NONE;
            // The MPEG family takes a fixed quantiser from each frame, not from the context.
            if (m_enc->flags & AV_CODEC_FLAG_QSCALE)
                m_filtered->quality = m_enc->global_quality;
        }
        // Reported in seconds: pts 250 in 1/25 gives 10.0.
        if (m_filtered->pts != AV_NOPTS_VALUE)
            onFrame(m_filtered->pts * av_q2d(m_enc->time_base));
        // The hand-off may move the data out; the unref after it clears the frame either way so it
        // can be reused.
        if (m_handoff)
            m_handoff(m_filtered);
        else
            encode(m_filtered, sink);
        av_frame_unref(m_filtered);
        ++m_framesOut;
    }
}

void StreamPipeline::encode(AVFrame *frame, const PacketSink &sink)
{
    const bool video = m_type == AVMEDIA_TYPE_VIDEO;
    int rc = avcodec_send_frame(m_enc, frame);
    // EOF on send means the encoder is already draining, which is not a failure.
    if (rc < 0 && rc != AVERROR_EOF)
        throw EngineFailure(CodeProcessing,
                            video ? "Video encoding failed." : "Audio encoding failed.",
                            details(rc) + ". Encoder " + m_enc->codec->name);
    for (;;) {
        rc = avcodec_receive_packet(m_enc, m_packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            break;
        if (rc < 0)
            throw EngineFailure(CodeProcessing,
                                video ? "Video encoding failed." : "Audio encoding failed.",
                                details(rc) + ". Encoder " + m_enc->codec->name);
        // The output stream's time base can differ from the encoder's, because the muxer may
        // change it when it writes the header.
        av_packet_rescale_ts(m_packet, m_enc->time_base, m_outStream->time_base);
        sink(m_packet);
        av_packet_unref(m_packet);
    }
}

void StreamPipeline::flush(const PacketSink &sink, const FrameTime &onFrame)
{
    // A copied stream has no encoder and nothing to drain.
    if (!m_enc)
        return;
    // With the filters on a thread of their own, m_done is what this thread may read of them.
    const bool filtersEnded = m_decodeHandoff ? m_done.load() : m_filterEof;
    // Once the filters have ended, the decoder's remaining frames would only be dropped, so the
    // decoder drain is skipped.
    if (m_dec && !filtersEnded) {
        // A null packet puts the decoder into draining mode; frames are received until it reports
        // EAGAIN, EOF or an error.
        avcodec_send_packet(m_dec, nullptr);
        for (;;) {
            const int rc = avcodec_receive_frame(m_dec, m_frame);
            if (rc < 0)
                break;
            passDecoded(m_frame, sink, onFrame);
        }
    }
    // With the filters on another thread, nullptr tells that stage to run endFilters there.
    if (m_decodeHandoff)
        m_decodeHandoff(nullptr);
    else
        endFilters(sink, onFrame);
}

void StreamPipeline::passDecoded(AVFrame *frame, const PacketSink &sink, const FrameTime &onFrame)
{
    if (m_decodeHandoff) {
        // The receiver may move the data out; the unref clears what remains so m_frame can be used
        // for the next decode.
        m_decodeHandoff(frame);
        av_frame_unref(frame);
    } else {
        filterFrame(frame, sink, onFrame);
    }
}

void StreamPipeline::endFilters(const PacketSink &sink, const FrameTime &onFrame)
{
    if (m_src && !m_filterEof) {
        // Closing at the last pts plus one step, for example 9000 + 1000 = 10000, gives the last
        // frame its full length in the fps filter. Without a known step, the source gets a plain
        // EOF.
        const int rc = m_lastPts != AV_NOPTS_VALUE && m_frameStep > 0
                           ? av_buffersrc_close(m_src, m_lastPts + m_frameStep, 0)
                           : av_buffersrc_add_frame_flags(m_src, nullptr, 0);
        // If the close fails, the graph counts as ended, though whatever it already holds is still
        // drained.
        if (rc < 0)
            m_filterEof = true;
        drainFilters(sink, onFrame);
    }
    // Whether the filters were drained or not, the encoder is drained, or the encoder stage gets
    // the end call.
    if (m_handoff)
        m_handoff(nullptr);
    else
        encode(nullptr, sink);
}

void StreamPipeline::close()
{
    // Each free call nulls its pointer, so close can run again from the destructor without harm.
    avfilter_graph_free(&m_graph);
    m_src = m_sink = nullptr;
    av_bsf_free(&m_bsf);
    avcodec_free_context(&m_dec);
    avcodec_free_context(&m_enc);
    av_frame_free(&m_frame);
    av_frame_free(&m_filtered);
    av_packet_free(&m_packet);
    // The stream belongs to the output context and is only forgotten here, which makes active()
    // false.
    m_outStream = nullptr;
}

} // namespace qm::engine

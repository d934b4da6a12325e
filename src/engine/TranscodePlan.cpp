/*
 * Builds a TranscodePlan from a Job and the facts about its source. makePlan first looks up the
 * destination container entry, then planVideo and planAudio fill in their halves of the plan in
 * that order. Both read plan.container, so it must be set before either runs. Each planner either
 * leaves its stream out (no such stream, an Empty choice, or a copy the container accepts) or
 * settles the encoder, sizes and rates, pushing a warning for each value it had to change. A
 * failure sets errorCode and error, and makePlan returns at the first one.
 */
#include "engine/TranscodePlan.h"

#include "engine/ContainerRules.h"
#include "engine/EngineCodes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <cmath>

namespace qm::engine {

namespace {

std::string sizeText(FrameSize s)
{
    // Gives width and height as "WxH", for example "640x480", for the size warnings.
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

std::string rateText(int num, int den)
{
    char buf[32];
    // Prints three decimals and then strips trailing zeros and a bare point: 30000/1001 gives
    // "29.970" and then "29.97", 25/1 gives "25", and a zero denominator gives "0".
    std::snprintf(buf, sizeof buf, "%.3f", den ? double(num) / den : 0.0);
    std::string t = buf;
    while (!t.empty() && t.back() == '0')
        t.pop_back();
    if (!t.empty() && t.back() == '.')
        t.pop_back();
    return t;
}

// 1 the container holds the codec, 0 it cannot, -1 FFmpeg cannot tell.
int containerAccepts(std::string_view muxer, AVCodecID id)
{
    // Callers test this in two ways: "!= 0" lets an unknown answer pass as accepted, while "== 0"
    // rejects only a definite no.
    return int(containerHolds(muxer, avcodec_get_name(id)));
}

AVCodecID codecIdByName(const std::string &name)
{
    const AVCodecDescriptor *d = avcodec_descriptor_get_by_name(name.c_str());
    // An unknown codec name gives AV_CODEC_ID_NONE rather than failing here.
    return d ? d->id : AV_CODEC_ID_NONE;
}

bool isMpegVideoFamily(std::string_view enc)
{
    // Used only to limit a frame rate fraction to 65535 when the encoder publishes no list of
    // rates.
    return enc == "mpeg4" || enc == "h263" || enc == "h263p" || enc == "flv" ||
           enc == "msmpeg4v2" || enc == "msmpeg4" || enc == "wmv1" || enc == "wmv2" ||
           enc == "mpeg1video" || enc == "mpeg2video";
}

// The "normal" constant-quality level on x264's scale.
constexpr int kNormalCrf = 23;

bool needsQualityLevel(std::string_view enc)
{
    // These encoders get kNormalCrf at the end of planVideo when no bit rate, quality or crf was
    // chosen.
    return enc == "libx265" || enc == "libvpx-vp9" || enc == "libsvtav1" || enc == "libaom-av1";
}

// Rates near the NTSC ones become the exact fractions.
AVRational rateFromReal(double fps)
{
    static const AVRational ntsc[] = {{24000, 1001}, {30000, 1001}, {60000, 1001}};
    for (AVRational r : ntsc) {
        // A rate within 0.006 of an NTSC rate snaps to it: 29.97 becomes 30000/1001. Any other
        // rate, such as 25.0, goes through av_d2q with numerator and denominator at most 100000.
        if (std::fabs(av_q2d(r) - fps) < 0.006)
            return r;
    }
    return av_d2q(fps, 100000);
}

void planVideo(const Job &job, const SourceFacts &src, TranscodePlan &plan)
{
    // makePlan has checked that the container entry exists before calling this.
    const ContainerEntry &box = *plan.container;
    // Audio-only containers and sources without video leave plan.video false without an error.
    if (box.audioOnly || !src.hasVideo)
        return;
    const VideoCodecEntry *vc = entryAt(videoCodecEntries(), job.videoCodec);
    if (!vc) {
        plan.warnings.push_back("Unknown video codec choice; the format's default is used.\r\n"
                                "Video codec position " +
                                std::to_string(job.videoCodec));
        // An out-of-range choice falls back to the first entry of the list.
        vc = &videoCodecEntries()[0];
    }
    if (vc->choice == StreamChoice::Empty)
        return;
    plan.video = true;
    std::string codecName;
    if (vc->choice == StreamChoice::Copy) {
        // The copy is kept when the container holds the codec or FFmpeg cannot tell. Otherwise a
        // warning is added and control falls to the else branch below, which uses the container's
        // own encoder.
        if (containerAccepts(box.muxer, codecIdByName(src.videoCodec)) != 0) {
            plan.videoCopy = true;
            return;
        }
        plan.warnings.push_back("The source's video codec does not fit the chosen format; it is "
                                "converted instead.\r\n" +
                                src.videoCodec + " cannot be stored in " + std::string(box.muxer) +
                                "; using " + std::string(box.videoEncoder));
    }
    if (vc->choice == StreamChoice::Encode) {
        plan.videoEncoder = videoEncoderFor(vc->encoder);
        codecName = vc->codecName;
        plan.videoTag = vc->tag;
        plan.videoProfile = vc->profile;
        // An empty name from videoEncoderFor means this FFmpeg has no encoder for the entry.
        if (plan.videoEncoder.empty()) {
            plan.errorCode = CodeUnsupported;
            plan.error = "Cannot convert to the chosen format: no encoder for the video codec.\r\n"
                         "This FFmpeg has no encoder for \"" +
                         std::string(vc->text) + "\" (" + codecName + ").";
            return;
        }
        const AVCodec *chosen = avcodec_find_encoder_by_name(plan.videoEncoder.c_str());
        // Only a definite "cannot hold" swaps to the container's codec. The profile is reset to -1
        // because the entry's profile belonged to the codec that was dropped.
        if (containerAccepts(box.muxer, chosen->id) == 0) {
            plan.warnings.push_back(
                "The chosen video codec does not fit the format; the format's own codec is "
                "used.\r\n" +
                std::string(box.muxer) + " cannot hold " + avcodec_get_name(chosen->id) + " (\"" +
                std::string(vc->text) + "\"); using " + std::string(box.videoEncoder));
            plan.videoEncoder = box.videoEncoder;
            codecName = box.videoEncoder;
            plan.videoTag = box.videoTag;
            plan.videoProfile = -1;
        }
    } else {
        plan.videoEncoder = box.videoEncoder;
        codecName = box.videoEncoder;
        plan.videoTag = box.videoTag;
    }
    // Checked again because the container's fallback encoder may also be missing from this build.
    const AVCodec *enc = avcodec_find_encoder_by_name(plan.videoEncoder.c_str());
    if (!enc) {
        plan.errorCode = CodeUnsupported;
        plan.error = "Cannot convert to the chosen format: no encoder for the video codec.\r\n"
                     "This FFmpeg has no encoder for \"" +
                     std::string(vc->text) + "\" (" + codecName + ").";
        return;
    }
    // The codec tag is kept only for AVI output.
    if (box.muxer != "avi")
        plan.videoTag.clear();

    // Frame size.
    const FrameSize source{src.width, src.height};
    const ResolutionEntry *res = entryAt(resolutionEntries(), job.videoResolution);
    FrameSize frame = source;
    int picture = source.height;
    bool squarePixels = false;
    // Explicit width and height win over the resolution entry. Both of these paths mark the pixels
    // square, so the source's pixel aspect is not carried over.
    if (job.videoWidth > 0 && job.videoHeight > 0) {
        frame = {job.videoWidth, job.videoHeight};
        picture = frame.height;
        squarePixels = true;
    } else if (res && res->kind == ResolutionKind::Size) {
        frame = {res->width, res->height};
        picture = res->pictureHeight;
        squarePixels = true;
    }
    // A source with no usable size, and no size chosen, gets 320x240.
    if (frame.width <= 0 || frame.height <= 0) {
        frame = {320, 240};
        picture = 240;
    }
    FrameSize fitted;
    // H.263 allows only a fixed set of sizes, so the nearest one is taken. Other encoders get the
    // size aligned and clamped to their side limits.
    if (plan.videoEncoder == "h263")
        fitted = nearestSize(frame, h263Sizes());
    else
        fitted = alignedSize(frame, sizeAlignment(plan.videoEncoder),
                             maxFrameSide(plan.videoEncoder), minFrameSide(plan.videoEncoder));
    if (!(fitted == frame)) {
        plan.warnings.push_back("Frame size adjusted to one the encoder allows.\r\n" +
                                std::string(plan.videoEncoder) + ": " + sizeText(frame) + " -> " +
                                sizeText(fitted));
        // The picture height follows the change of frame height. For example, picture 432 in a
        // frame 578 high, fitted to 576, gives 432*576/578 = 430, kept even. A picture that filled
        // the frame takes the fitted height.
        picture = picture == frame.height
                      ? fitted.height
                      : std::min(fitted.height, (picture * fitted.height / frame.height) & ~1);
        frame = fitted;
    }
    plan.frame = frame;
    // Kept between 2 and the frame height.
    plan.pictureHeight = std::max(2, std::min(picture, frame.height));

    // Pixel aspect.
    if (!squarePixels && src.sarNum > 0 && src.sarDen > 0) {
        plan.sarNum = src.sarNum;
        plan.sarDen = src.sarDen;
    }
    // The display aspect sets the pixel aspect as num*height : den*width. For example, 16:9 at
    // 720x576 gives 9216/6480, reduced to 64/45.
    if (const AspectEntry *asp = entryAt(aspectEntries(), job.videoAspect); asp && asp->num > 0) {
        av_reduce(&plan.sarNum, &plan.sarDen, int64_t(asp->num) * frame.height,
                  int64_t(asp->den) * frame.width, 1 << 16);
    }

    // Frame rate.
    AVRational fps{src.fpsNum, src.fpsDen};
    // A missing rate, or one above 240 fps, falls back to 25 fps.
    if (fps.num <= 0 || fps.den <= 0 || av_q2d(fps) > 240)
        fps = {25, 1};
    const FpsEntry *fe = entryAt(fpsEntries(), job.videoFps);
    // A typed rate wins over the list entry and is capped at 240.
    if (job.videoFpsX > 0)
        fps = rateFromReal(std::min(job.videoFpsX, 240.0));
    else if (fe && fe->num > 0)
        fps = {fe->num, fe->den};
    AVRational fitRate = fps;
    // MPEG-1 knows only the standard rates (MPEG-2 adds the others through its extension).
    static const AVRational mpeg1Rates[] = {{24000, 1001}, {24, 1}, {25, 1},
                                            {30000, 1001}, {30, 1}, {50, 1},
                                            {60000, 1001}, {60, 1}, {0, 0}};
    // The list must end with {0, 0}, as av_find_nearest_q_idx reads up to that terminator.
    // Encoders without a published list give null here.
    const AVRational *allowedRates =
        plan.videoEncoder == "mpeg1video" ? mpeg1Rates : enc->supported_framerates;
    if (allowedRates) {
        fitRate = allowedRates[av_find_nearest_q_idx(fps, allowedRates)];
    } else if (isMpegVideoFamily(plan.videoEncoder) && fps.num > 65535) {
        av_reduce(&fitRate.num, &fitRate.den, fps.num, fps.den, 65535);
    }
    // Warns only when the rate actually changed.
    if (av_cmp_q(fitRate, fps) != 0) {
        plan.warnings.push_back("Frame rate adjusted to one the encoder allows.\r\n" +
                                std::string(plan.videoEncoder) + ": " + rateText(fps.num, fps.den) +
                                " -> " + rateText(fitRate.num, fitRate.den) + " fps");
    }
    plan.fpsNum = fitRate.num;
    plan.fpsDen = fitRate.den;

    // Rate control.
    // A number written as a setting wins; otherwise the rate entry's own value applies.
    const VideoRateEntry *vr = entryAt(videoRateEntries(), job.videoRate);
    // A positive setting wins, then a positive entry value; -1 means nothing was chosen.
    auto pick = [](int setting, int fromEntry) {
        return setting > 0 ? setting : (fromEntry > 0 ? fromEntry : -1);
    };
    plan.videoKbps = pick(job.videoBitrate, vr ? vr->bitrate : -1);
    // For the "same as source" entry, the source bit rate in b/s is rounded to kb/s: 1234567 gives
    // 1235.
    if (plan.videoKbps <= 0 && vr && vr->kind == VideoRateKind::Same && src.videoBitRate > 0)
        plan.videoKbps = int((src.videoBitRate + 500) / 1000);
    plan.minKbps = pick(job.videoMinRate, vr ? vr->minRate : -1);
    plan.maxKbps = pick(job.videoMaxRate, vr ? vr->maxRate : -1);
    plan.bufferKbit = pick(job.videoBufferSize, vr ? vr->bufferSize : -1);
    // The buffer defaults to the maximum rate, and the average is capped at that maximum.
    if (plan.maxKbps > 0 && plan.bufferKbit <= 0)
        plan.bufferKbit = plan.maxKbps;
    if (plan.maxKbps > 0 && plan.videoKbps > plan.maxKbps)
        plan.videoKbps = plan.maxKbps;
    plan.qMin = pick(job.videoQMin, vr ? vr->qMin : -1);
    plan.qMax = pick(job.videoQMax, vr ? vr->qMax : -1);
    // An inverted quantizer range is put back in order.
    if (plan.qMin > 0 && plan.qMax > 0 && plan.qMax < plan.qMin)
        std::swap(plan.qMin, plan.qMax);
    // With no bit rate, the fixed quality is the lowest quantizer, or -1 when none was given.
    if (plan.videoKbps <= 0)
        plan.quality = plan.qMin > 0 ? plan.qMin : -1;
    if (plan.videoKbps <= 0 && vr && vr->kind == VideoRateKind::ConstantQuality)
        plan.crf = vr->crf;
    // These encoders' own defaults are a tiny bit rate (VP9, libaom) or a level of their own:
    // with no rate chosen they get the "normal" quality level.
    if (plan.videoKbps <= 0 && plan.crf < 0 && plan.quality <= 0 &&
        needsQualityLevel(plan.videoEncoder))
        plan.crf = kNormalCrf;
}

void planAudio(const Job &job, const SourceFacts &src, TranscodePlan &plan)
{
    const ContainerEntry &box = *plan.container;
    // A source without audio leaves plan.audio false.
    if (!src.hasAudio)
        return;
    const AudioCodecEntry *ac = entryAt(audioCodecEntries(), job.audioCodec);
    if (!ac) {
        plan.warnings.push_back("Unknown audio codec choice; the format's default is used.\r\n"
                                "Audio codec position " +
                                std::to_string(job.audioCodec));
        ac = &audioCodecEntries()[0];
    }
    if (ac->choice == StreamChoice::Empty)
        return;
    plan.audio = true;
    if (ac->choice == StreamChoice::Copy) {
        // Same copy rule as for video: an unknown answer keeps the copy.
        if (containerAccepts(box.muxer, codecIdByName(src.audioCodec)) != 0) {
            plan.audioCopy = true;
            return;
        }
        plan.warnings.push_back("The source's audio codec does not fit the chosen format; it is "
                                "converted instead.\r\n" +
                                src.audioCodec + " cannot be stored in " + std::string(box.muxer) +
                                "; using " + std::string(box.audioEncoder));
    }
    // A Copy that did not fit reaches this line too and takes the container's own encoder.
    plan.audioEncoder = ac->choice == StreamChoice::Encode ? ac->encoder : box.audioEncoder;
    const AVCodec *enc = avcodec_find_encoder_by_name(plan.audioEncoder.c_str());
    if (!enc) {
        plan.errorCode = CodeUnsupported;
        plan.error = "Cannot convert to the chosen format: no encoder for the audio codec.\r\n"
                     "This FFmpeg has no encoder for \"" +
                     std::string(ac->text) + "\" (" + plan.audioEncoder + ").";
        return;
    }
    // Only an explicitly chosen codec is swapped for the container's own codec, which is then
    // looked up again.
    if (ac->choice == StreamChoice::Encode && containerAccepts(box.muxer, enc->id) == 0) {
        plan.warnings.push_back(
            "The chosen audio codec does not fit the format; the format's own codec is "
            "used.\r\n" +
            std::string(box.muxer) + " cannot hold " + avcodec_get_name(enc->id) + " (\"" +
            std::string(ac->text) + "\"); using " + std::string(box.audioEncoder));
        plan.audioEncoder = box.audioEncoder;
        enc = avcodec_find_encoder_by_name(plan.audioEncoder.c_str());
        if (!enc) {
            plan.errorCode = CodeUnsupported;
            plan.error = "Cannot convert to the chosen format: no encoder for the audio "
                         "codec.\r\nThis FFmpeg has no encoder for " +
                         plan.audioEncoder + ".";
            return;
        }
    }
    // This also catches the container's own codec being refused, which is reported as an error
    // instead of a warning.
    if (containerAccepts(box.muxer, enc->id) == 0) {
        plan.errorCode = CodeUnsupported;
        plan.error = "Cannot convert to the chosen format: the container cannot hold the audio "
                     "codec.\r\n" +
                     std::string(box.muxer) + " cannot hold " + avcodec_get_name(enc->id) + ".";
        return;
    }

    // Sample rate.
    const int wanted =
        job.audioSample > 0 ? job.audioSample : (src.sampleRate > 0 ? src.sampleRate : 44100);
    std::vector<int> encoderRates;
    if (enc->supported_samplerates) {
        // The encoder's list ends with a 0 entry.
        for (const int *r = enc->supported_samplerates; *r; ++r)
            encoderRates.push_back(*r);
    }
    const std::vector<int> allowed =
        intersectAllowed(encoderRates, containerSampleRates(box.muxer, plan.audioEncoder));
    // The rate comes from nearestValue over the list that intersectAllowed builds from the
    // encoder's and the container's rates.
    plan.sampleRate = nearestValue(wanted, allowed);
    // Opus works at 48 kHz and its relatives only; taking the source's 44.1 kHz there is the
    // codec's nature, not a choice of the user's that was changed.
    const bool quietRate = plan.audioEncoder == "libopus" && job.audioSample <= 0;
    if (plan.sampleRate != wanted && !quietRate) {
        plan.warnings.push_back("Sample rate adjusted to one the encoder allows.\r\n" +
                                plan.audioEncoder + " in " + std::string(box.muxer) + ": " +
                                std::to_string(wanted) + " -> " + std::to_string(plan.sampleRate) +
                                " Hz");
    }

    // Channels.
    int channels = job.audioChannels == 1 ? 1 : job.audioChannels == 2 ? 2 : src.channels;
    if (channels <= 0)
        channels = 2;
    int maxChannels = maxAudioChannels(plan.audioEncoder);
    if (enc->ch_layouts) {
        int most = 0;
        // The encoder's layout list ends with an entry of zero channels. When both limits exist,
        // the smaller one applies.
        for (const AVChannelLayout *l = enc->ch_layouts; l->nb_channels; ++l)
            most = std::max(most, l->nb_channels);
        if (most > 0)
            maxChannels = maxChannels > 0 ? std::min(maxChannels, most) : most;
    }
    // For example, a six-channel source into a two-channel encoder warns "6 -> 2" and keeps two
    // channels.
    if (maxChannels > 0 && channels > maxChannels) {
        plan.warnings.push_back("Channel count adjusted to what the encoder takes.\r\n" +
                                plan.audioEncoder + ": " + std::to_string(channels) + " -> " +
                                std::to_string(maxChannels) + " channels");
        channels = maxChannels;
    }
    plan.channels = channels;

    // Bit rate (uncompressed formats have none to choose).
    const AudioRateEntry *ar = entryAt(audioRateEntries(), job.audioRate);
    const int audioKbps = job.audioBitrate > 0 ? job.audioBitrate : (ar ? ar->bitrate : -1);
    // rfind with position 0 tests for the "pcm_" prefix; PCM and FLAC keep no bit rate.
    if (audioKbps > 0 && plan.audioEncoder.rfind("pcm_", 0) != 0 && plan.audioEncoder != "flac") {
        const std::vector<int> rates = audioBitratesKbps(plan.audioEncoder, plan.sampleRate);
        plan.audioKbps = nearestValue(audioKbps, rates);
        const BitrateRange range = audioBitrateRangeKbps(plan.audioEncoder, plan.channels);
        // The clamp applies only when a maximum is known for this channel count.
        if (range.max > 0)
            plan.audioKbps = std::clamp(plan.audioKbps, range.min, range.max);
        if (plan.audioKbps != audioKbps) {
            plan.warnings.push_back("Audio bit rate adjusted to one the encoder allows.\r\n" +
                                    plan.audioEncoder + ": " + std::to_string(audioKbps) + " -> " +
                                    std::to_string(plan.audioKbps) + " kb/s");
        }
    }
    if (plan.audioEncoder == "aac") {
        // A profile is taken only for the native AAC encoder.
        if (const AudioProfileEntry *p = entryAt(audioProfileEntries(), job.audioProfile))
            plan.audioProfile = p->profile;
    }
}

} // namespace

TranscodePlan makePlan(const Job &job, const SourceFacts &source)
{
    TranscodePlan plan;
    plan.container = entryAt(containerEntries(), job.convertTo);
    // An out-of-range destination is reported as a settings error before any stream is planned.
    if (!plan.container) {
        plan.errorCode = CodeBadSettings;
        plan.error = "Unknown destination format.\r\nDestination format position " +
                     std::to_string(job.convertTo) + " is not in the list.";
        return plan;
    }
    planVideo(job, source, plan);
    if (plan.errorCode)
        return plan;
    planAudio(job, source, plan);
    if (plan.errorCode)
        return plan;
    // Reached when both streams were left out by choice or by the source, which is treated as a
    // settings error.
    if (!plan.video && !plan.audio) {
        plan.errorCode = CodeBadSettings;
        plan.error = "Nothing to convert.\r\nThe chosen settings leave out every stream of the "
                     "source (format " +
                     std::string(plan.container->muxer) + ").";
    }
    return plan;
}

} // namespace qm::engine

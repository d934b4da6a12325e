/*
 * Maps a plan's rate and quality choices onto an unopened encoder context. setSpeed puts fixed
 * speed presets on the four encoders it names. applyVideoRateSettings sets bit rate limits, or
 * otherwise a constant-quality level that throughPoints translates from x264's CRF scale onto each
 * encoder's own scale. Quality entries without a CRF are turned into one by planCrf for x264,
 * x265, VP9 and AV1, while Theora and the remaining encoders read them directly.
 */
#include "engine/EncoderSettings.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <string>

namespace qm::engine {

namespace {

// The level an encoder with no rate gets ("normal").
constexpr int kDefaultCrf = 23;

// A level on another scale through the three points 20, 23 and 28 of x264's scale (the
// "high", "normal" and "small" entries), straight lines between them and beyond.
int throughPoints(int crf, double at20, double at23, double at28, int lowest, int highest)
{
    double v;
    // The slope comes from the 20 and 23 points below 23 and from the 23 and 28 points above.
    // Example for vp9Crf: 20 gives 32 - 3*4/3 = 28, 18 gives 25.33, rounded to 25, and 28 gives
    // 38.
    if (crf <= 23)
        v = at23 + (crf - 23) * (at23 - at20) / 3.0;
    else
        v = at23 + (crf - 23) * (at28 - at23) / 5.0;
    // Rounded, then held to the target scale: theoraQuality(51) computes -4.2, rounds to -4 and
    // clamps to 0.
    return std::clamp(int(std::lround(v)), lowest, highest);
}

// x264's quality level for the plan: the constant-quality entry, or one made from a quantiser
// entry (the old lists' quality entries), or none.
int planCrf(const TranscodePlan &plan)
{
    if (plan.crf >= 0)
        return plan.crf;
    // Quality 2 becomes 19, and 4 becomes 25.
    if (plan.quality > 0)
        return std::clamp(13 + 3 * plan.quality, 0, 51);
    return -1;
}

void setSpeed(AVCodecContext *c, const std::string &enc)
{
    if (enc == "libx265") {
        av_opt_set(c->priv_data, "preset", kX265Preset, 0);
        av_opt_set(c->priv_data, "x265-params", "log-level=error", 0);
    } else if (enc == "libvpx-vp9") {
        av_opt_set(c->priv_data, "deadline", "good", 0);
        av_opt_set_int(c->priv_data, "cpu-used", kVp9CpuUsed, 0);
        av_opt_set_int(c->priv_data, "row-mt", 1, 0);
    } else if (enc == "libsvtav1") {
        av_opt_set_int(c->priv_data, "preset", kSvtAv1Preset, 0);
    } else if (enc == "libaom-av1") {
        av_opt_set_int(c->priv_data, "cpu-used", kAomAv1CpuUsed, 0);
        av_opt_set_int(c->priv_data, "row-mt", 1, 0);
    }
}

} // namespace

int vp9Crf(int x264Crf) { return throughPoints(x264Crf, 28, 32, 38, 0, 63); }
int av1Crf(int x264Crf) { return throughPoints(x264Crf, 30, 35, 43, 1, 63); }
int mpegQscale(int x264Crf) { return throughPoints(x264Crf, 3, 4, 6, 1, 31); }
int theoraQuality(int x264Crf) { return throughPoints(x264Crf, 8, 7, 5, 0, 10); }

void applyVideoRateSettings(AVCodecContext *c, const TranscodePlan &plan, bool withRates)
{
    const std::string enc = c->codec ? c->codec->name : "";
    setSpeed(c, enc);
    const bool x26x = enc == "libx264" || enc == "libx265";
    const bool theora = enc == "libtheora";
    const bool ownScale = x26x || enc == "libvpx-vp9" || enc == "libsvtav1" || enc == "libaom-av1";
    if (withRates) {
        if (plan.videoKbps > 0)
            c->bit_rate = int64_t(plan.videoKbps) * 1000;
        if (plan.maxKbps > 0)
            c->rc_max_rate = int64_t(plan.maxKbps) * 1000;
        if (plan.minKbps > 0)
            c->rc_min_rate = int64_t(plan.minKbps) * 1000;
        if (plan.bufferKbit > 0)
            c->rc_buffer_size = plan.bufferKbit * 1000;
        // qmin and qmax are set only for encoders outside ownScale and Theora, and qmax is kept at
        // least qmin.
        if (!ownScale && !theora) {
            if (plan.qMin > 0)
                c->qmin = plan.qMin;
            if (plan.qMax > 0)
                c->qmax = std::max(plan.qMax, c->qmin);
        }
    }
    // A plan bit rate ends the method here, so it is never combined with a quality level; with
    // withRates false, the code always goes on to constant quality.
    if (withRates && plan.videoKbps > 0)
        return;

    // Constant quality, each encoder on its own scale.
    const int crf = planCrf(plan);
    if (x26x) {
        // x264 and x265 with no CRF keep their own default.
        if (crf >= 0)
            av_opt_set_double(c->priv_data, "crf", crf, 0);
    } else if (enc == "libvpx-vp9") {
        c->bit_rate = 0; // crf alone: constant-quality mode
        av_opt_set_int(c->priv_data, "crf", vp9Crf(crf >= 0 ? crf : kDefaultCrf), 0);
    } else if (enc == "libsvtav1") {
        av_opt_set_int(c->priv_data, "crf", av1Crf(crf >= 0 ? crf : kDefaultCrf), 0);
    } else if (enc == "libaom-av1") {
        c->bit_rate = 0;
        av_opt_set_int(c->priv_data, "crf", av1Crf(crf >= 0 ? crf : kDefaultCrf), 0);
    } else if (theora) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // Uses plan.crf directly, otherwise 11 minus the quantiser entry (default 4): quality 4
        // gives 7, and quality 2 gives 9.
        const int quality = plan.crf >= 0
                                ? theoraQuality(plan.crf)
                                : std::clamp(11 - (plan.quality > 0 ? plan.quality : 4), 0, 10);
        c->global_quality = quality * FF_QP2LAMBDA;
    } else {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // CRF 23 gives quantiser 4; without a CRF, the quality entry or 3 is used, and
        // FF_QP2LAMBDA turns it into lambda units.
        const int q = plan.crf >= 0 ? mpegQscale(plan.crf) : (plan.quality > 0 ? plan.quality : 3);
        c->global_quality = q * FF_QP2LAMBDA;
    }
}

} // namespace qm::engine

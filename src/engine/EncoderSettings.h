#pragma once

// The rate, quality and speed settings of a video encoder, each encoder on its own scale.

#include "engine/TranscodePlan.h"

struct AVCodecContext;

namespace qm::engine {

// Speed settings (the benchmark gives the ffmpeg tool the same ones).
constexpr int kVp9CpuUsed = 4;    // libvpx-vp9, deadline "good", row-mt on
constexpr int kSvtAv1Preset = 8;  // libsvtav1
constexpr int kAomAv1CpuUsed = 6; // libaom-av1, row-mt on
constexpr const char *kX265Preset = "medium";

// The level on an encoder's own quality scale for a level on x264's CRF scale (lower is
// better on every scale but Theora's, where higher is better).
int vp9Crf(int x264Crf);
int av1Crf(int x264Crf); // SVT-AV1 and libaom
int mpegQscale(int x264Crf);
int theoraQuality(int x264Crf);

// Sets the rate control of `c` (an encoder context not yet opened) from the plan: a bit rate
// when the plan has one (`withRates`), otherwise constant quality, plus the encoder's speed
// preset. With `withRates` false the encoder keeps its own rate defaults (a second try after it
// refused the plan's).
void applyVideoRateSettings(AVCodecContext *c, const TranscodePlan &plan, bool withRates);

} // namespace qm::engine

/*
 * Answers, per encoder or container name, which frame sizes, sample rates, bit rates and channel
 * counts are accepted, and moves a wanted value onto that set. nearestSize and nearestValue pick
 * from a list, alignedSize rounds sides, and intersectAllowed merges two lists in which empty
 * means any value. Unmatched names get 0 or an empty list, except in sizeAlignment, which gives 2.
 */
#include "engine/EncoderConstraints.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qm::engine {

const std::vector<FrameSize> &h263Sizes()
{
    static const std::vector<FrameSize> sizes = {
        {128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
    return sizes;
}

FrameSize nearestSize(FrameSize size, const std::vector<FrameSize> &allowed)
{
    // An empty list leaves `size` as it is.
    FrameSize best = size;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const FrameSize &s : allowed) {
        // Sum of the width and height differences; the strict < keeps the earlier entry on a tie.
        // Example: 320x240 against h263Sizes scores 240 for 176x144 and 80 for 352x288, so 352x288
        // wins.
        const long long d = std::llabs(s.width - size.width) + std::llabs(s.height - size.height);
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

FrameSize alignedSize(FrameSize size, int align, int maxSide, int minSide)
{
    if (minSide > 0) {
        size.width = std::max(size.width, minSide);
        size.height = std::max(size.height, minSide);
    }
    auto fit = [&](int v) {
        if (maxSide > 0)
            v = std::min(v, maxSide);
        // Rounds half up to a multiple: 175 with align 2 gives 176. If rounding up passed maxSide,
        // it steps back one multiple: 4095 with align 2 rounds to 4096 and becomes 4094.
        int r = (v + align / 2) / align * align;
        if (maxSide > 0 && r > maxSide)
            r -= align;
        return std::max(align, r);
    };
    return {fit(size.width), fit(size.height)};
}

int sizeAlignment(std::string_view encoder)
{
    if (encoder == "h263p" || encoder == "svq1")
        return 4;
    if (encoder == "snow" || encoder == "libtheora")
        return 2;
    return 2; // 4:2:0 chroma needs even sides
}

int maxFrameSide(std::string_view encoder)
{
    if (encoder == "h263p")
        return 2048;
    if (encoder == "mpeg1video" || encoder == "mpeg2video" || encoder == "svq1")
        return 4095;
    if (encoder == "flv")
        return 65535;
    return 0;
}

int minFrameSide(std::string_view encoder)
{
    // SVT-AV1 refuses pictures smaller than 64 on a side.
    if (encoder == "libsvtav1")
        return 64;
    return 0;
}

int nearestValue(int value, const std::vector<int> &allowed)
{
    if (allowed.empty())
        return value;
    int best = allowed.front();
    for (int a : allowed) {
        const int d = std::abs(a - value), bd = std::abs(best - value);
        // Equal distance prefers the larger value: 104 against {96, 112} gives 112, while 100
        // gives 96.
        if (d < bd || (d == bd && a > best))
            best = a;
    }
    return best;
}

std::vector<int> intersectAllowed(const std::vector<int> &a, const std::vector<int> &b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    std::vector<int> out;
    for (int v : a) {
        if (std::find(b.begin(), b.end(), v) != b.end())
            out.push_back(v);
    }
    // When the lists share nothing, `a` is returned rather than an empty list, which would mean
    // any value.
    return out.empty() ? a : out;
}

std::vector<int> containerSampleRates(std::string_view muxer, std::string_view audioEncoder)
{
    if (muxer == "swf")
        return {11025, 22050, 44100};
    if (muxer == "flv") {
        if (audioEncoder == "libmp3lame")
            return {11025, 22050, 44100, 48000};
        if (audioEncoder == "aac")
            return {};
        return {5512, 11025, 22050, 44100};
    }
    return {};
}

std::vector<int> audioBitratesKbps(std::string_view audioEncoder, int sampleRate)
{
    if (audioEncoder == "mp2") {
        // At 32 kHz and above the higher table applies; below it, the lower one.
        if (sampleRate >= 32000)
            return {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
        return {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    }
    if (audioEncoder == "libmp3lame") {
        if (sampleRate >= 32000)
            return {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
        if (sampleRate >= 16000)
            return {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
        return {8, 16, 24, 32, 40, 48, 56, 64};
    }
    if (audioEncoder == "ac3") {
        return {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                192, 224, 256, 320, 384, 448, 512, 576, 640};
    }
    return {};
}

BitrateRange audioBitrateRangeKbps(std::string_view audioEncoder, int channels)
{
    // libopus: 0.5 kb/s up to 256 kb/s a channel.
    if (audioEncoder == "libopus")
        return {1, 256 * std::max(1, channels)};
    return {};
}

int maxAudioChannels(std::string_view audioEncoder)
{
    if (audioEncoder == "mp2" || audioEncoder == "libmp3lame" || audioEncoder == "wmav1" ||
        audioEncoder == "wmav2")
        return 2;
    if (audioEncoder == "ac3")
        return 6;
    if (audioEncoder == "aac" || audioEncoder == "libvorbis")
        return 8;
    return 0;
}

} // namespace qm::engine

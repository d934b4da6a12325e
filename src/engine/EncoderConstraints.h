#pragma once

#include <string_view>
#include <vector>

namespace qm::engine {

// Limits of encoders and containers that FFmpeg enforces by refusing to start. The engine moves
// a chosen value to the nearest allowed one instead (and reports a warning).

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize &) const = default;
};

// The frame sizes the baseline H.263 encoder accepts (sub-QCIF ... 16CIF).
const std::vector<FrameSize> &h263Sizes();
// The allowed size nearest to `size` (by width and height difference).
FrameSize nearestSize(FrameSize size, const std::vector<FrameSize> &allowed);
// Width and height rounded to the nearest multiple of `align` (at least `align`), capped at
// `maxSide` when it is above 0 and raised to `minSide`.
FrameSize alignedSize(FrameSize size, int align, int maxSide = 0, int minSide = 0);
// The multiple a video encoder needs its frame width and height to be, and its largest side
// (0 = no limit).
int sizeAlignment(std::string_view encoder);
int maxFrameSide(std::string_view encoder);
// The smallest side a video encoder takes (0 = no limit beyond the alignment).
int minFrameSide(std::string_view encoder);

// The value of `allowed` nearest to `value`; `value` when the list is empty. Ties go up.
int nearestValue(int value, const std::vector<int> &allowed);
// The intersection of two allowed-value lists (an empty list means "anything").
std::vector<int> intersectAllowed(const std::vector<int> &a, const std::vector<int> &b);

// Sample rates a container allows for an audio encoder (empty = anything).
std::vector<int> containerSampleRates(std::string_view muxer, std::string_view audioEncoder);
// Bit rates (kb/s) an audio encoder allows at a sample rate (empty = anything).
std::vector<int> audioBitratesKbps(std::string_view audioEncoder, int sampleRate);
// The bit rates (kb/s) an encoder with a continuous range takes for a channel count
// ({0, 0} = no range known).
struct BitrateRange {
    int min = 0;
    int max = 0;
};
BitrateRange audioBitrateRangeKbps(std::string_view audioEncoder, int channels);
// The largest channel count an audio encoder takes (0 = no limit known).
int maxAudioChannels(std::string_view audioEncoder);

} // namespace qm::engine

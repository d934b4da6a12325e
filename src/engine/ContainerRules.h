#pragma once

// What each destination format can hold, and which encoder of this FFmpeg build serves a list
// entry. The Scenario editor greys out what a format cannot hold; the plan of a job moves such a
// choice to the format's own codec with a warning.

#include <string>
#include <string_view>

namespace qm::engine {

enum class Holds { No = 0, Yes = 1, Unknown = -1 };

// Whether a muxer holds a codec (FFmpeg codec name, e.g. "hevc", "opus"). Unknown when FFmpeg
// cannot tell before writing.
Holds containerHolds(std::string_view muxer, std::string_view codecName);

// The encoder this FFmpeg has for a video codec entry: the entry's own, or an alternative for the
// same codec (AV1: SVT-AV1, else libaom). Empty when there is none.
std::string videoEncoderFor(std::string_view entryEncoder);

// Whether the destination format at `convertTo` can hold the codec of the video (audio) codec
// entry at `position` (counted from 1). "As Default", "Empty" and "Same ... Codec" always fit
// (the plan handles them); a video entry never fits an audio-only format; out-of-range
// positions fit nothing.
bool formatHoldsVideoEntry(int convertTo, int position);
bool formatHoldsAudioEntry(int convertTo, int position);

} // namespace qm::engine

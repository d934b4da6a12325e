#pragma once

#include "core/scenarios/ScenarioRecord.h"
#include "engine/Job.h"

namespace qm {

// The numbers a video rate entry stands for (kb/s, kbit, quantisers); -1 where the entry leaves
// a value automatic, and for a position outside the list.
struct VideoRateNumbers {
    int bitrate = -1;
    int minRate = -1;
    int maxRate = -1;
    int bufferSize = -1;
    int qMin = -1;
    int qMax = -1;
};

// What the list entries at these positions (counted from 1) stand for, from the engine's format
// table. The Scenario editor fills its number boxes with them and a run starts from them.
VideoRateNumbers videoRateNumbers(int position);
int audioRateBitrate(int position); // kb/s, -1 = encoder default
int audioSampleRate(int position);  // Hz, -1 = "As Default"

// The effective settings of a Scenario as the settings part of an engine job (source,
// destination, range and tags are left as a default Job has them): the list positions
// (counted from 1; the channel list from 0), the numbers a video rate, audio rate and sample
// entry stand for, overridden by every number of the Scenario that is not "-1" (automatic), the
// manual frame size (only when ManualRes is ticked and both numbers are above 0) and the AAC
// profile (the engine applies it only where it encodes AAC). The name template is not an
// engine setting and is left out.
engine::Job effectiveSettings(const ScenarioRecord &scenario);

} // namespace qm

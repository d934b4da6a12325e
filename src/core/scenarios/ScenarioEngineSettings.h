#pragma once

#include "core/scenarios/ScenarioRecord.h"

namespace qm {

class ConversionEngine;

// Writes a Scenario's settings into an engine once for a run, in the order the engine expects:
// the list positions (counted from 1; the channel list from 0), the sample rate, then every
// number that is not "-1" (automatic), the manual frame size (when ManualRes is ticked and both
// numbers are above 0) and the AAC profile (used where the audio is encoded as AAC). The name
// template is not a conversion setting of the engine and is left out.
void WriteScenarioSettings(const ScenarioRecord &scenario, ConversionEngine &engine);

} // namespace qm

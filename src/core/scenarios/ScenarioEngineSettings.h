#pragma once

#include "core/scenarios/ScenarioRecord.h"

namespace qm {

class ConversionEngine;

// Writes a Scenario's settings into an engine once for a run, in the order the engine expects:
// the list positions (counted from 1; the channel list from 0), the sample rate, then every
// number that is not "-1" (automatic). The name template, the manual resolution and the AAC
// profile are not conversion settings of the engine and are left out.
void WriteScenarioSettings(const ScenarioRecord &scenario, ConversionEngine &engine);

} // namespace qm

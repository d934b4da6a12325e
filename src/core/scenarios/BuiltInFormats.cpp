/*
 * Fixed tables of the built-in output formats, built once on first call: the default one (AVI) is
 * kept apart from the five in builtInFormats.
 */
#include "core/scenarios/BuiltInFormats.h"

#include "core/scenarios/ScenarioStore.h"

namespace qm {

const BuiltInFormat &defaultBuiltInFormat()
{
    static const BuiltInFormat entry{"AVI", "Video AVI - Audio Video Interleave (DIVX)", false};
    return entry;
}

const std::array<BuiltInFormat, 5> &builtInFormats()
{
    static const std::array<BuiltInFormat, 5> entries{{
        {"MPG", "Video MPEG - Moving Picture Experts Group", false},
        {"WMV", "Video WMV - Windows Media Video", false},
        {"FLV", "Video FLV - Flash Video", false},
        {"MP3", "Audio MP3 - MPEG-1 Audio Layer 3", true},
        {"WAV", "Audio WAV - Waveform Audio Format", true},
    }};
    return entries;
}

bool isProtectedScenario(const QString &name)
{
    // Entry 0 of builtInFormats is MPG, so both the default's AVI Scenario and the MPG Scenario
    // are protected.
    return name == kDefaultScenarioName || name.startsWith(QLatin1String("A ")) ||
           name == QLatin1String(defaultBuiltInFormat().scenarioName) ||
           name == QLatin1String(builtInFormats()[0].scenarioName);
}

} // namespace qm

#pragma once

#include <QString>

namespace qm::cli {

// How many items a run converts at once.
constexpr int kMaxJobs = 16;         // the most --jobs takes
constexpr int kMaxAutomaticJobs = 4; // "auto" and the stored "Automatic": cores, at most this

// The machine's cores, at most kMaxAutomaticJobs, at least 1.
int automaticJobCount();

// The value of --jobs: a whole number from 1 to kMaxJobs, or "auto"; 0 for any other text.
int parseJobCount(const QString &text);

// The "Simultaneous conversions" option of the settings (General, SimultaneousConversions):
// "1".."4", "0" for Automatic; a missing or unknown value is 1.
int storedSimultaneousConversions();

// The count given on the command line (0 = none given) or else the stored option.
int effectiveJobCount(int given);

} // namespace qm::cli

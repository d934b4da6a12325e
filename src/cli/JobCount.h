#pragma once

#include <QString>

namespace qm::cli {

// How many items a run converts at once.
constexpr int kMaxJobs = 16; // the most --jobs takes

// "auto": the machine's cores, at most 4 (the option's Automatic).
int automaticJobCount();

// The value of --jobs: a whole number from 1 to kMaxJobs, or "auto"; 0 for any other text.
int parseJobCount(const QString &text);

// The "Simultaneous conversions" option (appOptions(), read from the settings at start).
int storedSimultaneousConversions();

// The count given on the command line (0 = none given) or else the stored option.
int effectiveJobCount(int given);

} // namespace qm::cli

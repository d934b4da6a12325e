#pragma once

#include "engine/CancelToken.h"
#include "engine/Job.h"
#include "engine/Transcoder.h"

#include <string>
#include <vector>

namespace qm::engine {

// Joining files without converting them: their streams are copied one after the other into
// `target.destination`, time stamps made continuous at every seam.

// Why `sources` cannot be joined by copying into what `target` asks for (container, codecs,
// frame size, frame rate, sound format and stream layout must all agree); empty when they can.
// Opens every source to look; a source that cannot be read gives its reason.
std::string copyJoinRefusal(const std::vector<std::string> &sources, const Job &target);

// Joins `sources`, in order, into `target.destination` by copying their streams. Only
// `destination`, `existingDestination`, the tags and `convertTo` of `target` are used. Progress
// is over the sum of the sources' durations. Like runJob: a temporary file renamed over the
// destination only on success; never throws.
JobResult copyJoin(const std::vector<std::string> &sources, const Job &target,
                   JobObserver &observer, const CancelToken &cancel);

} // namespace qm::engine

#pragma once

#include "engine/MediaInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

// Probes media held in memory as probeMedia probes a file: opens it through an I/O context
// over the bytes (no file is written), finds the stream info with a small probe size and reads
// the same facts. Returns 0 when the bytes hold audio or video, else non-zero with `error`
// saying why.
int probeMemory(const uint8_t *data, size_t size, engine::MediaInfo &info, std::string *error);

} // namespace qm::fuzz

#pragma once

#include "engine/CancelToken.h"

#include <cstddef>
#include <string>

namespace qm::worker {

// The most job text the worker takes: far above any real job (paths and tags), and a bound on
// what a confused parent can make it hold.
inline constexpr std::size_t kMaxJobBytes = 1 << 20;

enum class JobInputStatus { Complete, EndOfInput, TooLong, ReadError };

// Reads the job's lines from `fd` up to and including the end line (engine/JobWire.h) into
// `text` (without the end line). Bytes after the end line are dropped.
JobInputStatus readJobText(int fd, std::string &text);

// Starts a thread that reads `fd` until it ends or fails, then cancels the job: the parent
// closes it to say "stop", and it ends by itself when the parent goes away.
void cancelWhenInputEnds(int fd, engine::CancelToken &cancel);

} // namespace qm::worker

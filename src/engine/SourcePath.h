#pragma once

#include <string>

struct AVFormatContext;

namespace qm::engine {

// The URL FFmpeg opens for a local path: always through the file protocol, so a name with a
// colon is never taken for another protocol.
inline std::string ffmpegUrl(const std::string &path) { return "file:" + path; }

// The main video stream: the best one that is not an attached picture (cover art); -1 if none.
int bestVideoStream(AVFormatContext *fmt);

} // namespace qm::engine

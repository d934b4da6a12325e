#pragma once

#include <string>

namespace qm::engine {

// Routes FFmpeg's log lines away from the terminal and keeps the last error lines of the calling
// thread, so failures can name FFmpeg's own words. Set QM_ENGINE_LOG=1 to see every line.
void installLogHook();
// The error lines FFmpeg logged on this thread since the last call (trimmed), and clears them.
std::string takeLoggedErrors();

// FFmpeg's text for an error number, "Invalid data found when processing input".
std::string ffmpegError(int errnum);

} // namespace qm::engine

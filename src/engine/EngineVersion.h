#pragma once

namespace qm::engine {
// The FFmpeg library versions the engine runs on, as "libavformat 59.27.100, ...".
const char *libraryVersions();
} // namespace qm::engine

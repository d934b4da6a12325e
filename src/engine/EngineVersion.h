#pragma once

namespace qm::engine {
// The FFmpeg library versions the engine runs on, as "libavformat 59.27.100, ...".
const char *libraryVersions();
// The FFmpeg release the libraries come from (av_version_info), as "5.1.6-0+deb12u1".
const char *ffmpegVersion();
// The licence the libraries were built under, as "GPL version 2 or later".
const char *ffmpegLicense();
} // namespace qm::engine

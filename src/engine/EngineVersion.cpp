/*
 * Reports the FFmpeg libraries' versions, release and licence as C strings that stay valid for the
 * whole run.
 */
#include "engine/EngineVersion.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <string>

namespace qm::engine {

const char *libraryVersions()
{
    static const std::string text = [] {
        // Unpacks major, minor and micro from bits 16 up, 8 to 15 and 0 to 7.
        auto ver = [](unsigned v) {
            return std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xff) + "." +
                   std::to_string(v & 0xff);
        };
        return "libavformat " + ver(avformat_version()) + ", libavcodec " + ver(avcodec_version());
    }();
    return text.c_str();
}

const char *ffmpegVersion() { return av_version_info(); }

const char *ffmpegLicense() { return avcodec_license(); }

} // namespace qm::engine

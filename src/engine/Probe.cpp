#include "engine/MediaInfo.h"

namespace qm::engine {

int probeMedia(const std::string &path, MediaInfo &info, std::string *error)
{
    info = MediaInfo{};
    return 1;
}

} // namespace qm::engine

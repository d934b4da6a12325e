#include "engine/CopyJoin.h"

namespace qm::engine {

std::string copyJoinRefusal(const std::vector<std::string> &, const Job &)
{
    return "Joining without converting is not available.";
}

JobResult copyJoin(const std::vector<std::string> &, const Job &, JobObserver &,
                   const CancelToken &)
{
    JobResult r;
    r.code = CodeUnsupported;
    r.message = "Joining without converting is not available.";
    return r;
}

} // namespace qm::engine

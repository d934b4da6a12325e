#include "engine/Transcoder.h"

#include "engine/EngineCodes.h"

namespace qm::engine {

JobResult runJob(const Job &job, JobObserver &observer, const CancelToken &cancel)
{
    JobResult r;
    r.code = CodeBadSettings;
    r.message = "Conversion is not available yet.\r\n";
    return r;
}

} // namespace qm::engine

#pragma once

#include "engine/CancelToken.h"
#include "engine/EngineCodes.h"
#include "engine/Job.h"

#include <string>

namespace qm::engine {

// Receives news of a running job, on the job's thread.
class JobObserver {
public:
    virtual ~JobObserver() = default;
    // percent 0..100 of the part to convert, position = seconds of source done, fps = frames
    // encoded per second of wall time. Called often: throttle in the receiver if needed.
    virtual void progress(double percent, double positionSeconds, double fps) = 0;
    // A value was adjusted or damaged input skipped (code 6); the job goes on.
    virtual void warning(int code, const std::string &message) = 0;
};

struct JobResult {
    int code = CodeOk;    // CodeOk success, else an EngineCode
    bool aborted = false; // stopped by the cancel token (code stays 0)
    std::string message;  // summary CR LF details, when code != CodeOk
};

// Runs one conversion to the end on the calling thread. The output goes to a temporary file
// beside the destination, renamed over the destination only on success; after a failure or an
// abort nothing is left behind and an existing destination file is untouched. Never throws:
// any failure, also one the engine did not foresee (out of memory), ends as a result.
JobResult runJob(const Job &job, JobObserver &observer, const CancelToken &cancel);

} // namespace qm::engine

#pragma once

// One engine job in a measured child process, for the benchmarks that compare the engine with
// the ffmpeg tool.

#include "BenchChild.h"
#include "engine/CancelToken.h"
#include "engine/EngineCodes.h"
#include "engine/Transcoder.h"

#include <cstdio>
#include <string>

namespace qm::bench {

// Runs the job to its end in a forked child; its status is the job's result code, and a failure
// is printed.
inline ChildMeasure engineRun(const engine::Job &job)
{
    struct NullObserver final : engine::JobObserver {
        void progress(double, double, double) override {}
        void warning(int, const std::string &) override {}
    };
    return inChild([&] {
        NullObserver observer;
        engine::CancelToken cancel;
        const engine::JobResult r = engine::runJob(job, observer, cancel);
        if (r.code != engine::CodeOk)
            std::fprintf(stderr, "engine: %s\n", r.message.c_str());
        return r.code;
    });
}

} // namespace qm::bench

#pragma once

#include "MediaFixtures.h"
#include "MediaProbe.h"

#include "engine/CancelToken.h"
#include "engine/Job.h"
#include "engine/Transcoder.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace qm::test {

// Collects what a job reported; `onProgress` may cancel the job part-way.
struct RecordingObserver final : engine::JobObserver {
    void progress(double percent, double position, double fps) override
    {
        percents.push_back(percent);
        if (onProgress)
            onProgress(percent);
    }
    void warning(int code, const std::string &message) override
    {
        warnings.push_back({code, message});
    }
    std::vector<double> percents;
    std::vector<std::pair<int, std::string>> warnings;
    std::function<void(double)> onProgress;
};

struct JobRun {
    engine::JobResult result;
    RecordingObserver observer;
};

inline JobRun runEngine(const engine::Job &job, std::function<void(double)> onProgress = {},
                        engine::CancelToken *token = nullptr)
{
    JobRun run;
    engine::CancelToken own;
    engine::CancelToken &cancel = token ? *token : own;
    run.observer.onProgress = std::move(onProgress);
    run.result = engine::runJob(job, run.observer, cancel);
    return run;
}

inline engine::Job jobFor(const QString &source, const QString &destination, int convertTo)
{
    engine::Job job;
    job.source = source.toStdString();
    job.destination = destination.toStdString();
    job.convertTo = convertTo;
    return job;
}

} // namespace qm::test

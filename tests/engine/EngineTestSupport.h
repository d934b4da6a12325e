#pragma once

#include "MediaFixtures.h"
#include "MediaProbe.h"

#include "engine/CancelToken.h"
#include "engine/FormatTable.h"
#include "engine/Job.h"
#include "engine/Transcoder.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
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

// A 2-second 320x240 clip with a tone, H.264 + AAC in MP4, made once per test program.
inline QString clip()
{
    static const QString path = makeClip(QStringLiteral("clip.mp4"));
    return path;
}

// The file extension of the destination format at a list position (counted from 1).
inline QString extensionOf(int convertTo)
{
    const std::string_view e = engine::containerEntries()[size_t(convertTo - 1)].extension;
    return QString::fromUtf8(e.data(), int(e.size()));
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

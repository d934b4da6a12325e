#pragma once

#include "MediaFixtures.h"

#include "engine/CancelToken.h"
#include "engine/Job.h"
#include "engine/Transcoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

// ffprobe's view of a file: {"format": {...}, "streams": [...]}; empty when ffprobe refused it.
inline QJsonObject probe(const QString &path)
{
    return QJsonDocument::fromJson(ffprobeJson(path).toUtf8()).object();
}

inline QJsonObject streamOf(const QJsonObject &probed, const QString &type)
{
    for (const auto &s : probed.value(QStringLiteral("streams")).toArray()) {
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return s.toObject();
    }
    return {};
}

inline int streamCount(const QJsonObject &probed, const QString &type)
{
    int n = 0;
    for (const auto &s : probed.value(QStringLiteral("streams")).toArray())
        n += s.toObject().value(QStringLiteral("codec_type")).toString() == type;
    return n;
}

inline double durationOf(const QJsonObject &probed)
{
    return probed.value(QStringLiteral("format"))
        .toObject()
        .value(QStringLiteral("duration"))
        .toString()
        .toDouble();
}

inline QString tagOf(const QJsonObject &probed, const QString &key)
{
    const QJsonObject tags =
        probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    // Ogg keeps comments per stream.
    for (const auto &s : probed.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject st = s.toObject().value(QStringLiteral("tags")).toObject();
        for (auto it = st.begin(); it != st.end(); ++it) {
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                return it.value().toString();
        }
    }
    return {};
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

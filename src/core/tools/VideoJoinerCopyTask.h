#pragma once

#include "engine/CancelToken.h"
#include "engine/Job.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

namespace qm {

// Joins files by copying their streams (engine::copyJoin) on a thread of its own; progress and
// the end are delivered as queued calls on the thread of `context`. Destroying it cancels the
// join and waits for its end.
class VideoJoinerCopyTask {
public:
    struct Events {
        std::function<void(int percent, double position, double fps)> progress;
        std::function<void(int code, bool aborted, const QString &message)> finished;
    };

    VideoJoinerCopyTask(const QStringList &sources, const engine::Job &target, Events events,
                        QObject *context);
    ~VideoJoinerCopyTask();
    VideoJoinerCopyTask(const VideoJoinerCopyTask &) = delete;
    VideoJoinerCopyTask &operator=(const VideoJoinerCopyTask &) = delete;

    void cancel() { m_cancel.cancel(); }

private:
    engine::CancelToken m_cancel;
    std::thread m_thread;
};

} // namespace qm

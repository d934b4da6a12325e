/*
 * Runs engine::copyJoin on a worker thread started in the constructor and forwards its progress
 * and result to the thread of `context` as queued calls. PostingObserver turns engine progress
 * into whole-percent events, posting only when the whole percent changes. The finished event
 * carries the code, the aborted flag and the message. Both queued lambdas hold copies of the
 * events and never touch the task, so they may still run after it is destroyed. The destructor
 * cancels the shared token and then joins the thread.
 */
#include "core/tools/VideoJoinerCopyTask.h"

#include "engine/CopyJoin.h"

#include <QMetaObject>

#include <cmath>
#include <string>
#include <vector>

namespace qm {

namespace {

class PostingObserver final : public engine::JobObserver {
public:
    PostingObserver(VideoJoinerCopyTask::Events events, QObject *context)
        : m_events(std::move(events)), m_context(context)
    {}
    void progress(double percent, double position, double fps) override
    {
        // Reports are floored to whole percents: 42.3 and 42.9 both give 42, so the second one
        // posts nothing. m_lastPercent starts at -1, so even a first 0 is posted.
        const int whole = int(std::floor(percent));
        if (whole == m_lastPercent)
            return;
        m_lastPercent = whole;
        // The events are copied into the lambda because the observer lives only on the worker's
        // stack and is gone once the join ends.
        auto events = m_events;
        QMetaObject::invokeMethod(
            m_context, [events, whole, position, fps] { events.progress(whole, position, fps); },
            Qt::QueuedConnection);
    }
    // Engine warnings are dropped; only progress and the end reach the caller.
    void warning(int, const std::string &) override {}

private:
    VideoJoinerCopyTask::Events m_events;
    QObject *m_context;
    int m_lastPercent = -1;
};

} // namespace

VideoJoinerCopyTask::VideoJoinerCopyTask(const QStringList &sources, const engine::Job &target,
                                         Events events, QObject *context)
{
    // The paths are converted before the thread starts, so the worker never reads the caller's
    // QStringList.
    std::vector<std::string> paths;
    for (const QString &s : sources)
        paths.push_back(s.toStdString());
    // `this` is captured only for m_cancel, which is declared before m_thread and so exists before
    // the worker runs.
    m_thread = std::thread([this, paths, target, events, context] {
        PostingObserver observer(events, context);
        const engine::JobResult result = engine::copyJoin(paths, target, observer, m_cancel);
        const QString message = QString::fromStdString(result.message);
        QMetaObject::invokeMethod(
            context,
            [events, code = result.code, aborted = result.aborted, message] {
                events.finished(code, aborted, message);
            },
            Qt::QueuedConnection);
    });
}

VideoJoinerCopyTask::~VideoJoinerCopyTask()
{
    // Cancelling before the join makes a running copy stop instead of blocking destruction until
    // the whole join is done.
    m_cancel.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace qm

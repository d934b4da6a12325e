/*
 * Runs one engine job on a thread started in the constructor. An observer thins the progress and
 * posts progress and warnings as queued calls to the context. Finished is posted after runJob
 * returns, so it comes last. The destructor cancels and joins the thread, so nothing is posted
 * once the runner is gone.
 */
#include "core/conversion/InProcessRunner.h"

#include "engine/EngineCodes.h"
#include "engine/ProgressThinner.h"
#include "engine/Transcoder.h"

#include <QMetaObject>

namespace qm {

namespace {

// Forwards the job's news to the runner's thread as queued calls.
class QueuedObserver final : public engine::JobObserver {
public:
    QueuedObserver(QObject *owner, const ConversionRunner::Events &events)
        : m_owner(owner), m_events(events)
    {}

    void progress(double percent, double position, double fps) override
    {
        // Steps the thinner drops are not posted at all.
        const auto step = m_thinner.take(percent, position, fps);
        if (!step)
            return;
        // The queued call carries its own copy of the callback, so it does not reach into the
        // runner, which may be gone when it runs.
        auto progress = m_events.progress;
        QMetaObject::invokeMethod(
            m_owner,
            [progress, s = *step] {
                if (progress)
                    progress(s.percent, s.position, s.fps);
            },
            Qt::QueuedConnection);
    }

    void warning(int code, const std::string &message) override
    {
        auto warning = m_events.warning;
        const QString text = QString::fromStdString(message);
        QMetaObject::invokeMethod(
            m_owner,
            [warning, code, text] {
                if (warning)
                    warning(code, text);
            },
            Qt::QueuedConnection);
    }

private:
    QObject *m_owner;
    // A reference is enough: the observer lives only inside run(), which ends before the
    // destructor's join returns.
    const ConversionRunner::Events &m_events;
    engine::ProgressThinner m_thinner;
};

} // namespace

InProcessRunner::InProcessRunner(engine::Job job, Events events, QObject *context)
    : m_events(std::move(events)), m_context(context)
{
    // The thread starts last in the constructor, after the members the lambda reads through this
    // are set.
    m_thread = std::thread([this, job = std::move(job)] { run(job); });
}

InProcessRunner::~InProcessRunner()
{
    m_cancel.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void InProcessRunner::run(const engine::Job &job)
{
    QueuedObserver observer(m_context, m_events);
    const engine::JobResult result = engine::runJob(job, observer, m_cancel);
    const QString message = QString::fromStdString(result.message);
    const int code = result.code;
    const bool aborted = result.aborted;
    // Copied for the same reason as in the observer: the runner may be destroyed before this call
    // is delivered.
    auto finished = m_events.finished;
    QMetaObject::invokeMethod(
        m_context,
        [finished, code, aborted, message] {
            if (finished)
                finished(code, aborted, message);
        },
        Qt::QueuedConnection);
}

} // namespace qm

#include "core/conversion/ConversionEngineWorker.h"

#include "core/conversion/ConversionEngine.h"
#include "engine/EngineCodes.h"
#include "engine/Transcoder.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qm {

namespace {

// Forwards the job's news to the engine object as queued signal emissions.
class QueuedObserver final : public engine::JobObserver {
public:
    explicit QueuedObserver(ConversionEngine *owner) : m_owner(owner) {}

    void progress(double percent, double position, double fps) override
    {
        const int whole = std::clamp(int(std::floor(percent)), 0, 100);
        const auto now = std::chrono::steady_clock::now();
        // One event per whole percent, and at most four a second in between.
        if (whole == m_lastPercent && now - m_lastSent < std::chrono::milliseconds(250))
            return;
        if (whole != m_lastPercent && now - m_lastSent < std::chrono::milliseconds(40) &&
            whole < 100)
            return;
        m_lastPercent = whole;
        m_lastSent = now;
        ConversionEngine *owner = m_owner;
        QMetaObject::invokeMethod(
            owner, [owner, whole, position, fps] { emit owner->progress(whole, position, fps); },
            Qt::QueuedConnection);
    }

    void warning(int code, const std::string &message) override
    {
        ConversionEngine *owner = m_owner;
        const QString text = QString::fromStdString(message);
        QMetaObject::invokeMethod(
            owner, [owner, code, text] { emit owner->error(code, text); }, Qt::QueuedConnection);
    }

private:
    ConversionEngine *m_owner;
    int m_lastPercent = -1;
    std::chrono::steady_clock::time_point m_lastSent{};
};

} // namespace

ConversionEngineWorker::ConversionEngineWorker(ConversionEngine *owner, engine::Job job,
                                               Finished finished)
    : m_owner(owner)
{
    m_thread = std::thread(
        [this, job = std::move(job), finished = std::move(finished)] { run(job, finished); });
}

ConversionEngineWorker::~ConversionEngineWorker()
{
    m_cancel.cancel();
    wait();
}

void ConversionEngineWorker::wait()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void ConversionEngineWorker::run(engine::Job job, Finished finished)
{
    QueuedObserver observer(m_owner);
    engine::JobResult result;
    try {
        result = engine::runJob(job, observer, m_cancel);
    } catch (const std::exception &e) {
        result.code = engine::CodeProcessing;
        result.message = std::string("Conversion failed.\r\n") + e.what();
    } catch (...) {
        result.code = engine::CodeProcessing;
        result.message = "Conversion failed.\r\nUnknown failure.";
    }
    const QString message = QString::fromStdString(result.message);
    const int code = result.code;
    const bool aborted = result.aborted;
    QMetaObject::invokeMethod(
        m_owner, [finished, code, aborted, message] { finished(code, aborted, message); },
        Qt::QueuedConnection);
}

} // namespace qm

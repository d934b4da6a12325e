#pragma once

#include "engine/CancelToken.h"
#include "engine/Job.h"

#include <QPointer>

#include <functional>
#include <thread>

namespace qm {

class ConversionEngine;

// Runs one engine job on its own thread and hands its news to the ConversionEngine as queued
// calls, so they arrive on the engine object's thread in the order they happened. Progress is
// thinned to whole-percent steps and at most a few updates a second.
class ConversionEngineWorker {
public:
    // `finished(code, aborted, message)` is called (queued, on the owner's thread) once, last.
    using Finished = std::function<void(int, bool, const QString &)>;

    ConversionEngineWorker(ConversionEngine *owner, engine::Job job, Finished finished);
    ~ConversionEngineWorker(); // cancels and waits

    void cancel() { m_cancel.cancel(); }
    void wait();

private:
    void run(engine::Job job, Finished finished);

    ConversionEngine *m_owner;
    engine::CancelToken m_cancel;
    std::thread m_thread;
};

} // namespace qm

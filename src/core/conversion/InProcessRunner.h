#pragma once

#include "core/conversion/ConversionRunner.h"
#include "engine/CancelToken.h"

#include <QPointer>

#include <thread>

namespace qm {

// Runs one engine job on a thread of its own and hands its news over as queued calls on the
// context's thread, in the order they happened.
class InProcessRunner final : public ConversionRunner {
public:
    InProcessRunner(engine::Job job, Events events, QObject *context);
    ~InProcessRunner() override; // cancels and waits

    void cancel() override { m_cancel.cancel(); }

private:
    void run(const engine::Job &job);

    Events m_events;
    QObject *m_context;
    engine::CancelToken m_cancel;
    std::thread m_thread;
};

} // namespace qm

/*
 * Event-loop waits for tests: waitUntil polls a condition from a nested event loop, and
 * waitForSignal reduces to it by polling a spy's count.
 */
#include "WaitFor.h"

#include <QEventLoop>
#include <QTimer>

namespace qm::test {

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // A 5 ms poll timer checks the condition while events are handled; the single-shot guard ends
    // the loop at the timeout.
    poll.start(5);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(timeout);
    loop.exec();
    // Checked again so that a condition that came true just as the guard fired still counts.
    return done();
}

bool waitForSignal(const QSignalSpy &spy, int count, std::chrono::milliseconds timeout)
{
    return waitUntil([&] { return spy.count() >= count; }, timeout);
}

void flushPostedEvents() { QCoreApplication::sendPostedEvents(); }

// Delivers only DeferredDelete events, which the plain sendPostedEvents() call leaves queued.
void flushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace qm::test

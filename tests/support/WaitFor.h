#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <functional>

namespace qm::test {

// How long a test waits for something that should come: generous, because it only ends a
// broken case (a hang fails the test instead of blocking the suite), never paces a good one.
inline constexpr std::chrono::milliseconds kGenerousWait{240000};

// Spins the event loop until `done` holds or `timeout` passes; true when `done` held. `done` is
// checked before the first wait and then every few milliseconds while events are handled,
// so conditions set by other threads or processes are seen too.
[[nodiscard]] bool waitUntil(const std::function<bool()> &done,
                             std::chrono::milliseconds timeout = kGenerousWait);

// Spins the event loop until `spy` has recorded at least `count` emissions (made before or
// during the wait) or `timeout` passes. Create the spy before the action that emits.
[[nodiscard]] bool waitForSignal(const QSignalSpy &spy, int count = 1,
                                 std::chrono::milliseconds timeout = kGenerousWait);

// Spins the event loop until `sender` emits `signal` once more (emissions before the call do not
// count: use the spy form when the action that emits comes first).
template <typename Sender, typename Signal>
[[nodiscard]] bool waitForSignal(const Sender *sender, Signal signal,
                                 std::chrono::milliseconds timeout = kGenerousWait)
{
    QSignalSpy spy(sender, signal);
    return waitForSignal(spy, 1, timeout);
}

// Spins the event loop until `sender` emits one of `wanted` (emissions before the call do not
// count) or the generous wait passes. Returns as soon as that emission is handled, so events
// queued behind it are still queued when the test goes on. Gives the position in `wanted` of
// the signal that came first, or -1 when none came.
template <typename Sender, typename... Signals>
[[nodiscard]] int waitForFirstSignal(const Sender *sender, Signals... wanted)
{
    QEventLoop loop;
    int first = -1;
    int position = 0;
    (QObject::connect(sender, wanted, &loop,
                      [&loop, &first, at = position++] {
                          if (first < 0)
                              first = at;
                          loop.quit();
                      }),
     ...);
    QTimer::singleShot(kGenerousWait, &loop, &QEventLoop::quit);
    loop.exec();
    return first;
}

// Delivers what is already queued for this thread (queued signal calls, posted events) without
// waiting for anything new: use it in place of a wait when the event is known to be queued.
// Deferred deletes (deleteLater) are delivered by flushDeferredDeletes().
void flushPostedEvents();
void flushDeferredDeletes();

} // namespace qm::test

/*
 * Tests the qm::test helpers that run the event loop until something happens. waitUntil polls a
 * condition, whether it is set by a queued event or by another thread. waitForSignal counts
 * emissions from a QSignalSpy, or waits for one emission from a sender. waitForFirstSignal returns
 * the zero-based position of whichever listed signal fires first. flushPostedEvents and
 * flushDeferredDeletes deliver what is already queued. Each wait returns false when its time limit
 * passes with nothing seen.
 */
#include "WaitFor.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qm;
using namespace std::chrono_literals;

TEST(WaitFor, ConditionsSetByEventsOrOtherThreadsEndTheWait)
{
    bool fromEvent = false;
    QTimer::singleShot(0, [&] { fromEvent = true; });
    EXPECT_TRUE(test::waitUntil([&] { return fromEvent; }));

    // The flag is atomic because the worker writes it while waitUntil reads it on this thread; a
    // plain bool would be a data race.
    std::atomic<bool> fromThread = false;
    std::thread worker([&] { fromThread = true; });
    EXPECT_TRUE(test::waitUntil([&] { return fromThread.load(); }));
    worker.join();

    // Only a broken case meets the guard: the answer is then false.
    EXPECT_FALSE(test::waitUntil([] { return false; }, 20ms));
}

TEST(WaitFor, SignalsAreCountedFromTheSpyOrAwaitedOnce)
{
    QTimer repeating;
    QSignalSpy ticks(&repeating, &QTimer::timeout);
    // With an interval of 0 the timer fires on every pass of the event loop, so three ticks arrive
    // quickly.
    repeating.start(0);
    EXPECT_TRUE(test::waitForSignal(ticks, 3));
    repeating.stop();

    QTimer once;
    once.setSingleShot(true);
    once.start(0);
    EXPECT_TRUE(test::waitForSignal(&once, &QTimer::timeout));
    EXPECT_FALSE(test::waitForSignal(&once, &QTimer::timeout, 20ms)); // it fires no more
}

TEST(WaitFor, TheFirstOfSeveralSignalsEndsTheWaitBeforeWhatIsQueuedBehindIt)
{
    QObject receiver;
    bool queuedRan = false;
    QTimer now;
    now.setSingleShot(true);
    QObject::connect(&now, &QTimer::timeout, [&] {
        QMetaObject::invokeMethod(
            &receiver, [&] { queuedRan = true; }, Qt::QueuedConnection);
    });
    now.start(0);
    // objectNameChanged is listed first (position 0) and never fires, so timeout's position, 1, is
    // returned.
    EXPECT_EQ(test::waitForFirstSignal(&now, &QTimer::objectNameChanged, &QTimer::timeout), 1);
    EXPECT_FALSE(queuedRan) << "the wait ends before the event queued behind the signal";
    test::flushPostedEvents();
    EXPECT_TRUE(queuedRan);
}

TEST(WaitFor, FlushingDeliversWhatIsAlreadyQueued)
{
    QObject receiver;
    bool ran = false;
    QMetaObject::invokeMethod(
        &receiver, [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(ran);
    test::flushPostedEvents();
    EXPECT_TRUE(ran);

    // QPointer turns null once its object is destroyed, which is how the test sees that the
    // deferred delete was carried out.
    QPointer<QObject> doomed = new QObject;
    doomed->deleteLater();
    test::flushDeferredDeletes();
    EXPECT_TRUE(doomed.isNull());
}

/*
 * Tests a queue of std::unique_ptr<int> that is bounded both by item count and by total bytes,
 * with each push giving the item's byte size. A producer pushes and then calls close(), and the
 * consumer pops until pop() returns an empty optional. cancel(), or a stop check passed to the
 * constructor, wakes any blocked push or pop, and both then fail and the queue is emptied. The
 * high-water marks, checked against the limits, show that the bounds held.
 */
#include "engine/BoundedQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using qm::engine::BoundedQueue;

namespace {

using Queue = BoundedQueue<std::unique_ptr<int>>;

// Items carry their sequence number; sizes vary so both bounds come into play.
std::size_t sizeOf(int i) { return std::size_t(1000 + (i * 7919) % 9000); }

} // namespace

TEST(BoundedQueue, ThreadsPassEveryItemInOrderWithinTheBounds)
{
    struct Case {
        std::size_t count, bytes;
    };
    // Sizes run from 1000 to 9999 bytes, so {64, 12000} is held back by bytes rather than count.
    // {3, 9000} also sees items larger than the whole byte bound, for example sizeOf(1) = 1000 +
    // 7919 = 8919 and sizeOf(3) = 1000 + 23757 % 9000 = 6757.
    for (const Case c : {Case{1, 1 << 20}, Case{4, 1 << 20}, Case{64, 12000}, Case{3, 9000}}) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " bytes " << c.bytes);
        Queue q({c.count, c.bytes});
        constexpr int items = 3000;
        std::thread producer([&] {
            for (int i = 0; i < items; ++i)
                ASSERT_TRUE(q.push(std::make_unique<int>(i), sizeOf(i)));
            // After close the consumer's pop loop ends only once everything already queued has
            // been drained.
            q.close();
        });
        std::vector<int> got;
        // pop yields an optional holding the unique_ptr, so two dereferences reach the int.
        while (auto item = q.pop())
            got.push_back(**item);
        producer.join();
        ASSERT_EQ(got.size(), std::size_t(items));
        for (int i = 0; i < items; ++i)
            ASSERT_EQ(got[i], i);
        EXPECT_LE(q.highWaterCount(), c.count);
        EXPECT_GE(q.highWaterCount(), 1u);
        // One item of up to 9999 bytes may sit alone over a 9000-byte bound, so the cap is the
        // larger of the bound and 10000.
        EXPECT_LE(q.highWaterBytes(), std::max<std::size_t>(c.bytes, 10000));
        EXPECT_FALSE(q.push(std::make_unique<int>(0), 1)) << "a closed queue takes nothing";
    }
}

TEST(BoundedQueue, AnItemLargerThanTheByteBoundPassesAlone)
{
    Queue q({8, 100});
    // An empty queue takes an item ten times the byte bound.
    ASSERT_TRUE(q.push(std::make_unique<int>(1), 1000));
    std::thread consumer([&] {
        auto a = q.pop();
        ASSERT_TRUE(a);
        EXPECT_EQ(**a, 1);
        auto b = q.pop();
        ASSERT_TRUE(b);
        EXPECT_EQ(**b, 2);
    });
    // This item cannot join the first, so it goes in only after the consumer has popped; the
    // high-water marks therefore stay at one item of 1000 bytes.
    ASSERT_TRUE(q.push(std::make_unique<int>(2), 1000));
    consumer.join();
    EXPECT_EQ(q.highWaterCount(), 1u);
    EXPECT_EQ(q.highWaterBytes(), 1000u);
}

TEST(BoundedQueue, CloseLetsTheConsumerDrainWhatIsQueued)
{
    Queue q({8, 1 << 20});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(q.push(std::make_unique<int>(i), 10));
    q.close();
    for (int i = 0; i < 3; ++i) {
        auto item = q.pop();
        ASSERT_TRUE(item);
        EXPECT_EQ(**item, i);
    }
    EXPECT_FALSE(q.pop());
}

// A thread blocked in push (queue full) or pop (queue empty) wakes when the queue is
// cancelled, or when the stop check turns true; what was queued is dropped.
TEST(BoundedQueue, CancelWakesABlockedPushAndABlockedPop)
{
    enum class Side { Push, Pop };
    enum class How { Cancel, StopCheck, Close };
    struct Case {
        Side side;
        How how;
    };
    const Case cases[] = {{Side::Push, How::Cancel},    {Side::Pop, How::Cancel},
                          {Side::Push, How::StopCheck}, {Side::Pop, How::StopCheck},
                          {Side::Push, How::Close},     {Side::Pop, How::Close}};
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << " how " << int(c.how));
        for (int run = 0; run < 20; ++run) {
            std::atomic<bool> stop{false};
            Queue q({2, 1 << 20}, [&] { return stop.load(); });
            // For the push side the queue is first filled to its count bound of 2, so the waiter's
            // third push blocks.
            if (c.side == Side::Push) {
                ASSERT_TRUE(q.push(std::make_unique<int>(0), 1));
                ASSERT_TRUE(q.push(std::make_unique<int>(1), 1));
            }
            // The flag shows the waiter has started; the 0–2 ms sleep varies whether it is already
            // blocked when the trigger comes.
            std::atomic<bool> entered{false};
            bool result = true;
            std::thread waiter([&] {
                entered = true;
                if (c.side == Side::Push)
                    result = q.push(std::make_unique<int>(2), 1);
                else
                    result = q.pop().has_value();
            });
            while (!entered)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(run % 3));
            if (c.how == How::Cancel)
                q.cancel();
            else if (c.how == How::StopCheck)
                stop = true;
            else
                q.close();
            waiter.join();
            EXPECT_FALSE(result);
            // Close keeps what is queued and is not a cancel, so only cancel and the stop check
            // are checked for cancelled() and an emptied queue.
            if (c.how != How::Close) {
                EXPECT_TRUE(q.cancelled());
                EXPECT_EQ(q.size(), 0u);
            }
        }
    }
}

// Producer and consumer run at uneven speeds and the queue is cancelled at a random point:
// both always end.
TEST(BoundedQueue, CancelAtRandomPointsNeverDeadlocks)
{
    // A fixed seed makes the 300 random runs repeat the same way each time.
    std::mt19937 random(20240611);
    for (int run = 0; run < 300; ++run) {
        Queue q({1 + random() % 4, 20000});
        const int cancelAfter = int(random() % 200);
        const bool slowConsumer = random() % 2;
        std::atomic<int> produced{0};
        std::thread producer([&] {
            for (int i = 0; i < 100000; ++i) {
                // A push that fails after the cancel returns without calling close(), so the
                // consumer must be ended by the cancel alone.
                if (!q.push(std::make_unique<int>(i), sizeOf(i)))
                    return;
                ++produced;
            }
            q.close();
        });
        std::thread consumer([&] {
            int n = 0;
            while (auto item = q.pop()) {
                if (slowConsumer && ++n % 16 == 0)
                    std::this_thread::yield();
            }
        });
        // cancelAfter ranges from 0 to 199, so the cancel can come before the first push succeeds
        // or while both threads are busy.
        while (produced < cancelAfter)
            std::this_thread::yield();
        q.cancel();
        producer.join();
        consumer.join();
        EXPECT_LE(q.highWaterCount(), q.limits().count);
    }
}

#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace qm::engine {

struct QueueLimits {
    std::size_t count = 8;
    std::size_t bytes = std::size_t(48) << 20;
};

// A queue between two stage threads, bounded by item count and by bytes (each item's size is
// given when it is pushed). push blocks while the queue is full, pop while it is empty. One
// item is always let in when the queue is empty, so an item larger than the byte bound cannot
// block forever.
//
// close() ends the input: pushes are refused, pops drain what is queued and then return
// nothing. cancel() ends both sides at once and drops what is queued. `stopRequested`, when
// set, is asked every few milliseconds during a wait (the job's cancel token): true cancels.
template <typename T> class BoundedQueue {
public:
    using Limits = QueueLimits;

    explicit BoundedQueue(Limits limits, std::function<bool()> stopRequested = {})
        : m_limits(limits), m_stopRequested(std::move(stopRequested))
    {
        if (m_limits.count == 0)
            m_limits.count = 1;
    }
    BoundedQueue(const BoundedQueue &) = delete;
    BoundedQueue &operator=(const BoundedQueue &) = delete;

    // Returns false (and drops the item) when the queue was closed or cancelled.
    bool push(T item, std::size_t bytes)
    {
        std::unique_lock lock(m_mutex);
        waitFor(lock, m_notFull, [&] {
            return m_closed || m_cancelled || m_items.empty() ||
                   (m_items.size() < m_limits.count && m_bytes + bytes <= m_limits.bytes);
        });
        if (m_closed || m_cancelled)
            return false;
        m_items.emplace_back(std::move(item), bytes);
        m_bytes += bytes;
        m_highCount = std::max(m_highCount, m_items.size());
        m_highBytes = std::max(m_highBytes, m_bytes);
        m_notEmpty.notify_one();
        return true;
    }

    // The next item; nothing once the queue is closed and drained, or cancelled.
    std::optional<T> pop()
    {
        std::unique_lock lock(m_mutex);
        waitFor(lock, m_notEmpty, [&] { return m_cancelled || m_closed || !m_items.empty(); });
        if (m_cancelled || m_items.empty())
            return std::nullopt;
        std::optional<T> item(std::move(m_items.front().first));
        m_bytes -= m_items.front().second;
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    void cancel()
    {
        std::deque<std::pair<T, std::size_t>> dropped;
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
            dropped.swap(m_items);
            m_bytes = 0;
            m_notEmpty.notify_all();
            m_notFull.notify_all();
        }
        // The dropped items are destroyed outside the lock.
    }

    bool cancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }
    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }
    // The most items and bytes the queue ever held at once.
    std::size_t highWaterCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_highCount;
    }
    std::size_t highWaterBytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_highBytes;
    }
    const Limits &limits() const { return m_limits; }

private:
    template <typename Ready>
    void waitFor(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, Ready ready)
    {
        while (!ready()) {
            if (!m_stopRequested) {
                cv.wait(lock);
                continue;
            }
            cv.wait_for(lock, std::chrono::milliseconds(10));
            if (!ready() && !m_cancelled && m_stopRequested()) {
                m_cancelled = true;
                m_items.clear();
                m_bytes = 0;
                m_notEmpty.notify_all();
                m_notFull.notify_all();
            }
        }
    }

    Limits m_limits;
    std::function<bool()> m_stopRequested;
    mutable std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<std::pair<T, std::size_t>> m_items;
    std::size_t m_bytes = 0;
    std::size_t m_highCount = 0;
    std::size_t m_highBytes = 0;
    bool m_closed = false;
    bool m_cancelled = false;
};

} // namespace qm::engine

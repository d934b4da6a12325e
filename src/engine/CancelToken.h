#pragma once

#include <atomic>

namespace qm::engine {

// Set from any thread to stop a running job; the job checks it in its loops and in FFmpeg's I/O
// interrupt callback.
class CancelToken {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    void reset() { m_cancelled.store(false, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};

} // namespace qm::engine

#pragma once

#include "engine/BoundedQueue.h"

#include <exception>
#include <functional>
#include <memory>
#include <thread>

struct AVFrame;
struct AVPacket;

namespace qm::engine {

// A stage of the pipelined run on its own thread, fed through a bounded queue of frames or
// packets (PipelineStages.h). `work` is called on the thread with each item in order, and once
// with nullptr at the end of the input (not after a cancel). A failure thrown by `work` stops
// the thread and cancels the queue; the feeding thread gets it back from rethrowFailure().
// Made for AVFrame and AVPacket.
template <typename Item> class StageThread {
public:
    using Work = std::function<void(Item *item)>;

    StageThread(Work work, std::function<bool()> stopRequested, QueueLimits limits = {});
    ~StageThread() { stop(); }
    StageThread(const StageThread &) = delete;
    StageThread &operator=(const StageThread &) = delete;

    // Takes over the item's data (the item is left empty). False when the thread takes no more
    // items: it failed, or the job was cancelled.
    bool push(Item *item);
    // push, and when the thread takes no more items, its failure rethrown (after a cancel there
    // is none: the feeding loop sees the cancel itself).
    void feed(Item *item)
    {
        if (!push(item))
            rethrowFailure();
    }
    // The feeding side as one call for the stage before: an item is fed, nullptr finishes.
    std::function<void(Item *)> handoff()
    {
        return [this](Item *item) {
            if (item)
                feed(item);
            else
                finish();
        };
    }
    // Ends the input, waits until everything queued is handled and the end call made, and
    // rethrows the thread's failure if there was one.
    void finish();
    // Drops what is queued and waits for the thread (no rethrow).
    void stop();
    void rethrowFailure();

    std::size_t highWaterCount() const { return m_queue.highWaterCount(); }
    std::size_t highWaterBytes() const { return m_queue.highWaterBytes(); }
    const QueueLimits &limits() const { return m_queue.limits(); }
    // The CPU time the thread used, once it has ended (after finish or stop).
    double cpuSeconds() const { return m_cpuSeconds; }

private:
    struct Free {
        void operator()(Item *item) const;
    };
    using Held = std::unique_ptr<Item, Free>;

    void run();

    Work m_work;
    BoundedQueue<Held> m_queue;
    std::exception_ptr m_failure;
    double m_cpuSeconds = 0;
    std::thread m_thread;
};

// A stage fed with frames (video filters, video encoder).
using FrameThread = StageThread<AVFrame>;
// A stage fed with packets (video decoder; the audio stage: decode, filters and encoder).
using PacketThread = StageThread<AVPacket>;

extern template class StageThread<AVFrame>;
extern template class StageThread<AVPacket>;

} // namespace qm::engine

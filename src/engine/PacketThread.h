#pragma once

#include "engine/BoundedQueue.h"

#include <exception>
#include <functional>
#include <memory>
#include <thread>

struct AVPacket;

namespace qm::engine {

// A stage on its own thread, fed through a bounded queue of packets: the audio stage of the
// pipelined run (decode, filters and encoder together; PipelineStages.h). `work` is called on
// the thread with each packet in order, and once with nullptr at the end of the input (not
// after a cancel). A failure thrown by `work` stops the thread and cancels the queue; the
// feeding thread gets it back from rethrowFailure().
class PacketThread {
public:
    using Work = std::function<void(AVPacket *packet)>;

    PacketThread(Work work, std::function<bool()> stopRequested, QueueLimits limits = {});
    ~PacketThread() { stop(); }
    PacketThread(const PacketThread &) = delete;
    PacketThread &operator=(const PacketThread &) = delete;

    // Takes over the packet's data (the packet is left empty). False when the thread takes no
    // more packets: it failed, or the job was cancelled.
    bool push(AVPacket *packet);
    // Ends the input, waits until everything queued is handled and the end call made, and
    // rethrows the thread's failure if there was one.
    void finish();
    // Drops what is queued and waits for the thread (no rethrow).
    void stop();
    void rethrowFailure();

    std::size_t highWaterCount() const { return m_queue.highWaterCount(); }
    std::size_t highWaterBytes() const { return m_queue.highWaterBytes(); }

private:
    struct PacketFree {
        void operator()(AVPacket *p) const;
    };
    using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

    void run();

    Work m_work;
    BoundedQueue<PacketPtr> m_queue;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace qm::engine

#pragma once

#include "engine/BoundedQueue.h"

#include <exception>
#include <functional>
#include <memory>
#include <thread>

struct AVFrame;

namespace qm::engine {

// An encoder on its own thread, fed through a bounded queue of frames: the stage after the
// filters in the pipelined run (PipelineStages.h). `encode` is called on the thread with each
// frame in order, and once with nullptr at the end of the input (not after a cancel). A
// failure thrown by `encode` stops the thread and cancels the queue; the feeding thread gets it
// back from rethrowFailure().
class EncodeThread {
public:
    using Encode = std::function<void(AVFrame *frame)>;

    EncodeThread(Encode encode, std::function<bool()> stopRequested, QueueLimits limits = {});
    ~EncodeThread() { stop(); }
    EncodeThread(const EncodeThread &) = delete;
    EncodeThread &operator=(const EncodeThread &) = delete;

    // Takes over the frame's data (the frame is left empty). False when the thread takes no
    // more frames: it failed, or the job was cancelled.
    bool push(AVFrame *frame);
    // Ends the input, waits until everything queued is encoded and the encoder is drained, and
    // rethrows the thread's failure if there was one.
    void finish();
    // Drops what is queued and waits for the thread (no rethrow).
    void stop();
    void rethrowFailure();

    std::size_t highWaterCount() const { return m_queue.highWaterCount(); }
    std::size_t highWaterBytes() const { return m_queue.highWaterBytes(); }

private:
    struct FrameFree {
        void operator()(AVFrame *f) const;
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

    void run();

    Encode m_encode;
    BoundedQueue<FramePtr> m_queue;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace qm::engine

/*
 * Runs the encode callback on a worker thread that pops frames from a bounded queue. push moves
 * each frame's data into a queued copy; finish closes the queue and stop cancels it, and both join
 * the thread. An exception from the callback is stored and the queue cancelled, so later pushes
 * fail and finish or rethrowFailure hand the exception back.
 */
#include "engine/EncodeThread.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <utility>

namespace qm::engine {

void EncodeThread::FrameFree::operator()(AVFrame *f) const { av_frame_free(&f); }

EncodeThread::EncodeThread(Encode encode, std::function<bool()> stopRequested, QueueLimits limits)
    : m_encode(std::move(encode)), m_queue(limits, std::move(stopRequested))
{
    // Started last, once m_encode and m_queue exist, because run uses both from the first instant.
    m_thread = std::thread([this] { run(); });
}

bool EncodeThread::push(AVFrame *frame)
{
    FramePtr held(av_frame_alloc());
    if (!held)
        return false;
    av_frame_move_ref(held.get(), frame);
    // Counts every referenced buffer so that the queue's byte limit sees the frame's real size.
    std::size_t bytes = 0;
    for (AVBufferRef *buf : held->buf) {
        if (buf)
            bytes += buf->size;
    }
    for (int i = 0; i < held->nb_extended_buf; ++i)
        bytes += held->extended_buf[i]->size;
    return m_queue.push(std::move(held), bytes);
}

void EncodeThread::run()
{
    try {
        while (auto frame = m_queue.pop())
            m_encode(frame->get());
        if (!m_queue.cancelled())
            m_encode(nullptr);
    } catch (...) {
        m_failure = std::current_exception();
        m_queue.cancel();
    }
}

void EncodeThread::finish()
{
    m_queue.close();
    if (m_thread.joinable())
        m_thread.join();
    rethrowFailure();
}

void EncodeThread::stop()
{
    m_queue.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void EncodeThread::rethrowFailure()
{
    // A failing thread cancels the queue on its way out: wait for it before reading.
    if (!m_queue.cancelled())
        return;
    if (m_thread.joinable())
        m_thread.join();
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

} // namespace qm::engine

/*
 * Runs one pipeline stage on a worker thread that is fed through a bounded queue, for both frames
 * and packets. push moves the caller's item into a newly allocated holder and hands the queue its
 * byte size along with it. run pops items until pop yields nothing, and makes the end-of-input
 * call only when the queue was not cancelled. An exception from the work is stored and the queue
 * is cancelled, so the feeder's next push fails; finish or rethrowFailure joins the thread and
 * hands the exception back.
 */
#include "engine/StageThread.h"

#include "engine/PipelineStages.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

#include <utility>

namespace qm::engine {

namespace {

// What the queue holds of an item: a new reference taking over its data, and its bytes.
AVFrame *allocItem(AVFrame *) { return av_frame_alloc(); }
AVPacket *allocItem(AVPacket *) { return av_packet_alloc(); }
void moveItem(AVFrame *to, AVFrame *from) { av_frame_move_ref(to, from); }
void moveItem(AVPacket *to, AVPacket *from) { av_packet_move_ref(to, from); }
void freeItem(AVFrame *f) { av_frame_free(&f); }
void freeItem(AVPacket *p) { av_packet_free(&p); }

// Counts every referenced buffer, including the extended ones used by frames with many planes or
// channels, so the figure is the memory the queued frame keeps alive.
std::size_t bytesOf(const AVFrame *f)
{
    std::size_t bytes = 0;
    for (AVBufferRef *buf : f->buf) {
        if (buf)
            bytes += buf->size;
    }
    for (int i = 0; i < f->nb_extended_buf; ++i)
        bytes += f->extended_buf[i]->size;
    return bytes;
}

// A packet with a negative or zero size counts as 0 bytes.
std::size_t bytesOf(const AVPacket *p) { return p->size > 0 ? std::size_t(p->size) : 0; }

} // namespace

template <typename Item> void StageThread<Item>::Free::operator()(Item *item) const
{
    freeItem(item);
}

template <typename Item>
StageThread<Item>::StageThread(Work work, std::function<bool()> stopRequested, QueueLimits limits)
    : m_work(std::move(work)), m_queue(limits, std::move(stopRequested))
{
    m_thread = std::thread([this] { run(); });
}

template <typename Item> bool StageThread<Item>::push(Item *item)
{
    // If allocation fails, the caller's item keeps its data and the push reports false. Once
    // moved, the data belongs to the holder whether or not the queue accepts it.
    Held held(allocItem(item));
    if (!held)
        return false;
    moveItem(held.get(), item);
    const std::size_t bytes = bytesOf(held.get());
    return m_queue.push(std::move(held), bytes);
}

template <typename Item> void StageThread<Item>::run()
{
    try {
        while (auto item = m_queue.pop())
            m_work(item->get());
        // A cancelled queue also ends the loop; only a plain close earns the nullptr end call.
        if (!m_queue.cancelled())
            m_work(nullptr);
    } catch (...) {
        m_failure = std::current_exception();
    }
    // Taken on the worker itself after its last work call, so the figure covers all of the stage's
    // work.
    m_cpuSeconds = threadCpuSeconds();
    // The cancel comes after m_failure and m_cpuSeconds are written; rethrowFailure keys on the
    // cancel and joins before reading them.
    if (m_failure)
        m_queue.cancel();
}

template <typename Item> void StageThread<Item>::finish()
{
    m_queue.close();
    // Joining first means every queued item and the end call have run before any failure is
    // checked.
    if (m_thread.joinable())
        m_thread.join();
    rethrowFailure();
}

template <typename Item> void StageThread<Item>::stop()
{
    m_queue.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

template <typename Item> void StageThread<Item>::rethrowFailure()
{
    // A failing thread cancels the queue on its way out: wait for it before reading.
    if (!m_queue.cancelled())
        return;
    if (m_thread.joinable())
        m_thread.join();
    // exchange clears the stored failure, so a later finish or rethrowFailure does not throw it a
    // second time.
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

// Both item types are instantiated here, matching the extern declarations that keep other files
// from instantiating them.
template class StageThread<AVFrame>;
template class StageThread<AVPacket>;

} // namespace qm::engine

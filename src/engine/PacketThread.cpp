/*
 * Runs a work function on its own thread over packets taken from a bounded queue. The feeding
 * thread moves each packet into a freshly allocated one and pushes it; run pops packets in order
 * and hands them to work. finish or stop ends the queue and joins the thread. A failure thrown by
 * work is kept and the queue cancelled, so later pushes return false until rethrowFailure hands
 * the failure back.
 */
#include "engine/PacketThread.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <utility>

namespace qm::engine {

void PacketThread::PacketFree::operator()(AVPacket *p) const { av_packet_free(&p); }

PacketThread::PacketThread(Work work, std::function<bool()> stopRequested, QueueLimits limits)
    : m_work(std::move(work)), m_queue(limits, std::move(stopRequested))
{
    // Started in the body, after every member is built, because run uses the queue and the work
    // function at once.
    m_thread = std::thread([this] { run(); });
}

bool PacketThread::push(AVPacket *packet)
{
    PacketPtr held(av_packet_alloc());
    if (!held)
        return false;
    av_packet_move_ref(held.get(), packet);
    // A negative or zero size counts as no bytes against the queue's byte bound.
    const std::size_t bytes = held->size > 0 ? std::size_t(held->size) : 0;
    return m_queue.push(std::move(held), bytes);
}

void PacketThread::run()
{
    try {
        while (auto packet = m_queue.pop())
            m_work(packet->get());
        // Skipped after a cancel, so work gets nullptr only when the input really ended.
        if (!m_queue.cancelled())
            m_work(nullptr);
    } catch (...) {
        m_failure = std::current_exception();
        m_queue.cancel();
    }
}

void PacketThread::finish()
{
    m_queue.close();
    if (m_thread.joinable())
        m_thread.join();
    rethrowFailure();
}

void PacketThread::stop()
{
    m_queue.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void PacketThread::rethrowFailure()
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

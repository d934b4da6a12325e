#pragma once

#include <chrono>
#include <cstdint>

namespace qm::engine {

// A media clock that follows the wall clock: it starts at a position, stands still while
// paused and jumps on a seek. Players use it when no sound device paces them.
class PlaybackClock {
public:
    using Steady = std::chrono::steady_clock;

    void start(std::int64_t fromMs)
    {
        m_baseMs = fromMs;
        m_since = Steady::now();
        m_running = true;
    }
    void pause()
    {
        m_baseMs = nowMs();
        m_running = false;
    }
    void resume()
    {
        m_since = Steady::now();
        m_running = true;
    }
    void seek(std::int64_t toMs)
    {
        m_baseMs = toMs;
        m_since = Steady::now();
    }
    bool isRunning() const { return m_running; }
    std::int64_t nowMs() const
    {
        if (!m_running)
            return m_baseMs;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - m_since);
        return m_baseMs + elapsed.count();
    }

private:
    std::int64_t m_baseMs = 0;
    Steady::time_point m_since = Steady::now();
    bool m_running = false;
};

} // namespace qm::engine

/*
 * Thins progress reports: take returns a Step only when the whole percent changed or 250 ms
 * passed, remembering the last sent percent and time.
 */
#include "engine/ProgressThinner.h"

#include <algorithm>
#include <cmath>

namespace qm::engine {

std::optional<ProgressThinner::Step> ProgressThinner::take(double percent, double position,
                                                           double fps)
{
    const int whole = std::clamp(int(std::floor(percent)), 0, 100);
    const auto now = std::chrono::steady_clock::now();
    if (whole == m_lastPercent && now - m_lastSent < std::chrono::milliseconds(250))
        return std::nullopt;
    // A new percent still waits 40 ms, unless it is 100.
    if (whole != m_lastPercent && now - m_lastSent < std::chrono::milliseconds(40) && whole < 100)
        return std::nullopt;
    m_lastPercent = whole;
    m_lastSent = now;
    return Step{whole, position, fps};
}

} // namespace qm::engine

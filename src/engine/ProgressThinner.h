#pragma once

#include <chrono>
#include <optional>

namespace qm::engine {

// Thins a job's progress reports to what a window can show: one per whole percent, and at most
// four a second in between; 100 % always passes.
class ProgressThinner {
public:
    struct Step {
        int percent = 0;
        double position = 0;
        double fps = 0;
    };
    std::optional<Step> take(double percent, double position, double fps);

private:
    int m_lastPercent = -1;
    std::chrono::steady_clock::time_point m_lastSent{};
};

} // namespace qm::engine

#include "worker/EventWriter.h"

#include "engine/JobWire.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace qm::worker {

namespace {

constexpr std::chrono::milliseconds kSamePercentGap{250};
constexpr std::chrono::milliseconds kNextPercentGap{40};

} // namespace

void EventWriter::progress(double percent, double positionSeconds, double fps)
{
    const int whole = std::clamp(int(std::floor(percent)), 0, 100);
    const auto now = std::chrono::steady_clock::now();
    if (whole == m_lastPercent && now - m_lastSent < kSamePercentGap)
        return;
    if (whole != m_lastPercent && now - m_lastSent < kNextPercentGap && whole < 100)
        return;
    m_lastPercent = whole;
    m_lastSent = now;
    writeLine(engine::encodeProgress(whole, positionSeconds, fps));
}

void EventWriter::warning(int code, const std::string &message)
{
    writeLine(engine::encodeWarning(code, message));
}

void EventWriter::result(const engine::JobResult &result)
{
    writeLine(engine::encodeResult(result));
}

void EventWriter::startJob()
{
    m_lastPercent = -1;
    m_lastSent = {};
}

void EventWriter::writeLine(const std::string &line)
{
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_cancel.cancel(); // nobody reads the news any more: stop the job
            return;
        }
        done += size_t(n);
    }
}

} // namespace qm::worker

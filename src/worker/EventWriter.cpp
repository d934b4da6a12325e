/*
 * Sends a job's progress, warnings and result as encoded lines to a file descriptor. progress()
 * passes only the updates the ProgressThinner lets through, and startJob() resets the thinner for
 * a new job. When the descriptor stops taking bytes, the job is cancelled.
 */
#include "worker/EventWriter.h"

#include "engine/JobWire.h"

#include <unistd.h>

#include <cerrno>

namespace qm::worker {

void EventWriter::progress(double percent, double positionSeconds, double fps)
{
    // Writes only when the thinner returns a step.
    if (const auto step = m_thinner.take(percent, positionSeconds, fps))
        writeLine(engine::encodeProgress(step->percent, step->position, step->fps));
}

void EventWriter::warning(int code, const std::string &message)
{
    writeLine(engine::encodeWarning(code, message));
}

void EventWriter::result(const engine::JobResult &result)
{
    writeLine(engine::encodeResult(result));
}

void EventWriter::startJob() { m_thinner = engine::ProgressThinner(); }

void EventWriter::writeLine(const std::string &line)
{
    size_t done = 0;
    // Loops because write may take part of the line; a signal interruption is retried.
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes or an error other than EINTR ends the line part-written.
        if (n <= 0) {
            m_cancel.cancel(); // nobody reads the news any more: stop the job
            return;
        }
        done += size_t(n);
    }
}

} // namespace qm::worker

#pragma once

#include "engine/ProgressThinner.h"
#include "engine/Transcoder.h"

#include <string>

namespace qm::worker {

// Writes a running job's news to a file descriptor as event lines (engine/JobWire.h). Progress
// is thinned as the program's windows take it: one line per whole percent, at most four a second
// in between, and 100 % always. When the reader has gone (the write fails), the job is cancelled.
class EventWriter final : public engine::JobObserver {
public:
    EventWriter(int fd, engine::CancelToken &cancel) : m_fd(fd), m_cancel(cancel) {}

    void progress(double percent, double positionSeconds, double fps) override;
    void warning(int code, const std::string &message) override;
    void result(const engine::JobResult &result);
    // A new job begins: its progress is thinned afresh.
    void startJob();

private:
    void writeLine(const std::string &line);

    int m_fd;
    engine::CancelToken &m_cancel;
    engine::ProgressThinner m_thinner;
};

} // namespace qm::worker

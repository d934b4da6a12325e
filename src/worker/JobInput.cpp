#include "worker/JobInput.h"

#include "engine/JobWire.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace qm::worker {

namespace {

// How often a wait for the next job looks at the stop flag: a signal handler cannot wake it.
constexpr std::chrono::milliseconds kStopCheckGap{50};

} // namespace

JobInput::JobInput(int fd, engine::CancelToken &cancel)
    : m_fd(fd), m_cancel(cancel), m_state(std::make_shared<State>())
{}

void JobInput::start() { std::thread(&JobInput::read, m_fd, m_state, std::ref(m_cancel)).detach(); }

void JobInput::read(int fd, std::shared_ptr<State> state, engine::CancelToken &cancel)
{
    const std::string endLine = std::string(engine::kJobEndLine) + '\n';
    std::string text;     // the job being read
    size_t lineStart = 0; // where its line being read begins
    JobInputStatus end = JobInputStatus::Complete;
    char buf[4096];
    while (end == JobInputStatus::Complete) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            end = n < 0          ? JobInputStatus::ReadError
                  : text.empty() ? JobInputStatus::Closed
                                 : JobInputStatus::CutShort;
            break;
        }
        // Only the new bytes are looked at, so reading stays linear in the input.
        for (ssize_t i = 0; i < n; ++i) {
            text.push_back(buf[i]);
            if (buf[i] != '\n')
                continue;
            if (text.compare(lineStart, std::string::npos, endLine) == 0) {
                text.resize(lineStart);
                {
                    const std::lock_guard lock(state->mutex);
                    state->jobs.push_back(std::move(text));
                }
                state->wake.notify_all();
                text.clear();
                lineStart = 0;
            } else {
                lineStart = text.size();
            }
        }
        if (text.size() > kMaxJobBytes)
            end = JobInputStatus::TooLong;
    }
    const std::lock_guard lock(state->mutex);
    state->end = end;
    // The parent closes the input to say "stop"; it also ends when the parent goes away.
    if (state->running && end != JobInputStatus::TooLong)
        cancel.cancel();
    state->wake.notify_all();
}

JobInputStatus JobInput::next(std::string &text, const std::atomic<bool> &stop)
{
    std::unique_lock lock(m_state->mutex);
    for (;;) {
        if (stop.load())
            return JobInputStatus::Stopped;
        if (!m_state->jobs.empty()) {
            text = std::move(m_state->jobs.front());
            m_state->jobs.pop_front();
            m_state->running = true;
            m_cancel.reset();
            if (m_state->end != JobInputStatus::Complete && m_state->end != JobInputStatus::TooLong)
                m_cancel.cancel();
            return JobInputStatus::Complete;
        }
        if (m_state->end != JobInputStatus::Complete)
            return m_state->end;
        m_state->wake.wait_for(lock, kStopCheckGap);
    }
}

void JobInput::jobEnded()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->running = false;
}

} // namespace qm::worker

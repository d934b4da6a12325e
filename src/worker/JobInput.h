#pragma once

#include "engine/CancelToken.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace qm::worker {

// The most job text the worker takes: far above any real job (paths and tags), and a bound on
// what a confused parent can make it hold.
inline constexpr std::size_t kMaxJobBytes = 1 << 20;

enum class JobInputStatus {
    Complete,  // a job's text was read
    Closed,    // the input ended with no job begun
    CutShort,  // the input ended in the middle of a job
    TooLong,   // a job is longer than kMaxJobBytes
    ReadError, // the input cannot be read
    Stopped,   // the stop flag was raised while waiting
};

// Owns the worker's standard input. One thread reads it, cuts it into jobs (their lines up to
// and including the end line of engine/JobWire.h) and queues them for the main loop. When the
// input ends (the parent closed it to say "stop", or went away) while a job runs, that job's
// token is cancelled; between jobs, the end is only noted, and the next wait reports it.
class JobInput {
public:
    JobInput(int fd, engine::CancelToken &cancel);

    // Starts the reading thread. It is never joined: the worker leaves with _exit().
    void start();

    // Waits for the next job's text (without the end line) or for the input's end. On Complete
    // the job counts as running: `cancel` is reset, and cancelled at once when the input has
    // already ended. `stop` is looked at every few milliseconds (a signal handler raises it).
    JobInputStatus next(std::string &text, const std::atomic<bool> &stop);

    // The job handed out by next() is over: an end of input from now on is noted only.
    void jobEnded();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::string> jobs;
        JobInputStatus end = JobInputStatus::Complete; // Complete while the input is open
        bool running = false;
    };

    static void read(int fd, std::shared_ptr<State> state, engine::CancelToken &cancel);

    int m_fd;
    engine::CancelToken &m_cancel;
    std::shared_ptr<State> m_state;
};

} // namespace qm::worker

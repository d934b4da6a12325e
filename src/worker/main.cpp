// quillmoor-worker: carries out conversion jobs for Quillmoor in a process of its own, so a
// decoder that crashes ends one item, not the program. Jobs come on standard input one after the
// other (the lines of engine/JobWire.h, then "end"); progress, warnings and each job's result go
// to standard output as event lines. After a result it waits for the next job, so one process
// (and FFmpeg's start-up) serves many. The end of standard input between jobs ends it with exit
// status 0; status 2 means a job could not be read (the result says why).
//
// Stopping: SIGTERM or SIGINT, the end of standard input during a job (the parent closed it or
// went away), or the parent's death (PR_SET_PDEATHSIG) cancel the running job; it then removes
// its unfinished output, reports an aborted result and ends.

#include "worker/EventWriter.h"
#include "worker/JobInput.h"

#include "engine/EngineCodes.h"
#include "engine/JobWire.h"
#include "engine/Transcoder.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

using namespace qm;

namespace {

engine::CancelToken g_cancel;
std::atomic<bool> g_stop{false};

static_assert(std::atomic<bool>::is_always_lock_free, "the flags are set from a signal handler");

extern "C" void onStopSignal(int)
{
    g_stop.store(true);
    g_cancel.cancel();
}

void installSignals()
{
    // A write past the file-size limit fails with EFBIG and is reported like a full disk; a
    // parent that went away makes writes fail with EPIPE instead of ending the worker.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

const char *inputProblem(worker::JobInputStatus status)
{
    switch (status) {
    case worker::JobInputStatus::Closed:
    case worker::JobInputStatus::CutShort:
        return "The input ended before the job did.";
    case worker::JobInputStatus::TooLong:
        return "The job is longer than the worker takes.";
    case worker::JobInputStatus::ReadError:
        return "The input cannot be read.";
    case worker::JobInputStatus::Complete:
    case worker::JobInputStatus::Stopped:
        break;
    }
    return "";
}

} // namespace

int main(int argc, char **)
{
    if (argc > 1) {
        std::fputs("usage: quillmoor-worker < JOB\n"
                   "Carries out one conversion job for Quillmoor, which starts it.\n",
                   stderr);
        return 2;
    }
    installSignals();
    worker::EventWriter events(STDOUT_FILENO, g_cancel);
    worker::JobInput input(STDIN_FILENO, g_cancel);
    input.start();

    // The reading thread may still be blocked in read(): every way out is _exit(), no unwinding.
    for (bool first = true;; first = false) {
        std::string text;
        const worker::JobInputStatus status = input.next(text, g_stop);
        if (status == worker::JobInputStatus::Stopped)
            _exit(0);
        if (status == worker::JobInputStatus::Closed && !first)
            _exit(0); // the parent has no more jobs
        engine::Job job;
        std::string problem;
        if (status != worker::JobInputStatus::Complete)
            problem = inputProblem(status);
        else if (!engine::decodeJob(text, job, problem))
            problem = "The job cannot be read. " + problem;
        if (!problem.empty()) {
            engine::JobResult refused;
            refused.code = engine::CodeBadSettings;
            refused.message = "The conversion could not start.\r\n" + problem;
            events.result(refused);
            std::fprintf(stderr, "quillmoor-worker: %s\n", problem.c_str());
            _exit(2);
        }
        // A stop signal that came before next() reset the token still counts.
        if (g_stop.load())
            g_cancel.cancel();
        events.startJob();
        const engine::JobResult result = engine::runJob(job, events, g_cancel);
        input.jobEnded();
        events.result(result);
        if (g_cancel.isCancelled())
            _exit(0); // stopped by a signal, the end of the input or a parent that went away
    }
}

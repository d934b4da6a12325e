// quillmoor-worker: carries out one conversion job for Quillmoor in a process of its own, so a
// decoder that crashes ends one item, not the program. The job comes on standard input (the
// lines of engine/JobWire.h, then "end"); progress, warnings and the result go to standard
// output as event lines. Exit status 0 once the result is written, 2 when no job could be read.
//
// Stopping: SIGTERM or SIGINT, the end of standard input (the parent closed it or went away),
// or the parent's death (PR_SET_PDEATHSIG) cancel the job; it then removes its unfinished output
// and reports an aborted result.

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
#include <exception>
#include <string>

using namespace qm;

namespace {

engine::CancelToken g_cancel;

static_assert(std::atomic<bool>::is_always_lock_free, "the token is set from a signal handler");

extern "C" void onStopSignal(int) { g_cancel.cancel(); }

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

engine::JobResult runGuarded(const engine::Job &job, worker::EventWriter &events)
{
    engine::JobResult result;
    try {
        result = engine::runJob(job, events, g_cancel);
    } catch (const std::exception &e) {
        result.code = engine::CodeProcessing;
        result.message = std::string("Conversion failed.\r\n") + e.what();
    } catch (...) {
        result.code = engine::CodeProcessing;
        result.message = "Conversion failed.\r\nUnknown failure.";
    }
    return result;
}

const char *inputProblem(worker::JobInputStatus status)
{
    switch (status) {
    case worker::JobInputStatus::EndOfInput:
        return "The input ended before the job did.";
    case worker::JobInputStatus::TooLong:
        return "The job is longer than the worker takes.";
    case worker::JobInputStatus::ReadError:
        return "The input cannot be read.";
    case worker::JobInputStatus::Complete:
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

    std::string text;
    const worker::JobInputStatus status = worker::readJobText(STDIN_FILENO, text);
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

    worker::cancelWhenInputEnds(STDIN_FILENO, g_cancel);
    events.result(runGuarded(job, events));
    // The thread watching the input may still be blocked in read(): leave without unwinding.
    _exit(0);
}

// A stand-in for quillmoor-worker that misbehaves on purpose, for the runner's tests. It reads
// the job like the real worker, then does what QM_FAKE_WORKER_MODE says:
//   abort     ends itself with SIGABRT
//   silent    sends nothing and waits to be stopped
//   progress  sends one progress event, then waits to be stopped
//   garbage   sends a line that is not an event, then waits to be stopped
//   serve     serves jobs like the real worker without converting: each gets one progress event
//             and a successful result, and the end of its input between jobs ends it; a job
//             whose source is named "crash" gets the progress event, then SIGABRT
// Built with the tests only; never installed.

#include "engine/JobWire.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void waitToBeStopped()
{
    for (;;)
        ::pause();
}

void send(const std::string &line) { std::cout << line << std::flush; }

// Reads one job's text up to the end line; false when the input ends first.
bool readJob(std::string &text)
{
    text.clear();
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == qm::engine::kJobEndLine)
            return true;
        text += line + '\n';
    }
    return false;
}

int serve()
{
    std::string text;
    while (readJob(text)) {
        qm::engine::Job job;
        std::string error;
        if (!qm::engine::decodeJob(text, job, error))
            return 2;
        send(qm::engine::encodeProgress(50, 1.0, 25));
        const std::string::size_type slash = job.source.find_last_of('/');
        if (job.source.substr(slash == std::string::npos ? 0 : slash + 1) == "crash")
            std::abort();
        send(qm::engine::encodeResult(qm::engine::JobResult{}));
    }
    return 0;
}

} // namespace

int main()
{
    const char *mode = std::getenv("QM_FAKE_WORKER_MODE");
    const std::string wanted = mode ? mode : "";
    if (wanted == "serve")
        return serve();
    std::string text;
    readJob(text);
    if (wanted == "abort")
        std::abort();
    if (wanted == "progress")
        send(qm::engine::encodeProgress(7, 1.5, 25));
    else if (wanted == "garbage")
        send("this is not an event\n");
    else if (wanted != "silent")
        return 3;
    waitToBeStopped();
}

// A stand-in for quillmoor-worker that misbehaves on purpose, for the runner's tests. It reads
// the job like the real worker, then does what QM_FAKE_WORKER_MODE says:
//   abort     ends itself with SIGABRT
//   silent    sends nothing and waits to be stopped
//   progress  sends one progress event, then waits to be stopped
//   garbage   sends a line that is not an event, then waits to be stopped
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

} // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line) && line != qm::engine::kJobEndLine) {
    }
    const char *mode = std::getenv("QM_FAKE_WORKER_MODE");
    const std::string wanted = mode ? mode : "";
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

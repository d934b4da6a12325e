#include "worker/JobInput.h"

#include "engine/JobWire.h"

#include <unistd.h>

#include <cerrno>
#include <thread>

namespace qm::worker {

JobInputStatus readJobText(int fd, std::string &text)
{
    const std::string endLine = std::string(engine::kJobEndLine) + '\n';
    text.clear();
    size_t lineStart = 0; // where the line being read begins
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return JobInputStatus::ReadError;
        if (n == 0)
            return JobInputStatus::EndOfInput;
        const size_t before = text.size();
        text.append(buf, size_t(n));
        // Only the new bytes are looked at, so reading stays linear in the input.
        for (size_t i = before; i < text.size(); ++i) {
            if (text[i] != '\n')
                continue;
            if (text.compare(lineStart, i + 1 - lineStart, endLine) == 0) {
                text.resize(lineStart);
                return JobInputStatus::Complete;
            }
            lineStart = i + 1;
        }
        if (text.size() > kMaxJobBytes)
            return JobInputStatus::TooLong;
    }
}

void cancelWhenInputEnds(int fd, engine::CancelToken &cancel)
{
    std::thread([fd, &cancel] {
        char buf[256];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
        }
        cancel.cancel();
    }).detach();
}

} // namespace qm::worker

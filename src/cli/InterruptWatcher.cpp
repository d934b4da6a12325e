#include "InterruptWatcher.h"

#include "core/common/Interruption.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qm::cli {

namespace {

constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kInterruptedStatus = 1;

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_exitAtOnce{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and written in a signal handler");

extern "C" void onSignal(int signalNumber)
{
    // The interrupted code may be about to read errno (an EINTR loop): leave it as it was.
    const int savedErrno = errno;
    g_interrupted = true;
    requestInterrupt();
    if (g_exitAtOnce) {
        static const char message[] = "\nInterrupted.\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(kInterruptedStatus);
    }
    // The next one ends the program the usual way.
    std::signal(signalNumber, SIG_DFL);
    const char byte = 1;
    if (g_pipe[1] >= 0) [[maybe_unused]]
        const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        emit interrupted();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kWatchedSignals)
        sigaddset(&action.sa_mask, signalNumber);
    action.sa_flags = 0; // no SA_RESTART: a question waiting for input returns at once
    for (const int signalNumber : kWatchedSignals)
        sigaction(signalNumber, &action, nullptr);
}

InterruptWatcher::~InterruptWatcher()
{
    for (const int signalNumber : kWatchedSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool InterruptWatcher::wasInterrupted() { return g_interrupted; }

InterruptWatcher::ExitAtOnceScope::ExitAtOnceScope()
{
    g_exitAtOnce = true;
    // A signal that came just before is honoured here rather than lost.
    if (g_interrupted)
        onSignal(SIGINT);
}

InterruptWatcher::ExitAtOnceScope::~ExitAtOnceScope() { g_exitAtOnce = false; }

} // namespace qm::cli

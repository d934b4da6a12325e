/*
 * Installs handlers for SIGINT, SIGTERM and SIGHUP that raise the interrupt flag and forward the
 * signal number as one byte through a self-pipe. A QSocketNotifier watches the read end, so
 * received() is emitted later from the event loop.
 */
#include "core/app/TerminationSignals.h"

#include "core/common/Interruption.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// The write end of the pipe of the installed object; -1 when none.
volatile sig_atomic_t g_writeEnd = -1;

extern "C" void onTerminationSignal(int signalNumber)
{
    // write may change errno under the interrupted code, so errno is restored afterwards.
    const int savedErrno = errno;
    requestInterrupt();
    const int fd = g_writeEnd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a wake-up; nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // A second object, or a failed pipe, leaves everything untouched and isInstalled false.
    if (g_writeEnd >= 0 || ::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Published before sigaction, so a signal arriving right after installation finds the pipe.
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = true;
    for (int i = 0; i < 3; ++i)
        m_installed = ::sigaction(kSignals[i], &action, &m_previous[i]) == 0 && m_installed;
}

TerminationSignals::~TerminationSignals()
{
    if (m_pipe[1] < 0)
        return;
    // The old handlers go back before the pipe closes, so no late signal writes into a closed
    // descriptor.
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    g_writeEnd = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[64];
    ssize_t n;
    // The read end is non-blocking, so the loop stops once the pipe is drained.
    while ((n = ::read(m_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            emit received(bytes[i]);
    }
}

} // namespace qm

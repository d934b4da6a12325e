#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace qm {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal on the thread that made the object. The
// handler only raises the process-wide interrupt flag (core/common/Interruption.h), so that a
// long read stops, and writes one byte into a pipe that wakes the event loop; everything else
// happens in received(), on the event loop. One object at a time; the destructor puts the
// previous handlers back.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up (the signals then keep their
    // default action, which ends the program).
    bool isInstalled() const { return m_installed; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[3] = {};
    bool m_installed = false;
};

} // namespace qm

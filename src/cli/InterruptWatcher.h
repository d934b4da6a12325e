#pragma once

#include <QObject>

class QSocketNotifier;

namespace qm::cli {

// Turns the first Ctrl-C (SIGINT), SIGTERM or SIGHUP into the interrupted() signal on the event
// loop, so a run can be aborted cleanly and its unfinished file removed. The signal also raises
// the process-wide interrupt flag (core/common/Interruption.h) that long readers check. A second
// one ends the program at once.
class InterruptWatcher : public QObject {
    Q_OBJECT
public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

    // True once a signal arrived (also readable from code that blocks, such as a question).
    static bool wasInterrupted();

    // While one of these lives, the program has nothing to clean up (it is reading its input,
    // no output exists yet), so a signal ends it at once with "Interrupted." instead of waiting
    // for a read that may block in the kernel (a slow disk, a file held by another program) or
    // a reader that takes long. Not nested: one scope at a time.
    class ExitAtOnceScope {
    public:
        ExitAtOnceScope();
        ~ExitAtOnceScope();
        ExitAtOnceScope(const ExitAtOnceScope &) = delete;
        ExitAtOnceScope &operator=(const ExitAtOnceScope &) = delete;
    };

signals:
    void interrupted();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace qm::cli

#pragma once

#include <QObject>

class QSocketNotifier;

namespace qm::cli {

// Turns the first Ctrl-C (SIGINT) or SIGTERM into the interrupted() signal on the event loop,
// so a run can be aborted cleanly. A second one ends the program at once.
class InterruptWatcher : public QObject {
    Q_OBJECT
public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

    // True once a signal arrived (also readable from code that blocks, such as a question).
    static bool wasInterrupted();

signals:
    void interrupted();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace qm::cli

#pragma once

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

namespace qm {

// How many idle workers are kept for the next jobs at most.
inline constexpr int kMaxIdleWorkers = 4;
// A worker idle for this long is ended: a batch reuses its workers long before.
inline constexpr int kWorkerIdleLimitSeconds = 20;

// Worker processes (quillmoor-worker) that finished a job cleanly and wait for the next one, so
// a batch does not start a process and set FFmpeg up again for every item. Lives on the
// application's thread as a child of the application object, which ends the idle workers when
// it goes away. A worker is ended by closing its input (it leaves at once between jobs) and
// killed when it has not left after kWorkerStopGraceMs.
class WorkerPool final : public QObject {
    Q_OBJECT

public:
    // The pool, or nullptr without an application object or off its thread (the caller then
    // keeps its workers to itself).
    static WorkerPool *instance();

    // A running idle worker of `program`, or nullptr. Workers found dead are dropped.
    std::unique_ptr<QProcess> take(const QString &program);
    // Keeps a worker that finished a job cleanly (no connections left on it) for the next one.
    void giveBack(const QString &program, std::unique_ptr<QProcess> process);
    // Ends every idle worker and waits until they are gone.
    void clear();

    // The process ids of the idle workers, oldest first (for tests).
    QList<qint64> idlePids() const;
    std::chrono::milliseconds idleLimit() const { return m_idleLimit; }
    // For tests; applies to workers given back from now on.
    void setIdleLimit(std::chrono::milliseconds limit) { m_idleLimit = limit; }

    ~WorkerPool() override;

private:
    explicit WorkerPool(QObject *parent);

    struct Idle {
        QString program;
        QProcess *process; // owned
        QTimer *idleTimer; // a child of the process
    };

    Idle release(qsizetype index);
    void end(QProcess *process);
    void forget(QProcess *process);

    QList<Idle> m_idle;         // oldest first
    QList<QProcess *> m_ending; // input closed, waiting for them to leave
    std::chrono::milliseconds m_idleLimit{std::chrono::seconds(kWorkerIdleLimitSeconds)};
};

} // namespace qm

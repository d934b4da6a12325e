#include "core/conversion/WorkerPool.h"

#include "core/conversion/WorkerProcessRunner.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <sys/wait.h>

namespace qm {

namespace {

// True while the process has not ended, including an end the event loop has not seen yet (it
// looks without collecting the exit status, which stays for QProcess).
bool stillRuns(const QProcess &process)
{
    if (process.state() != QProcess::Running)
        return false;
    siginfo_t info{};
    if (::waitid(P_PID, id_t(process.processId()), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true; // not ours to look at: QProcess will tell
    return info.si_pid == 0;
}

} // namespace

WorkerPool *WorkerPool::instance()
{
    static QPointer<WorkerPool> pool;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!pool)
        pool = new WorkerPool(app);
    return pool;
}

WorkerPool::WorkerPool(QObject *parent) : QObject(parent) {}

WorkerPool::~WorkerPool() { clear(); }

std::unique_ptr<QProcess> WorkerPool::take(const QString &program)
{
    // The most recently used first: the oldest are the ones left to reach the idle limit.
    for (qsizetype i = m_idle.size() - 1; i >= 0; --i) {
        if (m_idle[i].program != program)
            continue;
        QProcess *process = release(i).process;
        // A worker that died meanwhile, or spoke without a job, is not trusted with one.
        if (!stillRuns(*process) || process->bytesAvailable() > 0) {
            end(process);
            continue;
        }
        return std::unique_ptr<QProcess>(process);
    }
    return nullptr;
}

void WorkerPool::giveBack(const QString &program, std::unique_ptr<QProcess> worker)
{
    QProcess *process = worker.release();
    if (process->state() != QProcess::Running) {
        process->deleteLater();
        return;
    }
    connect(process, &QProcess::finished, this, [this, process] { forget(process); });
    auto *idleTimer = new QTimer(process);
    idleTimer->setSingleShot(true);
    connect(idleTimer, &QTimer::timeout, this, [this, process] {
        for (qsizetype i = 0; i < m_idle.size(); ++i) {
            if (m_idle[i].process == process) {
                release(i);
                end(process);
                return;
            }
        }
    });
    idleTimer->start(m_idleLimit);
    m_idle.append(Idle{program, process, idleTimer});
    while (m_idle.size() > kMaxIdleWorkers)
        end(release(0).process);
}

WorkerPool::Idle WorkerPool::release(qsizetype index)
{
    const Idle idle = m_idle.takeAt(index);
    delete idle.idleTimer;
    disconnect(idle.process, nullptr, this, nullptr);
    return idle;
}

void WorkerPool::end(QProcess *process)
{
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    m_ending.append(process);
    connect(process, &QProcess::finished, this, [this, process] { forget(process); });
    // Between jobs the worker leaves as soon as its input ends.
    process->closeWriteChannel();
    QTimer::singleShot(kWorkerStopGraceMs, process, [process] { process->kill(); });
}

void WorkerPool::forget(QProcess *process)
{
    for (qsizetype i = 0; i < m_idle.size(); ++i) {
        if (m_idle[i].process == process) {
            release(i);
            break;
        }
    }
    m_ending.removeOne(process);
    disconnect(process, nullptr, this, nullptr);
    process->deleteLater();
}

void WorkerPool::clear()
{
    QList<QProcess *> all = m_ending;
    m_ending.clear();
    while (!m_idle.isEmpty())
        all.append(release(0).process);
    for (QProcess *process : all) {
        disconnect(process, nullptr, this, nullptr);
        process->closeWriteChannel();
    }
    for (QProcess *process : all) {
        if (!process->waitForFinished(kWorkerStopGraceMs)) {
            process->kill();
            process->waitForFinished(kWorkerStopGraceMs);
        }
        delete process;
    }
}

QList<qint64> WorkerPool::idlePids() const
{
    QList<qint64> pids;
    for (const Idle &idle : m_idle)
        pids.append(idle.process->processId());
    return pids;
}

} // namespace qm

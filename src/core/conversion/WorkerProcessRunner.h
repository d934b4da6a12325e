#pragma once

#include "core/conversion/ConversionRunner.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace qm {

// A worker that sends no event for this long is taken for hung: it is killed and the item fails.
inline constexpr int kWorkerSilenceLimitSeconds = 120;
// After cancel the worker gets this long to stop by itself (closed input, SIGTERM) before SIGKILL.
inline constexpr int kWorkerStopGraceMs = 5000;
// The longest event line taken from a worker; a longer one is a broken worker.
inline constexpr qsizetype kMaxWorkerLineBytes = 1 << 20;

// Carries out one job in a worker process (quillmoor-worker): the job goes to its standard
// input, its event lines come back on standard output and are handed on as queued calls on the
// context's thread. A worker that dies or falls silent without a result ends the job with
// engine::CodeProcessing and "The conversion stopped unexpectedly: <why>.", and its temporary
// output is removed. Must be made and used on the context's thread.
//
// On the application's thread, workers are reused (WorkerPool): the runner takes an idle worker
// of the same program when there is one, and gives its worker back once the job ended with a
// result (success or an engine error). A worker that was cancelled, died, fell silent or sent a
// broken line is never given back. A reused worker that dies before it said anything about the
// job is taken for one that died while idle: the job goes to a fresh worker.
class WorkerProcessRunner final : public ConversionRunner {
public:
    WorkerProcessRunner(
        const QString &program, const engine::Job &job, Events events, QObject *context,
        std::chrono::milliseconds silenceLimit = std::chrono::seconds(kWorkerSilenceLimitSeconds));
    ~WorkerProcessRunner() override; // cancels and waits for the worker

    void cancel() override;
    // The worker's process id while it runs the job, else 0 (for tests that end it from outside).
    qint64 workerPid() const;

    // Where the worker program is: $QUILLMOOR_WORKER, next to the running program, the install's
    // libexec folder, the build tree. Empty when none holds an executable file.
    static QString findWorkerProgram();

private:
    void startWorker();
    void connectWorker();
    void sendJob();
    void readEvents();
    void jobDone();
    void handleLine(const QByteArray &line);
    void onWorkerEnded(int exitCode, QProcess::ExitStatus status);
    void onStartFailed();
    void failBrokenWorker(const QString &why, const QString &details);
    void removeTemporaryOutput();
    void post(std::function<void()> call);
    void postFinished(int code, bool aborted, const QString &message);

    QString m_program;
    engine::Job m_job;
    Events m_events;
    QObject *m_context;
    std::chrono::milliseconds m_silenceLimit;
    std::unique_ptr<QProcess> m_process;
    QTimer m_silenceTimer;
    QTimer m_killTimer;
    QByteArray m_pending;    // received bytes not yet ended by a line break
    qsizetype m_scanned = 0; // bytes of m_pending already searched for a line break
    bool m_cancelled = false;
    bool m_reused = false; // the worker came from the pool
    bool m_heard = false;  // the worker sent a line about this job
    bool m_finishedPosted = false;
    // Why the worker had to be stopped by the runner (silence, a broken line), if it was.
    std::optional<QString> m_brokenWhy;
    QString m_brokenDetails;
    struct Result {
        int code = 0;
        bool aborted = false;
        QString message;
    };
    std::optional<Result> m_result;
};

// The summary and details of a worker that ended without a result: "signal 11 (segmentation
// fault)" or "exit status 3".
QString workerEndText(int exitCode, QProcess::ExitStatus status);

} // namespace qm

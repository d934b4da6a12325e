/*
 * Runs one conversion job in a separate worker program and turns its line-based replies into
 * queued callbacks. The constructor takes a pooled worker or starts a new one, writes the encoded
 * job, and arms a silence timer that every received line restarts. readEvents splits standard
 * output into lines for handleLine. A Result line leads to jobDone, which either returns the
 * worker to WorkerPool or closes its input so it exits. onWorkerEnded and onStartFailed report
 * every other end, and postFinished lets only the first finished report through.
 */
#include "core/conversion/WorkerProcessRunner.h"

#include "core/conversion/WorkerPool.h"

#include "engine/EngineCodes.h"
#include "engine/JobWire.h"
#include "engine/OutputFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <csignal>
#include <cstring>

namespace qm {

namespace {

const char kWorkerName[] = "quillmoor-worker";

// Maps the signal numbers a worker is likely to die of to short readable names for the failure
// message.
QString signalName(int number)
{
    struct Name {
        int number;
        const char *text;
    };
    static const Name kNames[] = {
        {SIGSEGV, "segmentation fault"},
        {SIGABRT, "aborted"},
        {SIGKILL, "killed"},
        {SIGTERM, "terminated"},
        {SIGBUS, "bus error"},
        {SIGFPE, "floating point exception"},
        {SIGILL, "illegal instruction"},
        {SIGINT, "interrupt"},
        {SIGHUP, "hangup"},
        {SIGPIPE, "broken pipe"},
        {SIGXFSZ, "file size limit exceeded"},
        {SIGXCPU, "CPU time limit exceeded"},
        {SIGSYS, "bad system call"},
        {SIGTRAP, "trace/breakpoint trap"},
    };
    for (const Name &name : kNames) {
        if (name.number == number)
            return QString::fromLatin1(name.text);
    }
    // Any signal missing from the table still gets a name, so the message never has an empty gap.
    return QStringLiteral("unknown signal");
}

// An empty candidate, such as an unset environment variable, is rejected before QFileInfo sees it.
bool isExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Prints milliseconds as seconds, so 1500 becomes "1.5" and 120000 becomes "120".
QString secondsText(std::chrono::milliseconds span)
{
    return QString::number(double(span.count()) / 1000.0);
}

} // namespace

// On a crash the exit code is read as the signal number, giving "signal 11 (segmentation fault)".
// A normal exit gives "exit status 3".
QString workerEndText(int exitCode, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit)
        return QStringLiteral("signal %1 (%2)").arg(exitCode).arg(signalName(exitCode));
    return QStringLiteral("exit status %1").arg(exitCode);
}

QString WorkerProcessRunner::findWorkerProgram()
{
    QStringList candidates;
    // The environment variable comes first, so it overrides every built-in location.
    candidates << qEnvironmentVariable("QUILLMOOR_WORKER");
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath();
        candidates << here + QLatin1Char('/') + QLatin1String(kWorkerName);
#ifdef QM_WORKER_LIBEXEC_DIR
        candidates << here + QStringLiteral("/../" QM_WORKER_LIBEXEC_DIR "/") +
                          QLatin1String(kWorkerName);
#endif
    }
#ifdef QM_WORKER_FULL_LIBEXEC_DIR
    candidates << QStringLiteral(QM_WORKER_FULL_LIBEXEC_DIR "/") + QLatin1String(kWorkerName);
#endif
#ifdef QM_WORKER_BUILD_PATH
    candidates << QStringLiteral(QM_WORKER_BUILD_PATH);
#endif
    // The first candidate that is an executable file wins and is returned as an absolute path.
    for (const QString &path : candidates) {
        if (isExecutableFile(path))
            return QFileInfo(path).absoluteFilePath();
    }
    return {};
}

// Both timers are wired before a worker exists, because sendJob starts the silence timer in either
// branch below.
WorkerProcessRunner::WorkerProcessRunner(const QString &program, const engine::Job &job,
                                         Events events, QObject *context,
                                         std::chrono::milliseconds silenceLimit)
    : m_program(program), m_job(job), m_events(std::move(events)), m_context(context),
      m_silenceLimit(silenceLimit)
{
    m_silenceTimer.setSingleShot(true);
    m_silenceTimer.setInterval(m_silenceLimit);
    QObject::connect(&m_silenceTimer, &QTimer::timeout, [this] {
        failBrokenWorker(QStringLiteral("no progress for %1 s").arg(secondsText(m_silenceLimit)),
                         QStringLiteral("The worker process sent no news and was stopped."));
    });
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(kWorkerStopGraceMs);
    // Started only by cancel, after the worker was asked to stop by closing its input and sending
    // a terminate signal.
    QObject::connect(&m_killTimer, &QTimer::timeout, [this] { m_process->kill(); });

    // Off the application's thread there is no pool, so a fresh worker is always started.
    if (WorkerPool *pool = WorkerPool::instance())
        m_process = pool->take(m_program);
    // Remembered so that a pooled worker dying before its first line can be replaced once.
    m_reused = bool(m_process);
    if (m_reused)
        connectWorker();
    else
        startWorker();
    sendJob();
}

void WorkerProcessRunner::startWorker()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_program);
    // The worker's own complaints (it has few) go where this program's go.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connectWorker();
    m_process->start(QIODevice::ReadWrite);
}

void WorkerProcessRunner::connectWorker()
{
    QProcess *process = m_process.get();
    QObject::connect(process, &QProcess::readyReadStandardOutput, [this] { readEvents(); });
    QObject::connect(
        process, &QProcess::finished,
        [this](int exitCode, QProcess::ExitStatus status) { onWorkerEnded(exitCode, status); });
    // Only a failed start is handled here. Every other end arrives through finished.
    QObject::connect(process, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onStartFailed();
    });
}

void WorkerProcessRunner::sendJob()
{
    // The silence timer starts from the moment the job is written.
    const std::string text = engine::encodeJob(m_job);
    m_process->write(text.data(), qint64(text.size()));
    m_silenceTimer.start();
}

// Stops the worker without reporting anything. Leftovers are removed only when no result arrived,
// because a result means the worker handled its own output.
WorkerProcessRunner::~WorkerProcessRunner()
{
    m_silenceTimer.stop();
    m_killTimer.stop();
    // m_process is empty once jobDone has handed the worker to the pool.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // No news is handed on from here: the runner is going away.
    m_process->disconnect();
    m_process->closeWriteChannel();
    m_process->terminate();
    if (!m_process->waitForFinished(kWorkerStopGraceMs)) {
        m_process->kill();
        m_process->waitForFinished(kWorkerStopGraceMs);
    }
    if (!m_result)
        removeTemporaryOutput();
}

// A second cancel does nothing. If the worker has already ended, the flag alone makes the report
// an abort.
void WorkerProcessRunner::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // Either tells the worker to stop; it then removes its unfinished output and reports.
    m_process->closeWriteChannel();
    m_process->terminate();
    // If the worker has not left within kWorkerStopGraceMs, the kill timer sends SIGKILL.
    m_killTimer.start();
}

qint64 WorkerProcessRunner::workerPid() const
{
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

// Splits buffered output into lines. For example, "a\nb" hands on "a" and keeps "b" with m_scanned
// 1. A later "c\n" makes "bc\n", and the search starts at offset 1 and hands on "bc".
void WorkerProcessRunner::readEvents()
{
    m_pending += m_process->readAllStandardOutput();
    qsizetype lineStart = 0;
    // Only bytes not searched before are searched, so reading stays linear in the output.
    for (qsizetype end = m_pending.indexOf('\n', m_scanned); end >= 0;
         end = m_pending.indexOf('\n', lineStart)) {
        handleLine(m_pending.mid(lineStart, end - lineStart));
        lineStart = end + 1;
    }
    if (lineStart > 0)
        m_pending.remove(0, lineStart);
    m_scanned = m_pending.size();
    // A result ends the job at once, and any bytes read after it are ignored by handleLine.
    if (m_result) {
        jobDone();
        return;
    }
    // Complete lines were removed first, so only an unterminated remainder can exceed the limit.
    if (m_pending.size() > kMaxWorkerLineBytes) {
        m_pending.clear();
        m_scanned = 0;
        failBrokenWorker(QStringLiteral("its news cannot be read"),
                         QStringLiteral("The worker process sent a line longer than %1 bytes.")
                             .arg(kMaxWorkerLineBytes));
    }
}

void WorkerProcessRunner::handleLine(const QByteArray &line)
{
    // After a result, or once the worker is being killed, later lines are neither decoded nor
    // counted as news.
    if (m_result || m_brokenWhy)
        return; // nothing counts after the result or once the worker is being stopped
    // Set before decoding, so even an unreadable line rules out the retry for a pooled worker that
    // died idle.
    m_heard = true;
    m_silenceTimer.start();
    engine::JobEvent event;
    std::string error;
    if (!engine::decodeEvent(std::string_view(line.constData(), size_t(line.size())), event,
                             error)) {
        failBrokenWorker(QStringLiteral("its news cannot be read"), QString::fromStdString(error));
        return;
    }
    switch (event.kind) {
    case engine::JobEvent::Kind::Progress:
        // The callback and event are copied into the queued call, so it never reaches back into
        // the runner.
        post([progress = m_events.progress, event] {
            if (progress)
                progress(event.percent, event.position, event.fps);
        });
        break;
    case engine::JobEvent::Kind::Warning:
        post([warning = m_events.warning, code = event.code,
              text = QString::fromStdString(event.message)] {
            if (warning)
                warning(code, text);
        });
        break;
    case engine::JobEvent::Kind::Result:
        // Only stored here. readEvents calls jobDone after the whole batch of lines.
        m_result = Result{event.code, event.aborted, QString::fromStdString(event.message)};
        break;
    }
}

void WorkerProcessRunner::jobDone()
{
    // When the worker has already ended, onWorkerEnded sees m_result and reports it.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return; // it has ended already: onWorkerEnded reports
    WorkerPool *pool = WorkerPool::instance();
    // A worker that was stopped leaves by itself after its result.
    if (m_cancelled || m_brokenWhy || m_result->aborted || !pool) {
        // Not to be reused: it leaves once its input ends, and onWorkerEnded reports.
        m_process->closeWriteChannel();
        return;
    }
    m_silenceTimer.stop();
    m_killTimer.stop();
    // Drops the runner's connections, because the pool expects a worker with none left on it.
    m_process->disconnect();
    // After the move m_process is empty, so the destructor and later handlers leave the worker
    // alone.
    pool->giveBack(m_program, std::move(m_process));
    postFinished(m_result->code, m_result->aborted, m_result->message);
}

void WorkerProcessRunner::failBrokenWorker(const QString &why, const QString &details)
{
    // Acts only once, and only on a running worker.
    if (m_brokenWhy || !m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_brokenWhy = why;
    m_brokenDetails = details;
    // The kill leads to finished, where m_brokenWhy becomes the failure reason.
    m_process->kill();
}

void WorkerProcessRunner::onWorkerEnded(int exitCode, QProcess::ExitStatus status)
{
    m_silenceTimer.stop();
    m_killTimer.stop();
    // Lines still buffered when the worker exits are read first. jobDone then returns at once
    // because the process has ended.
    readEvents();
    // A result that arrived before the end wins over cancel, silence or a crash.
    if (m_result) {
        postFinished(m_result->code, m_result->aborted, m_result->message);
        return;
    }
    // The worker left its temporary output behind; now that it is gone, the file can go.
    removeTemporaryOutput();
    // A pooled worker that ended without a single line about this job was taken to have died while
    // idle. The job is sent again, once, to a fresh worker.
    if (m_reused && !m_heard && !m_cancelled && !m_brokenWhy) {
        // An idle worker that died before it took the job: the job goes to a fresh one.
        m_reused = false;
        m_process->disconnect();
        // Deleted later because this call is still inside the dead process's finished signal.
        m_process.release()->deleteLater(); // it is emitting the signal that brought us here
        m_pending.clear();
        m_scanned = 0;
        startWorker();
        sendJob();
        return;
    }
    // A cancelled job without a result is reported as aborted with CodeOk, whatever the exit.
    if (m_cancelled) {
        postFinished(engine::CodeOk, true, QString());
        return;
    }
    // For example: "The conversion stopped unexpectedly: signal 9 (killed).\r\nThe worker process
    // ended before the conversion did. File: <source>".
    const QString why = m_brokenWhy ? *m_brokenWhy : workerEndText(exitCode, status);
    const QString details =
        m_brokenWhy ? m_brokenDetails
                    : QStringLiteral("The worker process ended before the conversion did.");
    postFinished(engine::CodeProcessing, false,
                 QStringLiteral("The conversion stopped unexpectedly: %1.\r\n%2 File: %3")
                     .arg(why, details, QString::fromStdString(m_job.source)));
}

// No worker ever ran, so there are no events or leftovers to deal with.
void WorkerProcessRunner::onStartFailed()
{
    m_silenceTimer.stop();
    if (m_cancelled) {
        postFinished(engine::CodeOk, true, QString());
        return;
    }
    // QProcess's error text and program path tell the user which binary could not be run.
    postFinished(engine::CodeProcessing, false,
                 QStringLiteral("The conversion could not start.\r\nThe worker program cannot "
                                "be run: %1. Program: %2")
                     .arg(m_process->errorString(), m_process->program()));
}

// Passes the destination's folder to removeLeftovers. "a.mp4" gives ".", "/out.mp4" gives "/", and
// "/x/y/out.mp4" gives "/x/y".
void WorkerProcessRunner::removeTemporaryOutput()
{
    const std::string &destination = m_job.destination;
    const size_t slash = destination.find_last_of('/');
    if (slash == std::string::npos)
        engine::OutputFile::removeLeftovers(".");
    else
        engine::OutputFile::removeLeftovers(slash == 0 ? "/" : destination.substr(0, slash));
}

// Queued, so each callback runs later on the context's thread, never inside the QProcess signal.
void WorkerProcessRunner::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
}

void WorkerProcessRunner::postFinished(int code, bool aborted, const QString &message)
{
    // Several paths can reach this point for one job, but only the first report is posted.
    if (m_finishedPosted)
        return;
    m_finishedPosted = true;
    post([finished = m_events.finished, code, aborted, message] {
        if (finished)
            finished(code, aborted, message);
    });
}

} // namespace qm

/*
 * Runs conversion jobs through WorkerProcessRunner, which gives each engine::Job to a separate
 * worker process and reports progress and the finish through its events. Tests use either the
 * built worker, which converts clips made by makeClip, or a fake one whose behaviour
 * QM_FAKE_WORKER_MODE selects. RunnerHarness owns one runner and records its events. FreshPool
 * empties WorkerPool before and after a test, because idle workers outlive their runner and can
 * serve the next job. The last test talks to a worker directly through encodeJob and decodeEvent:
 * it queues jobs read from its input and exits when that input closes.
 */
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/conversion/ConversionEngine.h"
#include "core/conversion/WorkerPool.h"
#include "core/conversion/WorkerProcessRunner.h"
#include "engine/EngineCodes.h"
#include "engine/JobWire.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <vector>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {

// Both program paths come from build macros.
const QString kFakeWorker = QStringLiteral(QM_FAKE_WORKER);
const QString kRealWorker = QStringLiteral(QM_REAL_WORKER);

// Runs one job through a WorkerProcessRunner and records its news; the runner is destroyed
// inside `finished`, as the engine does.
struct RunnerHarness {
    // context is declared before runner, so the runner is destroyed first when a harness goes.
    QObject context;
    QList<int> percents;
    int finishedCount = 0;
    int code = -1;
    bool aborted = false;
    QString message;
    // Runs inside each progress event; tests use it to kill or cancel mid-item.
    std::function<void()> onProgress;
    std::unique_ptr<WorkerProcessRunner> runner;

    void
    start(const QString &program, const engine::Job &job,
          std::chrono::milliseconds silenceLimit = std::chrono::seconds(kWorkerSilenceLimitSeconds))
    {
        ConversionRunner::Events events;
        events.progress = [this](int percent, double, double) {
            percents << percent;
            if (onProgress)
                onProgress();
        };
        events.finished = [this](int c, bool a, const QString &m) {
            ++finishedCount;
            code = c;
            aborted = a;
            message = m;
            // The runner is destroyed from inside its own finished callback. harness.runner is
            // then null, which onProgress checks.
            runner.reset();
        };
        runner = std::make_unique<WorkerProcessRunner>(program, job, std::move(events), &context,
                                                       silenceLimit);
    }

    void waitForFinished()
    {
        ASSERT_TRUE(waitUntil([this] { return finishedCount > 0; })) << "no finished came";
        // Posted events are flushed before the count is checked, so a late second finished would
        // still be counted.
        flushPostedEvents();
        EXPECT_EQ(finishedCount, 1);
    }
};

engine::Job jobFor(const QString &source, const QString &destination)
{
    engine::Job job;
    job.convertTo = 1; // AVI
    job.source = source.toStdString();
    job.destination = destination.toStdString();
    return job;
}

QStringList filesIn(const QString &dir)
{
    // Hidden and system entries are listed too, so a leftover temporary file can't stay unseen.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString unexpectedStop(const QString &why)
{
    // The exact opening every unexpected-stop message is expected to have.
    return QStringLiteral("The conversion stopped unexpectedly: %1.\r\n").arg(why);
}

// Starts and ends a test with no idle worker, the usual idle limit and no fake worker mode, so
// workers kept by one test never serve another.
struct FreshPool {
    // The pool is one shared instance, so its state carries from test to test unless cleared.
    WorkerPool *pool = WorkerPool::instance();

    explicit FreshPool(const char *fakeMode = nullptr)
    {
        pool->clear();
        // The mode is set before any worker starts, so the workers started by QProcess inherit it
        // in their environment.
        if (fakeMode)
            qputenv("QM_FAKE_WORKER_MODE", fakeMode);
    }
    ~FreshPool()
    {
        pool->clear();
        // Undoes any idle limit a test changed.
        pool->setIdleLimit(std::chrono::seconds(kWorkerIdleLimitSeconds));
        qunsetenv("QM_FAKE_WORKER_MODE");
    }
};

// Runs one job to its end and gives its finished code (-1 when none came).
int runJob(const QString &program, const engine::Job &job, QString *message = nullptr)
{
    RunnerHarness harness;
    harness.start(program, job);
    harness.waitForFinished();
    if (message)
        *message = harness.message;
    return harness.code;
}

// Signal 0 only checks whether the pid exists; ESRCH means no such process is left.
bool processGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

} // namespace

TEST(WorkerProcessRunner, RealWorkerConvertsAClip)
{
    const QString dir = scratchDir();
    const QString out = dir + "/clip.avi";
    RunnerHarness harness;
    harness.start(kRealWorker, jobFor(makeClip("worker-clip.mp4", 2.0), out));
    harness.waitForFinished();
    EXPECT_EQ(harness.code, engine::CodeOk) << harness.message.toStdString();
    EXPECT_FALSE(harness.aborted);
    ASSERT_FALSE(harness.percents.isEmpty());
    EXPECT_EQ(harness.percents.last(), 100);
    EXPECT_EQ(ffprobeSummary(out), "mpeg4 320x240 mp3");
    // No temporary file remains beside the finished output.
    EXPECT_EQ(filesIn(dir), QStringList{"clip.avi"});
}

TEST(WorkerProcessRunner, KilledWorkerFailsClearlyLeavesNoTemporaryFileAndTheOlderFile)
{
    const QString dir = scratchDir();
    const QString out = dir + "/older.avi";
    {
        QFile older(out);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older file");
    }
    // A 20-second clip on one thread keeps the item running long enough to kill it mid-way.
    engine::Job job = jobFor(makeClip("worker-long.mp4", 20.0), out);
    // With Replace, the worker writes a temporary output next to the older file, which must
    // survive the crash.
    job.existingDestination = engine::ExistingDestination::Replace;
    job.threads = 1;

    RunnerHarness harness;
    int filesAtKill = 0;
    // Kills on the first progress only: filesAtKill is nonzero after that, and a null runner means
    // the item already ended.
    harness.onProgress = [&] {
        if (filesAtKill || !harness.runner)
            return;
        filesAtKill = int(filesIn(dir).size()); // the older file and the worker's temporary one
        ::kill(pid_t(harness.runner->workerPid()), SIGKILL);
    };
    harness.start(kRealWorker, job);
    harness.waitForFinished();
    EXPECT_EQ(filesAtKill, 2) << "killed mid-item, while its temporary output existed";
    // A killed worker fails the item with CodeProcessing, is not treated as aborted and names the
    // source at the end of its message.
    EXPECT_EQ(harness.code, engine::CodeProcessing);
    EXPECT_FALSE(harness.aborted);
    EXPECT_TRUE(harness.message.startsWith(unexpectedStop("signal 9 (killed)")))
        << harness.message.toStdString();
    EXPECT_TRUE(harness.message.endsWith("File: " + QString::fromStdString(job.source)));
    EXPECT_EQ(filesIn(dir), QStringList{"older.avi"});
    EXPECT_EQ(contentOf(out), "older file");
}

TEST(WorkerProcessRunner, CancelStopsARealWorkerAndLeavesNothing)
{
    const QString dir = scratchDir();
    RunnerHarness harness;
    // Cancelling on the first progress gives CodeOk with aborted set, an empty message and no
    // files left.
    harness.onProgress = [&] {
        if (harness.runner)
            harness.runner->cancel();
    };
    engine::Job job = jobFor(makeClip("worker-long.mp4", 20.0), dir + "/stopped.avi");
    job.threads = 1;
    harness.start(kRealWorker, job);
    harness.waitForFinished();
    EXPECT_EQ(harness.code, engine::CodeOk);
    EXPECT_TRUE(harness.aborted);
    EXPECT_TRUE(harness.message.isEmpty()) << harness.message.toStdString();
    EXPECT_TRUE(filesIn(dir).isEmpty()) << filesIn(dir).join(' ').toStdString();
}

TEST(WorkerProcessRunner, BrokenWorkersEndTheItemWithAClearReason)
{
    struct Case {
        const char *mode;
        QString why;
        QList<int> percents;
    };
    // "silent" sends nothing and "progress" sends 7 and then stops; both reach the 300 ms limit.
    // "garbage" sends news that cannot be decoded.
    const QList<Case> cases = {
        {"abort", "signal 6 (aborted)", {}},        {"unknown", "exit status 3", {}},
        {"silent", "no progress for 0.3 s", {}},    {"progress", "no progress for 0.3 s", {7}},
        {"garbage", "its news cannot be read", {}},
    };
    const QString dir = scratchDir();
    for (const Case &c : cases) {
        qputenv("QM_FAKE_WORKER_MODE", c.mode);
        RunnerHarness harness;
        harness.start(kFakeWorker, jobFor(dir + "/in.mp4", dir + "/out.avi"), 300ms);
        harness.waitForFinished();
        EXPECT_EQ(harness.code, engine::CodeProcessing) << c.mode;
        EXPECT_FALSE(harness.aborted) << c.mode;
        EXPECT_TRUE(harness.message.startsWith(unexpectedStop(c.why)))
            << c.mode << ": " << harness.message.toStdString();
        EXPECT_EQ(harness.percents, c.percents) << c.mode;
    }
    qunsetenv("QM_FAKE_WORKER_MODE");
}

TEST(WorkerProcessRunner, CancelEndsAWorkerThatIgnoresItsInput)
{
    // The silent worker ignores its closed input: the runner's SIGTERM ends it.
    qputenv("QM_FAKE_WORKER_MODE", "silent");
    const QString dir = scratchDir();
    RunnerHarness harness;
    harness.start(kFakeWorker, jobFor(dir + "/in.mp4", dir + "/out.avi"));
    // Waits for a real pid, so cancel meets a running worker rather than one still starting.
    ASSERT_TRUE(waitUntil([&] { return harness.runner && harness.runner->workerPid() > 0; }));
    harness.runner->cancel();
    harness.waitForFinished();
    qunsetenv("QM_FAKE_WORKER_MODE");
    EXPECT_EQ(harness.code, engine::CodeOk);
    EXPECT_TRUE(harness.aborted);
}

TEST(WorkerProcessRunner, AMissingWorkerProgramFailsTheItem)
{
    const QString dir = scratchDir();
    RunnerHarness harness;
    // A program that does not exist fails at start with its own message.
    harness.start(dir + "/no-such-worker", jobFor(dir + "/in.mp4", dir + "/out.avi"));
    harness.waitForFinished();
    EXPECT_EQ(harness.code, engine::CodeProcessing);
    EXPECT_TRUE(harness.message.startsWith("The conversion could not start.\r\n"))
        << harness.message.toStdString();
}

TEST(WorkerProcessRunner, TheEngineReportsACrashedWorkerAsAnErrorThenDone)
{
    // The default maker finds the build tree's worker; a crashing one reaches the engine's
    // error event like any engine failure, so the run logs it as usual.
    EXPECT_FALSE(WorkerProcessRunner::findWorkerProgram().isEmpty());
    qputenv("QM_FAKE_WORKER_MODE", "abort");
    // Every runner the engine makes now runs the aborting fake worker. The maker is reset before
    // the assertions below, so an ASSERT that returns early can't leave it in place.
    setConversionRunnerMaker([](const engine::Job &job, ConversionRunner::Events events,
                                QObject *context) -> std::unique_ptr<ConversionRunner> {
        return std::make_unique<WorkerProcessRunner>(kFakeWorker, job, std::move(events), context);
    });
    const QString dir = scratchDir();
    ConversionEngine engine;
    QSignalSpy errors(&engine, &ConversionEngine::error);
    QSignalSpy dones(&engine, &ConversionEngine::done);
    engine.startConvert(jobFor(dir + "/in.mp4", dir + "/out.avi"));
    EXPECT_TRUE(waitForSignal(dones));
    flushPostedEvents();
    setConversionRunnerMaker({});
    qunsetenv("QM_FAKE_WORKER_MODE");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toInt(), engine::CodeProcessing);
    EXPECT_TRUE(errors[0][1].toString().startsWith(unexpectedStop("signal 6 (aborted)")));
    EXPECT_EQ(dones.size(), 1);
    // A failed item leaves the engine with no destination file.
    EXPECT_TRUE(engine.destinationFile().isEmpty());
}

TEST(WorkerProcessRunner, OneWorkerConvertsJobsOneAfterTheOther)
{
    FreshPool fresh;
    const QString dir = scratchDir();
    const QString source = makeClip("worker-clip.mp4", 2.0);
    QList<qint64> pids;
    for (const QString name : {"first.avi", "second.avi"}) {
        QString message;
        EXPECT_EQ(runJob(kRealWorker, jobFor(source, dir + "/" + name), &message), engine::CodeOk)
            << message.toStdString();
        EXPECT_EQ(ffprobeSummary(dir + "/" + name), "mpeg4 320x240 mp3") << name.toStdString();
        // After each job the pool holds exactly one idle worker; the same pid both times shows it
        // was reused.
        pids << fresh.pool->idlePids();
    }
    ASSERT_EQ(pids.size(), 2);
    EXPECT_EQ(pids[0], pids[1]) << "the second job went to the idle worker";
    EXPECT_EQ(filesIn(dir), (QStringList{"first.avi", "second.avi"}));
}

TEST(WorkerProcessRunner, AWorkerThatCrashedOrDiedIdleIsNotReused)
{
    // In "serve" mode the fake worker stays alive after a job, so the pool can keep it idle.
    FreshPool fresh("serve");
    const QString dir = scratchDir();
    const engine::Job good = jobFor(dir + "/in.mp4", dir + "/out.avi");

    // Crashed in the middle of a job: the item fails, the next job gets a fresh worker.
    ASSERT_EQ(runJob(kFakeWorker, good), engine::CodeOk);
    const QList<qint64> first = fresh.pool->idlePids();
    ASSERT_EQ(first.size(), 1);
    // The "/crash" source makes the serving fake abort mid-job.
    QString message;
    EXPECT_EQ(runJob(kFakeWorker, jobFor(dir + "/crash", dir + "/out.avi"), &message),
              engine::CodeProcessing);
    EXPECT_TRUE(message.startsWith(unexpectedStop("signal 6 (aborted)"))) << message.toStdString();
    // A crashed worker is not kept idle, so the next job starts a new process.
    EXPECT_TRUE(fresh.pool->idlePids().isEmpty());
    EXPECT_EQ(runJob(kFakeWorker, good), engine::CodeOk);
    const QList<qint64> second = fresh.pool->idlePids();
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(second[0], first[0]);

    // Killed while idle, the pool seeing it end or not yet: the next job does not fail.
    for (const bool seenEnded : {false, true}) {
        // value(0) gives 0 when no worker is idle, which the ASSERT_GT catches.
        const qint64 idle = fresh.pool->idlePids().value(0);
        ASSERT_GT(idle, 0);
        ::kill(pid_t(idle), SIGKILL);
        // Without the wait, the next job may be given the dead worker; it must still succeed on a
        // new one.
        if (seenEnded) {
            ASSERT_TRUE(waitUntil([&] { return fresh.pool->idlePids().isEmpty(); }));
        }
        EXPECT_EQ(runJob(kFakeWorker, good, &message), engine::CodeOk)
            << seenEnded << ": " << message.toStdString();
        const QList<qint64> now = fresh.pool->idlePids();
        ASSERT_EQ(now.size(), 1) << seenEnded;
        EXPECT_NE(now[0], idle) << seenEnded;
    }
}

TEST(WorkerProcessRunner, IdleWorkersAreFewAndEndAfterTheIdleLimitOrWhenCleared)
{
    FreshPool fresh("serve");
    const QString dir = scratchDir();

    // Five jobs at once start five workers; four stay for the next jobs.
    std::vector<std::unique_ptr<RunnerHarness>> harnesses;
    // All kMaxIdleWorkers + 1 jobs start before any wait, so they run at once on separate workers.
    for (int i = 0; i < kMaxIdleWorkers + 1; ++i) {
        harnesses.push_back(std::make_unique<RunnerHarness>());
        harnesses.back()->start(kFakeWorker, jobFor(dir + "/in.mp4", dir + "/out.avi"));
    }
    for (const auto &harness : harnesses) {
        harness->waitForFinished();
        EXPECT_EQ(harness->code, engine::CodeOk);
    }
    const QList<qint64> kept = fresh.pool->idlePids();
    // Only kMaxIdleWorkers of them are kept; the extra one is not.
    EXPECT_EQ(kept.size(), kMaxIdleWorkers);

    // Cleared: every idle worker has ended when clear() returns.
    fresh.pool->clear();
    EXPECT_TRUE(fresh.pool->idlePids().isEmpty());
    for (const qint64 pid : kept)
        EXPECT_TRUE(processGone(pid)) << pid;

    // Idle past the limit: ended.
    fresh.pool->setIdleLimit(200ms);
    ASSERT_EQ(runJob(kFakeWorker, jobFor(dir + "/in.mp4", dir + "/out.avi")), engine::CodeOk);
    const QList<qint64> idle = fresh.pool->idlePids();
    ASSERT_EQ(idle.size(), 1);
    EXPECT_TRUE(
        waitUntil([&] { return fresh.pool->idlePids().isEmpty() && processGone(idle[0]); }));
}

TEST(WorkerProcessRunner, TheWorkerServesQueuedJobsAndLeavesWhenItsInputEnds)
{
    // Both jobs are written at once: the second waits in the worker's queue for the first.
    const QString dir = scratchDir();
    const QString source = makeClip("worker-clip.mp4", 2.0);
    QProcess worker;
    worker.start(kRealWorker);
    ASSERT_TRUE(worker.waitForStarted());
    for (const QString name : {"one.avi", "two.avi"}) {
        // Both jobs are written before anything is read.
        const std::string text = engine::encodeJob(jobFor(source, dir + "/" + name));
        worker.write(text.data(), qint64(text.size()));
    }
    QList<int> results;
    QByteArray output;
    // The whole output is parsed again on each poll and results rebuilt. Lines that don't decode,
    // such as a partial last line, are skipped.
    ASSERT_TRUE(waitUntil([&] {
        output += worker.readAllStandardOutput();
        results.clear();
        for (const QByteArray &line : output.split('\n')) {
            engine::JobEvent event;
            std::string error;
            if (engine::decodeEvent(line.toStdString(), event, error) &&
                event.kind == engine::JobEvent::Kind::Result)
                results << event.code;
        }
        return results.size() == 2;
    }));
    EXPECT_EQ(results, (QList<int>{engine::CodeOk, engine::CodeOk}));
    // After both results, the worker is still running, waiting for another job.
    EXPECT_EQ(worker.state(), QProcess::Running) << "it waits for the next job";
    // Closing its input is the worker's signal to exit normally with code 0.
    worker.closeWriteChannel();
    ASSERT_TRUE(worker.waitForFinished());
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 0);
    EXPECT_EQ(filesIn(dir), (QStringList{"one.avi", "two.avi"}));
    EXPECT_EQ(ffprobeSummary(dir + "/two.avi"), "mpeg4 320x240 mp3");
}

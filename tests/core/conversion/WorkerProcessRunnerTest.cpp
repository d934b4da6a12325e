#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/conversion/ConversionEngine.h"
#include "core/conversion/WorkerProcessRunner.h"
#include "engine/EngineCodes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {

const QString kFakeWorker = QStringLiteral(QM_FAKE_WORKER);
const QString kRealWorker = QStringLiteral(QM_REAL_WORKER);

// Runs one job through a WorkerProcessRunner and records its news; the runner is destroyed
// inside `finished`, as the engine does.
struct RunnerHarness {
    QObject context;
    QList<int> percents;
    int finishedCount = 0;
    int code = -1;
    bool aborted = false;
    QString message;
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
            runner.reset();
        };
        runner = std::make_unique<WorkerProcessRunner>(program, job, std::move(events), &context,
                                                       silenceLimit);
    }

    void waitForFinished()
    {
        ASSERT_TRUE(waitUntil([this] { return finishedCount > 0; })) << "no finished came";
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
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString unexpectedStop(const QString &why)
{
    return QStringLiteral("The conversion stopped unexpectedly: %1.\r\n").arg(why);
}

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
    engine::Job job = jobFor(makeClip("worker-long.mp4", 20.0), out);
    job.existingDestination = engine::ExistingDestination::Replace;
    job.threads = 1;

    RunnerHarness harness;
    int filesAtKill = 0;
    harness.onProgress = [&] {
        if (filesAtKill || !harness.runner)
            return;
        filesAtKill = int(filesIn(dir).size()); // the older file and the worker's temporary one
        ::kill(pid_t(harness.runner->workerPid()), SIGKILL);
    };
    harness.start(kRealWorker, job);
    harness.waitForFinished();
    EXPECT_EQ(filesAtKill, 2) << "killed mid-item, while its temporary output existed";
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
    EXPECT_TRUE(engine.destinationFile().isEmpty());
}

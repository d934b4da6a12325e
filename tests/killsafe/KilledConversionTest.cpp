// A conversion killed with SIGKILL at any moment: its destination is either not there under its
// final name or complete, and an older file of that name is kept whole until the new one is.

#include "MediaFixtures.h"
#include "MediaProbe.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "engine/Job.h"
#include "engine/JobWire.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

using namespace qm;

namespace {

const QString kWorker = QStringLiteral(QM_REAL_WORKER);

// Starts the worker on one job and waits for its result; killAtMs >= 0 kills it that long
// after the start instead. True when the worker reported its result.
bool runWorker(const engine::Job &job, int killAtMs)
{
    QProcess p;
    p.start(kWorker, {});
    if (!p.waitForStarted())
        return false;
    p.write(QByteArray::fromStdString(engine::encodeJob(job)));
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning) {
        if (killAtMs >= 0 && clock.elapsed() >= killAtMs) {
            p.kill(); // SIGKILL
            p.waitForFinished();
            return false;
        }
        if (p.canReadLine() && p.readAll().contains("result"))
            break;
        p.waitForReadyRead(5);
        if (clock.elapsed() > 120000) {
            ADD_FAILURE() << "the worker did not end";
            p.kill();
            p.waitForFinished();
            return false;
        }
    }
    p.closeWriteChannel(); // the end of its input ends the worker between jobs
    p.waitForFinished();
    return true;
}

double streamDuration(const QJsonObject &probed)
{
    return probed.value("format").toObject().value("duration").toString().toDouble();
}

} // namespace

TEST(KilledConversion, LeavesTheOldFileOrAWholeNewOne)
{
    const QString src = test::makeClip("killed.mp4", 3.0);
    const QString dir = test::scratchDir();
    const QString out = dir + "/out.avi";
    engine::Job job;
    job.source = src.toStdString();
    job.destination = out.toStdString();
    job.convertTo = 1; // AVI: MPEG-4 + MP3
    job.existingDestination = engine::ExistingDestination::Replace;

    // The old file a killed run must keep: the first second only, unlike any new one.
    engine::Job first = job;
    first.length = 1.0;
    ASSERT_TRUE(runWorker(first, -1));
    const QByteArray old = test::fileBytes(out);
    ASSERT_FALSE(old.isEmpty());
    // How long a whole run takes: the kills fall anywhere in it, or just after.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runWorker(job, -1));
    const int wholeMs = int(clock.elapsed());
    ASSERT_TRUE(test::putBytes(out, old));

    std::mt19937 random(5);
    int kept = 0, replaced = 0;
    for (int run = 0; run < 16; ++run) {
        const int at = int(random() % std::max(1, wholeMs + 100));
        SCOPED_TRACE(testing::Message() << "killed at " << at << " ms of " << wholeMs);
        const bool ended = runWorker(job, at);
        const QByteArray now = test::fileBytes(out);
        if (now == old) {
            ++kept;
            continue;
        }
        // Not the old file: it must be a whole new one, the same length as the source.
        ++replaced;
        const QJsonObject probed = test::probe(out);
        EXPECT_NEAR(streamDuration(probed), 3.0, 0.2) << (ended ? "finished" : "killed");
        ASSERT_TRUE(test::putBytes(out, old)); // the next run replaces the old file again
    }
    // Beside the destination, at most the last killed run's temporary file is left: each run
    // removes what dead runs left behind.
    QStringList others = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    others.removeAll("out.avi");
    EXPECT_LE(others.size(), 1) << others.join(", ").toStdString();
    for (const QString &name : others)
        EXPECT_TRUE(name.startsWith(".quillmoor-") && name.endsWith(".part")) << name.toStdString();
    RecordProperty("runsKeptTheOldFile", kept);
    RecordProperty("runsLeftANewWholeFile", replaced);
}

#include "EngineTestSupport.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "engine/PipelineStages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

using namespace qm;
using namespace qm::test;

namespace {

// Runs the jobs of a test with every stage on its own thread (each test case runs in its own
// process, so the switch reaches no other test).
class PipelinedRun : public testing::Test {
protected:
    void SetUp() override { ::setenv("QUILLMOOR_PIPELINE", "1", 1); }
    void TearDown() override { ::unsetenv("QUILLMOOR_PIPELINE"); }
};

struct Outcome {
    engine::JobResult result;
    QJsonObject probed;
};

Outcome convert(const engine::Job &job, bool pipelined)
{
    ::setenv("QUILLMOOR_PIPELINE", pipelined ? "1" : "0", 1);
    Outcome o;
    o.result = runEngine(job).result;
    o.probed = probe(QString::fromStdString(job.destination));
    ::setenv("QUILLMOOR_PIPELINE", "1", 1);
    return o;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Twelve runs of one job, each cancelled at a random point of its progress: every run ends,
// reports an abort and leaves nothing in the destination folder.
void cancelAtRandomPoints(const QString &src, const QString &outName, int convertTo,
                          unsigned randomStart)
{
    const QString dir = scratchDir();
    std::mt19937 random(randomStart);
    for (int run = 0; run < 12; ++run) {
        const double at = double(random() % 90);
        SCOPED_TRACE(testing::Message() << "cancel at " << at << "%");
        engine::CancelToken token;
        const JobRun r = runEngine(
            jobFor(src, dir + "/" + outName, convertTo),
            [&](double percent) {
                if (percent >= at)
                    token.cancel();
            },
            &token);
        EXPECT_TRUE(r.result.aborted);
        EXPECT_EQ(folderEntries(dir), QStringList{});
    }
}

} // namespace

// The same job gives the same streams either way: every frame, the same length, in the
// formats whose video encoders differ most (MPEG-4 Part 2, H.264, a range and a frame rate).
TEST_F(PipelinedRun, GivesTheSameStreamsAsTheSingleLoop)
{
    const QString src = makeClip("pipe.mp4", 3.0);
    const QString dir = scratchDir();
    struct Case {
        int convertTo;
        double start, length;
    };
    int n = 0;
    for (const Case c : {Case{1, 0, 0}, Case{3, 0, 0}, Case{1, 0.8, 1.2}, Case{7, 0.5, 0}}) {
        const QString name = QString::number(++n) + ".";
        SCOPED_TRACE(testing::Message() << "format " << c.convertTo << " start " << c.start);
        const QString ext = extensionOf(c.convertTo);
        engine::Job job = jobFor(src, dir + "/single" + name + ext, c.convertTo);
        job.startFrom = c.start;
        job.length = c.length;
        const Outcome single = convert(job, false);
        job.destination = (dir + "/piped" + name + ext).toStdString();
        const Outcome piped = convert(job, true);
        ASSERT_EQ(single.result.code, engine::CodeOk) << single.result.message;
        ASSERT_EQ(piped.result.code, engine::CodeOk) << piped.result.message;
        EXPECT_NEAR(durationOf(piped.probed), durationOf(single.probed), 0.001);
        const QJsonObject sv = streamOf(single.probed, "video");
        const QJsonObject pv = streamOf(piped.probed, "video");
        EXPECT_EQ(pv.value("nb_frames").toString(), sv.value("nb_frames").toString());
        EXPECT_EQ(pv.value("duration").toString(), sv.value("duration").toString());
        EXPECT_EQ(streamCount(piped.probed, "audio"), streamCount(single.probed, "audio"));
        // MPEG-4 Part 2 and MP3 code the same frames the same way whatever thread they are on,
        // and the interleaver orders the packets by time: the same file, byte for byte.
        if (c.convertTo == 1)
            EXPECT_EQ(readAll(dir + "/piped" + name + ext), readAll(dir + "/single" + name + ext));
    }
}

// Which stages get a thread: only where video is encoded and the job has two cores or more,
// unless the switch says otherwise.
TEST(PipelineStagePlan, ThreadsGoWhereTheyPay)
{
    using engine::PipelineSwitch;
    struct Case {
        const char *name;
        bool video, audio, script;
        int jobThreads;
        PipelineSwitch sw;
        bool decode, filter, encode, sound;
        int decodeThreads;
    };
    const Case cases[] = {
        {"video and sound, 4 cores", true, true, false, 0, PipelineSwitch::Auto, true, true, true,
         true, 2},
        {"one core per job", true, true, false, 1, PipelineSwitch::Auto, false, false, false, false,
         -1},
        {"sound only", false, true, false, 0, PipelineSwitch::Auto, false, false, false, false, -1},
        {"script", true, true, true, 0, PipelineSwitch::Auto, false, true, true, false, -1},
        {"switched off", true, true, false, 0, PipelineSwitch::Off, false, false, false, false, -1},
        {"sound only, switched on", false, true, false, 0, PipelineSwitch::On, false, false, false,
         true, -1},
        {"one core, switched on", true, false, false, 1, PipelineSwitch::On, true, true, true,
         false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine::StageInputs in;
        in.videoEncoded = c.video;
        in.audioEncoded = c.audio;
        in.fromScript = c.script;
        in.jobThreads = c.jobThreads;
        in.cores = 4;
        const engine::StagePlan plan = engine::planStages(in, c.sw);
        EXPECT_EQ(plan.videoDecode, c.decode);
        EXPECT_EQ(plan.videoFilter, c.filter);
        EXPECT_EQ(plan.videoEncode, c.encode);
        EXPECT_EQ(plan.audio, c.sound);
        EXPECT_EQ(plan.decodeThreads, c.decodeThreads);
    }
}

// Every stage's queue stays within its bounds through a whole run, every stage the job has
// reports in, and progress goes forward to 100 %.
TEST_F(PipelinedRun, QueuesStayWithinTheirBounds)
{
    const QString src = makeClip("bounds.mp4", 3.0, ClipStreams::VideoAndAudio, "640x480");
    std::vector<engine::StageFigures> figures;
    engine::setStageReportSink([&](const std::vector<engine::StageFigures> &f) { figures = f; });
    const JobRun run = runEngine(jobFor(src, scratchDir() + "/bounds.avi", 1));
    engine::setStageReportSink({});
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    // Progress comes from the filter stage and still only goes forward.
    ASSERT_GE(run.observer.percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(run.observer.percents.begin(), run.observer.percents.end()));
    EXPECT_EQ(run.observer.percents.back(), 100.0);
    QStringList names;
    for (const engine::StageFigures &f : figures) {
        names << QString::fromStdString(f.name);
        SCOPED_TRACE(f.name);
        if (f.boundCount == 0)
            continue; // the demux loop and the muxer have no queue
        EXPECT_GE(f.highCount, 1u);
        EXPECT_LE(f.highCount, f.boundCount);
        // One item is let into an empty queue whatever its size.
        if (f.highCount > 1)
            EXPECT_LE(f.highBytes, f.boundBytes);
        EXPECT_GT(f.cpuSeconds, 0);
    }
    EXPECT_EQ(names, QStringList({"demux", "video decode", "video filters", "video encode", "audio",
                                  "mux"}));
}

// Cancelled at random points, the run always ends, reports an abort and leaves nothing.
TEST_F(PipelinedRun, CancelAtRandomPointsEndsCleanly)
{
    const QString src = makeClip("pipe4.mp4", 4.0);
    cancelAtRandomPoints(src, "abort.avi", 1, 7);
}

TEST_F(PipelinedRun, SizeLimitStopsAtTheLimitWithAPlayableFile)
{
    const QString src = makeClip("busy.mp4", 8.0, ClipStreams::VideoAndAudio, "640x480");
    const QString out = scratchDir() + "/limit.avi";
    engine::Job job = jobFor(src, out, 1);
    job.videoBitrate = 3000;
    job.sizeLimitMB = 0.25;
    const JobRun run = runEngine(job);
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    EXPECT_LE(QFileInfo(out).size(), 262144);
    EXPECT_GT(QFileInfo(out).size(), 262144 / 2);
    QString log;
    EXPECT_EQ(runTool("ffmpeg", {"-v", "error", "-i", out, "-f", "null", "-"}, &log), 0)
        << log.toStdString();
}

// A full disk while the encoder thread writes ends the job with the single loop's message and
// leaves no temporary file.
TEST_F(PipelinedRun, AFullDiskAtTheMuxerEndsTheJobCleanly)
{
    const QString src = makeClip("busy.mp4", 8.0, ClipStreams::VideoAndAudio, "640x480");
    const QString folder = scratchDir() + "/small";
    SmallDisk disk(folder, 256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    engine::Job job = jobFor(src, folder + "/full.avi", 1);
    job.videoBitrate = 5000;
    const JobRun run = runEngine(job);
    EXPECT_EQ(run.result.code, engine::CodeOutputWrite) << run.result.message;
    EXPECT_NE(run.result.message.find("Writing the destination file failed."), std::string::npos)
        << run.result.message;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// The sound's own stage gives the same sound as the single loop: a sound-only output is the
// same file byte for byte, and beside video (with and without a range) the sound stream has
// the same length and frame count. A sound-only output reports its progress from that stage.
TEST_F(PipelinedRun, SoundOnItsOwnThreadMatchesTheSingleLoop)
{
    const QString src = makeClip("pipesound.mp4", 3.0);
    const QString dir = scratchDir();
    struct Case {
        int convertTo;
        double start, length;
    };
    int n = 0;
    for (const Case c : {Case{12, 0, 0}, Case{12, 0.7, 1.1}, Case{1, 0, 0}, Case{7, 0.5, 1.5}}) {
        const QString name = "sound" + QString::number(++n) + ".";
        SCOPED_TRACE(testing::Message() << "format " << c.convertTo << " start " << c.start);
        const QString ext = extensionOf(c.convertTo);
        engine::Job job = jobFor(src, dir + "/single" + name + ext, c.convertTo);
        job.startFrom = c.start;
        job.length = c.length;
        const Outcome single = convert(job, false);
        job.destination = (dir + "/piped" + name + ext).toStdString();
        ::setenv("QUILLMOOR_PIPELINE", "1", 1);
        const JobRun piped = runEngine(job);
        ASSERT_EQ(single.result.code, engine::CodeOk) << single.result.message;
        ASSERT_EQ(piped.result.code, engine::CodeOk) << piped.result.message;
        const QJsonObject probed = probe(QString::fromStdString(job.destination));
        const QJsonObject sa = streamOf(single.probed, "audio");
        const QJsonObject pa = streamOf(probed, "audio");
        EXPECT_EQ(pa.value("duration").toString(), sa.value("duration").toString());
        EXPECT_EQ(pa.value("nb_frames").toString(), sa.value("nb_frames").toString());
        EXPECT_EQ(streamCount(probed, "video"), streamCount(single.probed, "video"));
        if (streamCount(single.probed, "video") == 0) {
            EXPECT_EQ(readAll(dir + "/piped" + name + ext), readAll(dir + "/single" + name + ext));
            ASSERT_GE(piped.observer.percents.size(), 3u);
            EXPECT_TRUE(
                std::is_sorted(piped.observer.percents.begin(), piped.observer.percents.end()));
            EXPECT_EQ(piped.observer.percents.back(), 100.0);
        }
    }
}

// Cancelled at random points while only the sound stage reports progress, the run always
// ends, reports an abort and leaves nothing.
TEST_F(PipelinedRun, CancelWhileTheSoundStageRunsEndsCleanly)
{
    const QString src = makeClip("pipesound4.mp4", 4.0);
    cancelAtRandomPoints(src, "abort.mp3", 12, 11);
}

/*
 * Tests ConversionEngine against real clips made by the media helpers: probing a source's
 * properties, then converting jobs and checking the order and thread of the progress, error and
 * done signals and what is left on disk. EventLog connects to an engine and records each event as
 * a short token ("P", "E" plus code, "D"), so a test can compare whole sequences. Most conversion
 * tests build a Job with makeTestJob, call startConvert and wait with waitForDone for a count of
 * Done events. Several tests reuse one engine for a second job to show it starts clean.
 */
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/conversion/ConversionEngine.h"
#include "engine/EngineCodes.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// How EventLog records an error event: "E" and its code.
QString errorEvent(int code) { return QStringLiteral("E%1").arg(code); }

// Records the engine's events in the order they arrive on this thread.
struct EventLog {
    // The connections take no context object, so they live as long as the engine; the log must
    // stay alive while the engine can still signal.
    explicit EventLog(ConversionEngine &e) : engine(e)
    {
        QObject::connect(&e, &ConversionEngine::progress, [this](int percent, double, double fps) {
            lastFps = fps;
            events << QStringLiteral("P");
            percents << percent;
            // threadsOk only ever goes from true to false, so a single progress event delivered
            // off the engine's thread fails the success test.
            threadsOk &= QThread::currentThread() == engine.thread();
        });
        QObject::connect(&e, &ConversionEngine::error, [this](int code, const QString &message) {
            // Errors go into the same list as progress and Done, so tests can check their order,
            // such as a warning coming before Done.
            events << errorEvent(code);
            messages << message;
        });
        QObject::connect(&e, &ConversionEngine::done, [this] {
            events << QStringLiteral("D");
            ++dones;
            // Read at Done time, so tests see whether the engine kept the name: empty after an
            // impossible choice, the chosen path after an abort.
            destinationAtDone = engine.destinationFile();
        });
    }

    // Runs the event loop until `count` Done events have come (a broken engine fails the test
    // instead of hanging it), then delivers what is still queued: a second Done would be a fault.
    void waitForDone(int count = 1)
    {
        // `count` is cumulative, since dones counts from construction: a second job on the same
        // engine waits for 2.
        EXPECT_TRUE(waitUntil([&] { return dones >= count; })) << "no Done came";
        flushPostedEvents();
    }

    QStringList errorsOtherThanWarnings() const
    {
        QStringList out;
        for (const QString &e : events) {
            // Warnings do not fail a conversion, so they are filtered out to let tests assert that
            // no real error came.
            if (e.startsWith('E') && e != errorEvent(engine::CodeWarning))
                out << e;
        }
        return out;
    }

    ConversionEngine &engine;
    QStringList events, messages;
    QList<int> percents;
    // -1 means no progress event has arrived yet; the success test expects a positive value.
    double lastFps = -1;
    int dones = 0;
    bool threadsOk = true;
    QString destinationAtDone;
};

QString clip() { return makeClip(QStringLiteral("engine-clip.mp4")); }

// A job with the first entry of every list, converting `source` to `destination`.
engine::Job makeTestJob(const QString &source, const QString &destination, int to)
{
    engine::Job job;
    job.convertTo = to;
    // Paths are stored as std::string, so non-ASCII text must survive toStdString and the tag
    // check relies on that.
    job.source = source.toStdString();
    job.destination = destination.toStdString();
    return job;
}

TEST(ConversionEngine, SourcePropertiesDescribeTheOpenedFile)
{
    struct Case {
        QString path;
        const char *videoCodec, *resolution, *fps, *audioCodec, *sample, *channels;
    } cases[] = {
        {clip(), "h264", "320x240", "25", "aac", "44100", "1"},
        {makeClip("engine-video.avi", 2.0, ClipStreams::VideoOnly, "320x240",
                  {"-c:v", "mpeg4", "-r", "30000/1001"}),
         "mpeg4", "320x240", "29.97", "", "", ""},
        {makeClip("engine-audio.mp3", 2.0, ClipStreams::AudioOnly), "", "", "", "mp3", "44100",
         "1"},
    };
    ConversionEngine e;
    for (const Case &c : cases) {
        // 0 means the source opened; the missing file and the empty path both give a nonzero code.
        ASSERT_EQ(e.openSource(c.path), 0) << c.path.toStdString();
        EXPECT_EQ(e.sourceVideoCodec(), c.videoCodec);
        EXPECT_EQ(e.sourceVideoResolution(), c.resolution);
        EXPECT_EQ(e.sourceVideoFPS(), c.fps);
        // The bitrate is expected exactly when there is a video codec, so the audio-only case must
        // give an empty bitrate.
        EXPECT_EQ(e.sourceVideoBitrate().isEmpty(), !*c.videoCodec);
        EXPECT_EQ(e.sourceAudioCodec(), c.audioCodec);
        EXPECT_EQ(e.sourceAudioSample(), c.sample);
        EXPECT_EQ(e.sourceAudioChannels(), c.channels);
        if (*c.audioCodec) {
            bool ok = false;
            EXPECT_GT(e.sourceAudioBitrate().toInt(&ok), 0);
            EXPECT_TRUE(ok);
        }
        // Every clip lasts 2 seconds (the default length for the mp4, 2.0 given for the others),
        // so length and duration match in every case.
        EXPECT_EQ(e.sourceLength(), "2");
        EXPECT_EQ(e.sourceDuration(), "00:00:02");
    }
    // A file that cannot be opened clears what the last one said.
    EXPECT_NE(e.openSource(scratchDir() + "/missing.avi"), 0);
    EXPECT_TRUE(e.sourceAudioCodec().isEmpty());
    EXPECT_TRUE(e.sourceLength().isEmpty());
    // An empty path is refused like a missing file.
    EXPECT_NE(e.openSource(QString()), 0);
}

TEST(ConversionEngine, SuccessGivesProgressThenOneDoneOnTheOwnersThread)
{
    const QString out = scratchDir() + "/ok.mp4";
    ConversionEngine e;
    EventLog log(e);
    engine::Job job = makeTestJob(makeClip("engine-long.mp4", 6.0), out, 7);
    job.writeTags = true;
    // The non-ASCII title is looked for later in the ffprobe JSON of the output.
    job.tagTitle = QStringLiteral("Ünïcode title").toStdString();
    e.startConvert(job);
    EXPECT_TRUE(e.isConverting());
    log.waitForDone();
    EXPECT_EQ(log.dones, 1);
    EXPECT_TRUE(log.errorsOtherThanWarnings().isEmpty()) << log.messages.join("|").toStdString();
    EXPECT_EQ(log.events.last(), "D");
    EXPECT_EQ(log.destinationAtDone, out);
    EXPECT_FALSE(e.isConverting());
    EXPECT_TRUE(log.threadsOk);
    ASSERT_FALSE(log.percents.isEmpty());
    EXPECT_EQ(log.percents.last(), 100);
    EXPECT_GT(log.lastFps, 0) << "the closing report keeps the frame rate";
    // A 6 second clip must not report once per frame: at most 110 reports, never going backwards,
    // with the last at 100.
    EXPECT_LE(log.percents.size(), 110) << "progress must be throttled";
    for (int i = 1; i < log.percents.size(); ++i)
        EXPECT_GE(log.percents[i], log.percents[i - 1]);
    const QString json = ffprobeJson(out);
    EXPECT_TRUE(json.contains(QStringLiteral("Ünïcode title"))) << json.toStdString();
}

TEST(ConversionEngine, AnImpossibleChoiceGivesErrorThenDoneWithoutOutput)
{
    const QString dir = scratchDir();
    ConversionEngine e;
    EventLog log(e);
    engine::Job job = makeTestJob(clip(), dir + "/never.avi", 1);
    job.videoCodec = 14; // "Microsoft MPEG-4 v1": no encoder
    e.startConvert(job);
    log.waitForDone();
    // Exactly one error and then one Done; no progress event comes before the failure.
    EXPECT_EQ(log.events, (QStringList{errorEvent(engine::CodeUnsupported), "D"}));
    ASSERT_EQ(log.messages.size(), 1);
    // The message holds several lines joined by CRLF and does not start with an empty line.
    EXPECT_TRUE(log.messages[0].contains("\r\n"));
    EXPECT_FALSE(log.messages[0].startsWith("\r\n"));
    EXPECT_TRUE(log.destinationAtDone.isEmpty());
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ConversionEngine, AbortGivesOneDoneKeepsTheDestinationNameAndRemovesTheFile)
{
    const QString dir = scratchDir();
    const QString out = dir + "/aborted.avi";
    ConversionEngine e;
    EventLog log(e);
    const engine::Job job = makeTestJob(makeClip("engine-long.mp4", 6.0), out, 1);
    e.startConvert(job);
    // Aborting right after the start must still give exactly one Done and remove the partial file.
    e.abort();
    log.waitForDone();
    EXPECT_EQ(log.dones, 1);
    EXPECT_TRUE(log.errorsOtherThanWarnings().isEmpty());
    EXPECT_EQ(log.destinationAtDone, out);
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The engine is ready for the next item.
    e.startConvert(job);
    log.waitForDone(2);
    EXPECT_EQ(log.dones, 2);
    EXPECT_TRUE(QFile::exists(out));
}

TEST(ConversionEngine, WarningsArriveAsCodeSixAndTheConversionSucceeds)
{
    const QString out = scratchDir() + "/warn.3gp";
    ConversionEngine e;
    EventLog log(e);
    e.startConvert(makeTestJob(clip(), out, 9)); // H.263 cannot take 320x240
    log.waitForDone();
    // The warning arrives before Done, and the output still exists afterwards.
    EXPECT_TRUE(log.events.contains(errorEvent(engine::CodeWarning)));
    EXPECT_LT(log.events.indexOf(errorEvent(engine::CodeWarning)), log.events.indexOf("D"));
    EXPECT_TRUE(log.errorsOtherThanWarnings().isEmpty());
    EXPECT_EQ(log.destinationAtDone, out);
    EXPECT_TRUE(QFile::exists(out));
}

// Each job converts its own range: a ranged job leaves nothing behind for the next one.
TEST(ConversionEngine, EachJobConvertsItsOwnRange)
{
    const QString dir = scratchDir();
    ConversionEngine e;
    EventLog log(e);
    struct Case {
        const char *name;
        double startFrom, length, expectedDuration;
    } cases[] = {
        {"part.mp3", 1, 0.5, 0.5},
        {"whole.mp3", -1, -1, 2.0},
    };
    int started = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The ranged job runs first; the whole.mp3 case (-1 for both) must then give the full 2
        // seconds, so no range carries over.
        engine::Job job = makeTestJob(clip(), dir + "/" + c.name, 12);
        job.startFrom = c.startFrom;
        job.length = c.length;
        e.startConvert(job);
        log.waitForDone(++started);
        const QString json = ffprobeJson(dir + "/" + c.name);
        // The offset 13 skips the 13 characters of `"duration": "`, then 8 characters of the
        // number are parsed, within 0.1 s.
        const int at = json.indexOf("\"duration\": \"");
        ASSERT_GE(at, 0);
        EXPECT_NEAR(json.mid(at + 13, 8).toDouble(), c.expectedDuration, 0.1);
    }
}

TEST(ConversionEngine, StartWhileRunningStillAnswersEveryStartWithOneDone)
{
    const QString dir = scratchDir();
    ConversionEngine e;
    EventLog log(e);
    const engine::Job job = makeTestJob(clip(), dir + "/twice.wav", 13);
    e.startConvert(job);
    // The second start comes while the first job runs: it is answered with CodeBadSettings, yet
    // each start still gets its own Done, two in all.
    e.startConvert(job);
    log.waitForDone(2);
    EXPECT_EQ(log.dones, 2);
    EXPECT_EQ(log.errorsOtherThanWarnings(), QStringList{errorEvent(engine::CodeBadSettings)});
}

TEST(ConversionEngine, DestroyingARunningEngineStopsItCleanly)
{
    const QString dir = scratchDir();
    {
        ConversionEngine e;
        // The engine goes out of scope mid-conversion; afterwards the folder must be empty, with
        // no partial output left.
        e.startConvert(makeTestJob(makeClip("engine-long.mp4", 6.0), dir + "/gone.avi", 1));
    }
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace

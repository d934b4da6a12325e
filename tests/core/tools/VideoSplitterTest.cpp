/*
 * Tests the video splitter in three stages. First come the pure plan calculations that turn a
 * source length, a mode and the user's number into part starts and a part length. Then come whole
 * runs with a fake runner the test controls, and finally one real split through the in-process
 * engine. In the runner fixture each job is recorded and, unless autoFinish is off, reports
 * progress and finishes at once, failing only for the part numbered failPart. The splitter gets a
 * 25 s clip without sound, a destination, a tagged title and end-of-run choices, and each test
 * sets the split, calls start(), then waits or drives the held runner by hand.
 */
#include "EndOfRunRecorder.h"
#include "MediaFixtures.h"
#include "MediaProbe.h"
#include "QtPrinters.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/conversion/ConversionEngine.h"
#include "core/conversion/ConversionRunner.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "core/tools/VideoSplitter.h"
#include "engine/EngineCodes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;

namespace {

const QString kMobile = QStringLiteral("MP4 H.264 AAC - 320x240 Mobile");

// One row of the plan table: a source length in seconds, a mode, the number as typed, and either
// the expected length and starts or the start of the refusal message.
struct PlanCase {
    const char *name;
    int total;
    SplitMode mode;
    const char *number;
    int length;          // 0: refused
    QList<int> starts;   // the parts' starts (their count is the count shown)
    const char *message; // the refusal's beginning
};

} // namespace

TEST(VideoSplitPlan, PartArithmetic)
{
    const SplitMode P = SplitMode::ByParts;
    const SplitMode S = SplitMode::BySeconds;
    const char *small = "Source file length is to small.       ";
    const char *parts = "The number of parts must be";
    const char *secs = "The seconds of a part must be";
    // By parts, the part length is total divided by parts, rounded half to even (12.5 to 12, 2.5
    // to 2, 3.5 to 4). Starts go 0, L, 2L while below the total, so 7 parts of 100 s give length
    // 14 and eight starts up to 98. A length that rounds to 0, as 2 / 6 does, is refused as too
    // small. By seconds, the number is the length and must be below the total. Either number must
    // be a whole number above 0, with surrounding spaces allowed.
    const PlanCase cases[] = {
        {"6 parts of 100 s", 100, P, "6", 17, {0, 17, 34, 51, 68, 85}, ""},
        {"7 parts of 100 s make eight", 100, P, "7", 14, {0, 14, 28, 42, 56, 70, 84, 98}, ""},
        {"8 parts: 12.5 rounds to even", 100, P, "8", 12, {0, 12, 24, 36, 48, 60, 72, 84, 96}, ""},
        {"6 parts of 5 s: five of one second", 5, P, "6", 1, {0, 1, 2, 3, 4}, ""},
        {"6 parts of 2 s: too small", 2, P, "6", 0, {}, small},
        {"3 parts of 7 s: 2.33 rounds down", 7, P, "3", 2, {0, 2, 4, 6}, ""},
        {"1 part is the whole source", 9, P, "1", 9, {0}, ""},
        {"5 parts of 25 s: exact", 25, P, "5", 5, {0, 5, 10, 15, 20}, ""},
        {"4 parts of 10 s: 2.5 rounds to 2", 10, P, "4", 2, {0, 2, 4, 6, 8}, ""},
        {"4 parts of 14 s: 3.5 rounds to 4", 14, P, "4", 4, {0, 4, 8, 12}, ""},
        {"each 60 s of 125 s", 125, S, "60", 60, {0, 60, 120}, ""},
        {"each 60 s of 60 s: too small", 60, S, "60", 0, {}, small},
        {"each 60 s of 59 s: too small", 59, S, "60", 0, {}, small},
        {"each 1 s of 3 s", 3, S, " 1 ", 1, {0, 1, 2}, ""},
        {"0 parts", 100, P, "0", 0, {}, parts},
        {"negative parts", 100, P, "-2", 0, {}, parts},
        {"parts not a number", 100, P, "six", 0, {}, parts},
        {"parts empty", 100, P, "", 0, {}, parts},
        {"parts with a fraction", 100, P, "2.5", 0, {}, parts},
        {"0 seconds", 100, S, "0", 0, {}, secs},
        {"negative seconds", 100, S, "-60", 0, {}, secs},
        {"seconds not a number", 100, S, "1e2", 0, {}, secs},
        {"empty source", 0, P, "6", 0, {}, small},
    };
    for (const PlanCase &c : cases) {
        const VideoSplitPlan plan = planVideoSplit(c.total, c.mode, QString::fromLatin1(c.number));
        // ok() follows a positive length; a refusal leaves starts empty and gives its reason in
        // message.
        EXPECT_EQ(plan.ok(), c.length > 0) << c.name;
        EXPECT_EQ(plan.starts, c.starts) << c.name;
        if (c.length > 0)
            EXPECT_EQ(plan.partLength, c.length) << c.name;
        else
            EXPECT_TRUE(plan.message.startsWith(QString::fromLatin1(c.message))) << c.name;
    }
}

namespace {

// A job that ends when the test says so: progress and finished are queued on the context.
class FakeRunner final : public ConversionRunner {
public:
    // Creating the runner starts nothing; the test or the fixture's maker decides when progress
    // and the end are reported.
    FakeRunner(const engine::Job &job, Events events, QObject *context)
        : job(job), events(std::move(events)), context(context)
    {}
    // A cancel reports an aborted end with code 0.
    void cancel() override { finish(0, true); }
    void progress(int percent, double position)
    {
        // The events are copied into the queued call, so the report does not read the runner
        // itself.
        QMetaObject::invokeMethod(
            context, [e = events, percent, position] { e.progress(percent, position, 25); },
            Qt::QueuedConnection);
    }
    // Only the first call reports; later calls, including cancel() after a finish, return at once.
    void finish(int code, bool aborted = false, const QString &message = {})
    {
        if (finished)
            return;
        finished = true;
        QMetaObject::invokeMethod(
            context, [e = events, code, aborted, message] { e.finished(code, aborted, message); },
            Qt::QueuedConnection);
    }

    engine::Job job;
    Events events;
    QObject *context;
    bool finished = false;
};

class VideoSplitterRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(scensFolder()).removeRecursively();
        layOutBundledScenarios(scensFolder());
        dest = test::scratchDir() + QStringLiteral("/parts/");
        QDir().mkpath(dest);
        // A 25 s, 32x32, 2-frames-per-second clip with no sound: long enough for several parts and
        // cheap to make.
        source =
            test::makeClip(QStringLiteral("long25.mp4"), 25, test::ClipStreams::VideoOnly,
                           QStringLiteral("32x32"), {QStringLiteral("-r"), QStringLiteral("2")});
        ASSERT_FALSE(source.isEmpty());
        // Each job is recorded before it can end. With autoFinish on, the job reports progress one
        // second past its start and then finishes, failing with CodeProcessing only when its
        // 1-based number equals failPart; both reports come later on the event loop.
        setConversionRunnerMaker([this](const engine::Job &job, ConversionRunner::Events events,
                                        QObject *context) -> std::unique_ptr<ConversionRunner> {
            auto runner = std::make_unique<FakeRunner>(job, std::move(events), context);
            jobs << job;
            current = runner.get();
            if (autoFinish) {
                runner->progress(50, job.startFrom + 1);
                runner->finish(failPart == jobs.size() ? engine::CodeProcessing : 0, false,
                               QStringLiteral("Encoder broke\r\ndetails"));
            }
            return runner;
        });
        Item item;
        item.sourcePath = source;
        item.displayName = QStringLiteral("long25.mp4");
        // The title's tags are expanded for each job: [file_name] gives the source's base name and
        // [123] the number given to setItem, so every part is titled "Part of long25 #2".
        item.tags.title = QStringLiteral("Part of [file_name] #[123]");
        splitter.setItem(item, 2);
        splitter.setDestination(dest);
        splitter.setScenarioName(kMobile);
        EndOfRunChoices choices;
        // A successful run should play the sound and then start a 30-second shutdown countdown; a
        // failed or cancelled run should not turn the computer off.
        choices.playSound = choices.turnOffComputer = true;
        splitter.setEndOfRunChoices(choices);
        appOptions().playAtEnd = QStringLiteral("/sounds/chime.wav");
    }
    void TearDown() override { setConversionRunnerMaker({}); }

    bool waitForEnd()
    {
        return !splitter.isRunning() ||
               (test::waitForSignal(&splitter, &VideoSplitter::runFinished) &&
                !splitter.isRunning());
    }

    QStringList logEntries() const
    {
        // Strips the leading time stamp, and anything after it up to the next colon, from each
        // entry; empty pieces are skipped.
        static const QRegularExpression stamp(QStringLiteral(R"(^.*?\d+:\d\d:\d\d[^:]*:)"));
        QStringList out;
        for (QString line : splitter.logText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << line.remove(stamp);
        return out;
    }

    test::ScriptedPrompt prompt;
    test::EndOfRunRecorder ends;
    VideoSplitter splitter;
    QString dest;
    QString source;
    QList<engine::Job> jobs;
    FakeRunner *current = nullptr;
    bool autoFinish = true;
    int failPart = 0; // 1-based part whose job fails
};

} // namespace

TEST_F(VideoSplitterRun, EachPartIsAJobWithItsRangeNameAndTags)
{
    splitter.setSplit(SplitMode::ByParts, QStringLiteral("6"));
    QList<int> started;
    QObject::connect(&splitter, &VideoSplitter::partStarted, [&](int part) { started << part; });
    ASSERT_TRUE(splitter.start());
    ASSERT_TRUE(waitForEnd());

    // 25 s in 6 parts: 4-second parts, seven of them; the count shown is the count made.
    ASSERT_EQ(jobs.size(), 7);
    EXPECT_EQ(started, QList<int>({1, 2, 3, 4, 5, 6, 7}));
    for (int i = 0; i < jobs.size(); ++i) {
        const engine::Job &job = jobs[i];
        EXPECT_EQ(job.startFrom, 4.0 * i) << i;
        EXPECT_EQ(job.length, i == 6 ? -1.0 : 4.0) << i; // the last part runs to the end
        // Parts are named by their 1-based number plus .MP4 in the destination folder.
        EXPECT_EQ(QString::fromStdString(job.destination), dest + QString::number(i + 1) + ".MP4");
        EXPECT_EQ(QString::fromStdString(job.source), source);
        EXPECT_TRUE(job.writeTags);
        EXPECT_EQ(job.tagTitle, "Part of long25 #2");
        // Keep is the default for existing files; only a Yes to the overwrite question switches a
        // part to Replace.
        EXPECT_EQ(job.existingDestination, engine::ExistingDestination::Keep);
    }
    EXPECT_EQ(splitter.progressTotalText(), "Total (7/7)");
    // The maximum is 100 per part, 7 × 100; the text is the value over the maximum, 650 / 700 ≈
    // 92.9, shown as 93 %.
    EXPECT_EQ(splitter.totalBarMaximum(), 700);
    EXPECT_EQ(splitter.totalBarValue(), 650);
    EXPECT_EQ(splitter.totalBarText(), "93 %");
    EXPECT_EQ(splitter.madeCount(), 7);
    EXPECT_EQ(splitter.caption(), "Quillmoor 1.0");
    EXPECT_EQ(splitter.timeLeftText(), "Time Left: 0:00:00");

    const QStringList log = logEntries();
    EXPECT_EQ(log.mid(0, 3),
              QStringList({" - Opening long25.mp4", " - Start convert...", " - Success."}));
    EXPECT_EQ(log.count(" - Success."), 7);
    EXPECT_EQ(ends.calls, QStringList({"sound:/sounds/chime.wav", "countdown:30"}));
    EXPECT_TRUE(prompt.texts.isEmpty()) << prompt.texts.join('|').toStdString();
}

TEST_F(VideoSplitterRun, RefusedStartsLeaveItReadyAndNothingRuns)
{
    const struct {
        SplitMode mode;
        const char *number;
        const char *message;
    } cases[] = {
        {SplitMode::ByParts, "0", "The number of parts must be a whole number above 0."},
        {SplitMode::ByParts, "-3", "The number of parts must be a whole number above 0."},
        {SplitMode::ByParts, "abc", "The number of parts must be a whole number above 0."},
        {SplitMode::ByParts, "1000", "Source file length is to small.       "},
        {SplitMode::BySeconds, "1000", "Source file length is to small.       "},
        {SplitMode::BySeconds, "x", "The seconds of a part must be a whole number above 0."},
    };
    for (const auto &c : cases) {
        prompt.texts.clear();
        splitter.setSplit(c.mode, QString::fromLatin1(c.number));
        EXPECT_FALSE(splitter.start()) << c.number;
        EXPECT_FALSE(splitter.isRunning()) << c.number;
        EXPECT_EQ(prompt.texts, QStringList({c.message})) << c.number;
    }
    // A source that does not open.
    Item broken;
    broken.sourcePath = test::scratchDir() + "/broken.mp4";
    ASSERT_TRUE(test::putBytes(broken.sourcePath, QByteArray(1000, 'x')));
    splitter.setItem(broken, 1);
    prompt.texts.clear();
    splitter.setSplit(SplitMode::ByParts, QStringLiteral("2"));
    EXPECT_FALSE(splitter.start());
    EXPECT_EQ(prompt.texts, QStringList({"Error opening the source file."}));
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_TRUE(ends.calls.isEmpty());

    // A missing destination is offered for creation, parents and all; then the split runs.
    Item item;
    item.sourcePath = source;
    splitter.setItem(item, 1);
    const QString fresh = test::scratchDir() + "/new/deeper";
    // The destination does not exist yet; the question shows it with a trailing slash, and Yes
    // creates the whole path.
    splitter.setDestination(fresh);
    splitter.setSplit(SplitMode::BySeconds, QStringLiteral("10"));
    prompt.texts.clear();
    prompt.answers << PromptAnswer::Yes;
    ASSERT_TRUE(splitter.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(QDir(fresh).exists());
    EXPECT_EQ(prompt.texts.value(0),
              "The folder " + fresh + "/ not exist.\r\nWould you like to create it?");
    // 25 s in 10-second parts: starts 0, 10 and 20.
    EXPECT_EQ(jobs.size(), 3); // 0, 10, 20
}

TEST_F(VideoSplitterRun, OverwriteAnswersPerPart)
{
    // Part 2 exists and is kept (No); part 3 exists and is replaced (Yes); part 4 exists and
    // Cancel ends the split without end-of-run actions.
    for (const char *name : {"2.MP4", "3.MP4", "4.MP4"})
        ASSERT_TRUE(test::putBytes(dest + name, "old"));
    prompt.answers << PromptAnswer::No << PromptAnswer::Yes << PromptAnswer::Cancel;
    splitter.setSplit(SplitMode::BySeconds, QStringLiteral("5"));
    ASSERT_TRUE(splitter.start());
    ASSERT_TRUE(waitForEnd());
    // Parts start at 0, 5, 10, 15 and 20. Part 1 runs, part 2 is skipped by No, part 3 runs with
    // Replace, and Cancel at part 4 stops the split before part 5.
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0].startFrom, 0);
    EXPECT_EQ(jobs[1].startFrom, 10);
    EXPECT_EQ(jobs[1].existingDestination, engine::ExistingDestination::Replace);
    EXPECT_EQ(prompt.texts.value(0),
              "The file: \r\n" + dest + "2.MP4\r\nis already exists, overwrite it?");
    EXPECT_TRUE(splitter.isCancelled());
    EXPECT_EQ(splitter.progressCurrentText(), "Aborted");
    EXPECT_TRUE(ends.calls.isEmpty());
    // The kept part still holds its old bytes.
    QFile kept(dest + "2.MP4");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
}

TEST_F(VideoSplitterRun, AFailedPartIsLoggedAndTheSplitGoesOn)
{
    failPart = 2;
    splitter.setSplit(SplitMode::ByParts, QStringLiteral("3"));
    ASSERT_TRUE(splitter.start());
    ASSERT_TRUE(waitForEnd());
    ASSERT_GE(jobs.size(), 3); // the parts after the failed one are still made
    // 25 / 3 is about 8.33, which rounds to 8, giving starts 0, 8, 16 and 24, so four jobs.
    EXPECT_EQ(jobs.size(), splitter.plan().partCount());
    EXPECT_EQ(splitter.failedCount(), 1);
    EXPECT_TRUE(runFailed());
    const QStringList log = logEntries();
    EXPECT_EQ(log.count(" - Success."), 1); // only before the failure
    // The log gives the message's text followed by the code in parentheses.
    EXPECT_TRUE(log.contains(QStringLiteral("Encoder broke (%1)").arg(engine::CodeProcessing)));
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].startsWith("Erorr:Encoder broke ("));
    // The failed run plays its sound but never turns the computer off.
    EXPECT_EQ(ends.calls, QStringList({"sound:/sounds/chime.wav"}));
}

TEST_F(VideoSplitterRun, AbortEndsAfterTheRunningPartAndTimeLeftIsEstimated)
{
    autoFinish = false;
    splitter.setSplit(SplitMode::BySeconds, QStringLiteral("10"));
    ASSERT_TRUE(splitter.start());
    ASSERT_TRUE(current);
    // Second part: 10..20 s. 2 s of it done after 4 elapsed seconds: 16 s left.
    current->finish(0);
    ASSERT_TRUE(test::waitUntil([&] { return jobs.size() == 2; }));
    // 20 % of the running part at position 12 s; the caption's 40 % is (100 for the finished first
    // part + 20) of 300.
    current->progress(20, 12);
    ASSERT_TRUE(test::waitUntil([&] { return splitter.partBarValue() == 20; }));
    splitter.tick();
    splitter.tick();
    splitter.tick();
    EXPECT_EQ(splitter.timeLeftText(), "Time Left: 0:00:16");
    EXPECT_EQ(splitter.caption(), "(40 %) Quillmoor 1.0");

    // The first answer, No, keeps the run going and abort() returns false; the second, Yes,
    // aborts.
    prompt.answers << PromptAnswer::No << PromptAnswer::Yes;
    EXPECT_FALSE(splitter.abort());
    EXPECT_TRUE(splitter.abort());
    EXPECT_EQ(prompt.texts.last(), "Abort operation?" + QString(33, ' '));
    ASSERT_TRUE(waitForEnd());
    // The abort lets the running part end and starts no third job.
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_TRUE(logEntries().contains("Aborted"));
    EXPECT_TRUE(ends.calls.isEmpty());
    // Once the run is over the caption drops its percentage.
    EXPECT_EQ(splitter.caption(), "Quillmoor 1.0");
}

// One real split: the parts are cut at their frames and add up to the source.
TEST(VideoSplitterReal, PartsAddUpToTheSource)
{
    test::ScriptedPrompt prompt;
    test::EndOfRunRecorder ends;
    QDir(scensFolder()).removeRecursively();
    layOutBundledScenarios(scensFolder());
    const QString source = test::makeClip(QStringLiteral("seven.mp4"), 7);
    ASSERT_FALSE(source.isEmpty());
    setConversionRunnerMaker(makeInProcessRunner);
    const QString dest = test::scratchDir() + QStringLiteral("/real/");
    QDir().mkpath(dest);
    VideoSplitter splitter;
    Item item;
    item.sourcePath = source;
    splitter.setItem(item, 1);
    splitter.setDestination(dest);
    splitter.setScenarioName(kMobile);
    // Switches off the end-of-run actions, so this real run needs no sound or shutdown choices.
    splitter.setRunEndEvents(false);
    splitter.setSplit(SplitMode::ByParts, QStringLiteral("3")); // 2-second parts: 2, 2, 2, 1
    ASSERT_TRUE(splitter.start());
    ASSERT_TRUE(test::waitUntil([&] { return !splitter.isRunning(); }, std::chrono::minutes(2)));
    setConversionRunnerMaker({});
    EXPECT_EQ(splitter.failedCount(), 0) << splitter.logText().toStdString();

    // Tolerances are one frame at 25 frames per second: each part may be a frame off at its cut,
    // and the sum by one frame per part.
    const double frame = 1.0 / 25;
    const QJsonObject whole = test::probe(source);
    const double sourceVideo =
        test::streamOf(whole, "video").value("duration").toString().toDouble();
    double sum = 0;
    const double expected[] = {2, 2, 2, 1};
    for (int part = 1; part <= 4; ++part) {
        const QJsonObject probed = test::probe(dest + QString::number(part) + ".MP4");
        const double video =
            test::streamOf(probed, "video").value("duration").toString().toDouble();
        EXPECT_NEAR(video, expected[part - 1], frame + 1e-6) << part;
        // Each part keeps exactly one audio stream, although only the video durations are
        // compared.
        EXPECT_EQ(test::streamCount(probed, "audio"), 1) << part;
        sum += video;
    }
    EXPECT_NEAR(sum, sourceVideo, 4 * frame + 1e-6);
    // 7 s in 2-second parts makes exactly four parts, so no fifth file is written.
    EXPECT_FALSE(QFile::exists(dest + "5.MP4"));
}

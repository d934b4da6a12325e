/*
 * Tests the joiner's three phases: bridging each item to an MPEG intermediate, joining the
 * intermediates byte by byte, and converting the joined file. The runner used here copies instead
 * of encoding, so every file stays real MPEG and each job's source and destination can be
 * recorded. The fixture installs the runner maker and fixes the joiner's destination, scenarios,
 * list name and clock, and it records every phase change. Tests choose items, call join() and wait
 * for runFinished. Held runners let a test stop the run inside a chosen phase, and the failing
 * list makes named sources end with code 5. The last two tests cover the pure name helpers.
 */
#include "core/tools/VideoJoiner.h"
#include "core/tools/VideoJoinerNames.h"

#include "EndOfRunRecorder.h"
#include "MediaFixtures.h"
#include "MediaProbe.h"
#include "QtPrinters.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/conversion/ConversionEngine.h"
#include "core/conversion/ConversionLog.h"
#include "core/conversion/ConversionRunner.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "engine/EngineCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace qm {
namespace {

const QString kBridge = QStringLiteral("Joining Bridge - MPEG-2 640x480");
const QString kDestScenario = QStringLiteral("Video MPEG - Moving Picture Experts Group");

// A runner that "converts" by copying the source's bytes to the destination, so intermediate
// and joined files stay real MPEG the engine can open. Held runners wait for the test.
class CopyingRunner final : public ConversionRunner {
public:
    // With hold false the job ends from the constructor itself; with hold true it waits for
    // finish() or cancel() from the test.
    CopyingRunner(const engine::Job &job, Events events, QObject *context, bool hold, int code)
        : m_job(job), m_events(std::move(events)), m_context(context), m_code(code)
    {
        if (!hold)
            finish(false);
    }
    void cancel() override { finish(true); }
    // Reports only once, so a later cancel() on a job the test already finished sends nothing
    // more. An aborted job always reports CodeOk with aborted set and copies nothing. Otherwise
    // the copy is made only when the set code is CodeOk, so a failing job leaves no destination
    // file.
    void finish(bool aborted)
    {
        if (m_finished)
            return;
        m_finished = true;
        const int code = aborted ? engine::CodeOk : m_code;
        if (!aborted && code == engine::CodeOk) {
            // QFile::copy does not overwrite an existing file, so the old destination is removed
            // first.
            QFile::remove(QString::fromStdString(m_job.destination));
            QFile::copy(QString::fromStdString(m_job.source),
                        QString::fromStdString(m_job.destination));
        }
        // The events are copied into the queued call, so the report does not read this runner
        // after it may be gone, and both reports arrive on the context's event loop after finish()
        // has returned.
        Events events = m_events;
        QMetaObject::invokeMethod(
            m_context,
            [events, code, aborted] {
                // Every job sends one progress step and the same message whether it succeeded or
                // not; the failure test looks for this message in the prompt and in the last-error
                // file.
                events.progress(50, 0.5, 25);
                events.finished(code, aborted, QStringLiteral("Encoder Error: refused\r\nmore"));
            },
            Qt::QueuedConnection);
    }
    bool finished() const { return m_finished; }

private:
    engine::Job m_job;
    Events m_events;
    QObject *m_context;
    int m_code;
    bool m_finished = false;
};

class VideoJoinerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(scensFolder()).removeRecursively();
        layOutBundledScenarios(scensFolder());
        dest = test::scratchDir() + '/';
        // Each job is recorded as its source file name, an arrow, and its destination relative to
        // dest, for example "a.mpg -> tmp/a.mpg.mpeg". The pointer last always names the newest
        // runner, which the abort test finishes by hand.
        setConversionRunnerMaker([this](const engine::Job &job, ConversionRunner::Events events,
                                        QObject *context) -> std::unique_ptr<ConversionRunner> {
            const QString source = QFileInfo(QString::fromStdString(job.source)).fileName();
            jobs << source + " -> " + QString::fromStdString(job.destination).mid(dest.size());
            auto runner = std::make_unique<CopyingRunner>(
                job, std::move(events), context, holdRunners, failing.contains(source) ? 5 : 0);
            last = runner.get();
            return runner;
        });
        joiner.setDestination(dest);
        joiner.setBridgeScenarioName(kBridge);
        joiner.setScenarioName(kDestScenario);
        joiner.setListName(QStringLiteral("Holiday"));
        // A fixed clock makes the joined output's name predictable, and output() expands the same
        // moment.
        joiner.setClock([] { return QDateTime(QDate(2026, 12, 11), QTime(14, 5, 9)); });
        // With a sound file set and playSound chosen, a completed run makes exactly one "sound:"
        // call on the recorder.
        appOptions().playAtEnd = QStringLiteral("/sounds/chime.wav");
        EndOfRunChoices choices;
        choices.playSound = true;
        joiner.setEndOfRunChoices(choices);
        // Every phase change is appended, including the return to none when the run ends.
        QObject::connect(&joiner, &VideoJoiner::phaseChanged,
                         [this](VideoJoiner::Phase p) { phases << int(p); });
    }
    void TearDown() override { setConversionRunnerMaker({}); }

    // Items of the small MPEG fixtures made once per process.
    void useItems(const QStringList &names)
    {
        QList<Item> items;
        for (const QString &name : names) {
            Item item;
            item.sourcePath = test::makeClip(name + ".mpg", 0.4, test::ClipStreams::VideoAndAudio,
                                             QStringLiteral("160x120"));
            ASSERT_FALSE(item.sourcePath.isEmpty()) << "ffmpeg could not make the fixture";
            item.displayName = name + ".mpg";
            items << item;
        }
        joiner.setItems(items);
    }

    // Returns at once when the run is already over, so a run that ended before the wait does not
    // depend on another runFinished.
    bool waitForEnd()
    {
        return !joiner.isRunning() ||
               (test::waitForSignal(&joiner, &VideoJoiner::runFinished) && !joiner.isRunning());
    }

    QStringList logEntries() const
    {
        // The lazy prefix strips everything up to the first time stamp and its colon, with an
        // optional AM/PM marker, so entries compare the same in 12- and 24-hour locales. For
        // example, "2:05:09 PM: - Success." becomes " - Success.".
        static const QRegularExpression stamp(
            QStringLiteral(R"(^.*?\d+:\d\d:\d\d(?:\s*[AaPp]\.?[Mm]\.?)?:)"));
        QStringList entries = joiner.logText().split(QStringLiteral("\r\n"));
        // Drops the piece after the final CRLF.
        entries.removeLast();
        for (QString &e : entries)
            e.remove(stamp);
        return entries;
    }

    QString tmp() const { return dest + "tmp/"; }
    // The same template, target name and moment the joiner uses, so this is the exact file the
    // final conversion writes.
    QString output() const
    {
        return dest + expandJoinedFileName(kJoinedFileNameTemplate,
                                           "MPEG - Moving Picture Experts Group",
                                           QDateTime(QDate(2026, 12, 11), QTime(14, 5, 9)));
    }

    test::ScriptedPrompt prompt;
    test::EndOfRunRecorder recorder;
    VideoJoiner joiner;
    QString dest;
    QStringList jobs;
    QList<int> phases;
    QStringList failing;
    bool holdRunners = false;
    CopyingRunner *last = nullptr;
};

TEST_F(VideoJoinerTest, RunsTheThreePhasesInOrder)
{
    useItems({"a", "b"});
    ASSERT_TRUE(joiner.join());
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(phases, QList<int>({1, 2, 3, 0})); // Bridging, Joining, Converting, none
    EXPECT_EQ(jobs, QStringList({"a.mpg -> tmp/a.mpg.mpeg", "b.mpg -> tmp/b.mpg.mpeg",
                                 "TempJoinedFile.mpeg -> " + QFileInfo(output()).fileName()}));
    EXPECT_EQ(logEntries(),
              QStringList({" - Opening a.mpg", " - Start bridging...", " - Success.",
                           " - Opening b.mpg", " - Start bridging...", " - Success.", " - Done.",
                           " - Start joining...", " - Opening " + tmp() + "TempJoinedFile.mpeg",
                           " - Start convert...", " - Success.", " - Done."}));
    // Copying runners make each intermediate a copy of its source, so the joined temporary file
    // must be the intermediates' bytes end to end, and the final conversion copies it unchanged.
    const QByteArray joined =
        test::fileBytes(tmp() + "a.mpg.mpeg") + test::fileBytes(tmp() + "b.mpg.mpeg");
    EXPECT_TRUE(test::fileBytes(tmp() + kTempJoinedFileName) == joined);
    EXPECT_TRUE(test::fileBytes(output()) == joined);
    EXPECT_EQ(joiner.progressCurrentText(), "Ready");
    EXPECT_EQ(recorder.count("sound:"), 1);
    EXPECT_FALSE(runFailed());

    // The intermediate files stay until the window closes; then the joiner removes what it
    // wrote, and the folder when nothing else is in it. A file of the user's own in the
    // destination's "tmp" is never touched.
    EXPECT_TRUE(QFile::exists(tmp() + "a.mpg.mpeg"));
    ASSERT_TRUE(test::putBytes(tmp() + "mine.txt", "the user's"));
    // Removes only the files the joiner wrote, so the user's file keeps tmp alive; the second
    // call, with tmp empty, removes the folder.
    joiner.clearTempFolder();
    EXPECT_EQ(test::folderEntries(tmp()), QStringList{"mine.txt"});
    QFile::remove(tmp() + "mine.txt");
    joiner.clearTempFolder();
    EXPECT_FALSE(QFileInfo(tmp()).exists()) << "the empty folder is removed";
}

TEST_F(VideoJoinerTest, OneItemIsNothingToJoin)
{
    useItems({"a"});
    // A single item is refused before any job starts, with one prompt that names the list.
    EXPECT_FALSE(joiner.join());
    EXPECT_EQ(prompt.texts, QStringList({"Nothing to join.\r\n\r\nAdd more then one file to the "
                                         "'Holiday' items list.             "}));
    EXPECT_TRUE(jobs.isEmpty());
}

// An intermediate file from an earlier run: the overwrite question and what each answer does.
TEST_F(VideoJoinerTest, OverwritePromptDuringBridging)
{
    struct Case {
        const char *name;
        PromptAnswer answer;
        bool keepsOld;
        bool joins;
    };
    const QByteArray old = QByteArrayLiteral("an old intermediate");
    // Each case starts with a stale a.mpg.mpeg in tmp and no output, and the one scripted answer
    // goes to the overwrite question about that file.
    for (const Case &c : {Case{"No keeps the old file and joins it", PromptAnswer::No, true, true},
                          Case{"Yes replaces it", PromptAnswer::Yes, false, true},
                          Case{"Cancel ends the run", PromptAnswer::Cancel, true, false}}) {
        SCOPED_TRACE(c.name);
        jobs.clear();
        useItems({"a", "b"});
        QDir(tmp()).removeRecursively();
        QDir().mkpath(tmp());
        ASSERT_TRUE(test::putBytes(tmp() + "a.mpg.mpeg", old));
        QFile::remove(output());
        prompt.answers = {c.answer};
        ASSERT_TRUE(joiner.join());
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(prompt.texts.last(),
                  "The file: \r\n" + tmp() + "a.mpg.mpeg\r\nis already exists, overwrite it?");
        // A cancelled run starts no job at all.
        EXPECT_EQ(!jobs.isEmpty() && jobs.first().startsWith("a.mpg"), !c.keepsOld && c.joins);
        if (c.joins && !c.keepsOld)
            EXPECT_TRUE(QFile::exists(output()));
        if (c.joins && c.keepsOld) {
            const QByteArray joined = test::fileBytes(tmp() + kTempJoinedFileName);
            // With No, the old bytes are joined as they are, at the start of the joined file.
            EXPECT_TRUE(joined.startsWith(old));
        }
        if (!c.joins) {
            EXPECT_TRUE(joiner.isCancelled());
            EXPECT_FALSE(QFile::exists(tmp() + kTempJoinedFileName));
        }
        EXPECT_FALSE(joiner.isRunning());
    }
}

// Abort in each phase: nothing later starts, the temporary folder is emptied, no end-of-run
// action runs, and the next Join starts again with item 1.
TEST_F(VideoJoinerTest, AbortInEachPhase)
{
    using Phase = VideoJoiner::Phase;
    useItems({"a", "b"});
    struct Case {
        Phase phase;
        int jobsMade; // conversions started before the run ended
    };
    // For Bridging the run stops during a's bridge (1 job). For Joining both bridges have run (2).
    // For Converting the final conversion is the third job.
    for (const Case &c :
         {Case{Phase::Bridging, 1}, Case{Phase::Joining, 2}, Case{Phase::Converting, 3}}) {
        SCOPED_TRACE(int(c.phase));
        QDir(tmp()).removeRecursively();
        QFile::remove(output());
        jobs.clear();
        recorder.calls.clear();
        // Runners are held except in the Joining case, where the bridges must finish on their own
        // so that the run reaches Joining.
        holdRunners = c.phase != Phase::Joining;
        // Abort in Joining as soon as it begins: the join finishes its buffer and no final
        // conversion starts.
        const QMetaObject::Connection onJoining =
            QObject::connect(&joiner, &VideoJoiner::phaseChanged, [this, c](Phase p) {
                if (p == Phase::Joining && c.phase == Phase::Joining)
                    joiner.abortNow();
            });
        ASSERT_TRUE(joiner.join());
        // Every join() starts again from item 1, including after an aborted run.
        EXPECT_EQ(joiner.currentItem(), 1);
        if (c.phase != Phase::Joining) {
            // The held runners of the earlier conversions go until the one to abort is in work.
            for (;;) {
                ASSERT_TRUE(test::waitUntil([&] { return joiner.engine().isConverting(); }));
                if (jobs.size() >= c.jobsMade)
                    break;
                last->finish(false);
                const qsizetype made = jobs.size();
                ASSERT_TRUE(test::waitUntil([&] { return jobs.size() > made; }));
            }
            EXPECT_EQ(joiner.phase(), c.phase);
            // Yes answers the abort confirmation, so abort() goes ahead and returns true.
            prompt.answers = {PromptAnswer::Yes};
            EXPECT_TRUE(joiner.abort());
            EXPECT_EQ(prompt.texts.last(), "Abort operation?" + QString(33, ' '));
        }
        ASSERT_TRUE(waitForEnd());
        QObject::disconnect(onJoining);
        EXPECT_EQ(jobs.size(), c.jobsMade);
        EXPECT_TRUE(logEntries().contains("Aborted"));
        EXPECT_FALSE(QFile::exists(output()));
        EXPECT_EQ(test::folderEntries(tmp()), QStringList());
        EXPECT_EQ(recorder.calls, QStringList());
        EXPECT_EQ(joiner.progressCurrentText(), "Aborted");
        EXPECT_FALSE(joiner.isRunning());
    }
}

// An item whose bridging fails: the run says which and stops before joining, with Join usable.
TEST_F(VideoJoinerTest, AFailedBridgeStopsBeforeJoining)
{
    // Bridging goes on past the failing item, so all three jobs run, but the run stops before
    // Joining.
    useItems({"a", "b", "c"});
    failing = {"b.mpg"};
    ASSERT_TRUE(joiner.join());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(jobs.size(), 3) << "the other items are still bridged";
    EXPECT_EQ(joiner.failedBridges(), QStringList({"b.mpg"}));
    EXPECT_TRUE(logEntries().contains(" - Not joined: bridging failed for b.mpg"));
    EXPECT_FALSE(QFile::exists(tmp() + kTempJoinedFileName));
    EXPECT_FALSE(QFile::exists(output()));
    // The first prompt is the engine's error for b's job with its code 5 in parentheses; the
    // second names the failed bridges.
    ASSERT_EQ(prompt.texts.size(), 2);
    EXPECT_TRUE(prompt.texts[0].startsWith("Erorr:Encoder : refused (5)"))
        << prompt.texts[0].toStdString();
    EXPECT_TRUE(prompt.texts[1].contains("b.mpg"));
    // The engine's message is kept in the last-error file as it was sent, including the text after
    // its first line.
    EXPECT_TRUE(test::fileBytes(lastErrorPath()).startsWith("Encoder Error: refused\r\nmore"));
    EXPECT_FALSE(joiner.isRunning());
    EXPECT_TRUE(runFailed());
}

TEST_F(VideoJoinerTest, ASourceThatCannotBeOpenedEndsTheRunAndJoinWorksAgain)
{
    useItems({"a", "b"});
    QList<Item> items;
    Item broken;
    broken.sourcePath = dest + "not-media.mpg";
    broken.displayName = "not-media.mpg";
    ASSERT_TRUE(test::putBytes(broken.sourcePath, "not media at all"));
    Item good;
    good.sourcePath = test::makeClip("a.mpg", 0.4, test::ClipStreams::VideoAndAudio, "160x120");
    good.displayName = "a.mpg";
    // The unreadable source comes after a good one; the run still ends with only the open error
    // prompted, and that item is listed as a failed bridge.
    joiner.setItems({good, broken});
    ASSERT_TRUE(joiner.join());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(prompt.texts, QStringList({"Error opening the source file."}));
    EXPECT_TRUE(logEntries().contains("Error opening the source file."));
    EXPECT_FALSE(joiner.isRunning());
    EXPECT_EQ(joiner.failedBridges(), QStringList({"not-media.mpg"}));

    // A second run with fresh items answers Yes to any overwrite question about files left by the
    // first run, and it must produce the output, so the failed run left Join usable.
    useItems({"a", "b"});
    prompt.answerYesToAll();
    ASSERT_TRUE(joiner.join());
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(QFile::exists(output()));
}

TEST_F(VideoJoinerTest, RefusedFastPathSaysWhyAndJoinsInThreePhases)
{
    useItems({"a", "b"});
    // Joining without converting is requested but refused for these sources; the first log entry
    // gives the reason, and the usual three jobs still run.
    joiner.setJoinWithoutConverting(true);
    ASSERT_TRUE(joiner.join());
    ASSERT_TRUE(waitForEnd());
    const QStringList log = logEntries();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().startsWith(" - Joining without converting is not possible: "))
        << log.first().toStdString();
    EXPECT_TRUE(log.first().endsWith("; joining in three phases."));
    EXPECT_EQ(jobs.size(), 3);
    EXPECT_TRUE(QFile::exists(output()));
}

TEST(VideoJoinerNamesTest, JoinedFileNames)
{
    const QDateTime when(QDate(2026, 12, 11), QTime(14, 5, 9));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString date = us.toString(when.date(), QLocale::ShortFormat).replace('/', '-');
    struct Case {
        QString nameTemplate, convertTo, expected;
    };
    const QList<Case> cases = {
        {kJoinedFileNameTemplate, "MPEG - Moving Picture Experts Group",
         "joined_file-" + date + "-14-05-09.mpeg"},
        {"Clip.[source_extension]", "AVI - Audio Video Interleave", "clip.[source_extension]"},
        {"X.[dest_extension].Mkv_[source_extension]", "MKV - Matroska",
         "x.mkv.mkv_mkv_[source_extension]"},
        {"[TIME] [time][time]", "MP4", "[time] 14-05-0914-05-09"},
        {"[123]-[file_name].[convert_extension]", "MP4", "[123]-[file_name].[convert_extension]"},
        {"a/b-[date]", "MP4", "a_b-" + date},
    };
    // Tags are matched only in lower case and every occurrence is replaced; unknown tags stay as
    // text, the name comes out in lower case, and a slash becomes an underscore. For example,
    // "[TIME] [time][time]" gives "[time] 14-05-0914-05-09". The date is the given locale's short
    // date with its slashes turned into dashes.
    for (const Case &c : cases)
        EXPECT_EQ(expandJoinedFileName(c.nameTemplate, c.convertTo, when, us), c.expected)
            << c.nameTemplate.toStdString();
}

TEST(VideoJoinerNamesTest, SelectCboAndShortNames)
{
    // An empty list gives -1 and a single entry gives 0. With more entries the first is skipped
    // and the first later entry containing the text wins, which is how "My Joining Bridge" at
    // index 2 is picked.
    EXPECT_EQ(selectEntryHolding({}, "Joining Bridge"), -1);
    EXPECT_EQ(selectEntryHolding({"Joining Bridge x"}, "Joining Bridge"), 0);
    EXPECT_EQ(selectEntryHolding({"Joining Bridge x", "B", "C"}, "Joining Bridge"), 1)
        << "the first entry is never picked when there are more";
    EXPECT_EQ(
        selectEntryHolding({"A", "B", "My Joining Bridge", "Joining Bridge 2"}, "Joining Bridge"),
        2);
    // Names up to 50 characters are kept; a longer one is cut to its first 50 characters plus
    // "...".
    EXPECT_EQ(shortenedFileName(QString(50, 'x')), QString(50, 'x'));
    EXPECT_EQ(shortenedFileName(QString(51, 'x')), QString(50, 'x') + "...");
}

} // namespace
} // namespace qm

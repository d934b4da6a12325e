/*
 * Runs AudioCdBurner from start to end against a fake drive, scripted prompts and dialogs, and a
 * fake conversion runner. Each item is first converted to a WAV file in tmpcd under the base
 * folder; the WAVs then go to the drive as tracks and are burnt, and end-of-run actions run only
 * after a good burn. The fixture's runner maker records every engine::Job, and the fixture records
 * itemProgress as "item:text%" cells and asks for the sound and open-door end-of-run actions.
 * Tests judge the run by the drive's recorded calls, the log with time stamps removed, prompt
 * texts and the recorder. The first test checks the text helpers alone.
 */
#include "core/tools/AudioCdBurner.h"

#include "AudioCdBurnerFakeDrive.h"
#include "EndOfRunRecorder.h"
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/conversion/ConversionEngine.h"
#include "core/conversion/ConversionRunner.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/settings/AppOptions.h"
#include "engine/EngineCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qm {
namespace {

// A runner that "converts" by writing a few bytes to the destination (the fake drive only
// checks that the file is there). Held runners wait for the test; failing ones end in an error.
class WavWritingRunner final : public ConversionRunner {
public:
    // A runner that is not held finishes inside its constructor; a held runner waits until the
    // test calls finish or the engine calls cancel.
    WavWritingRunner(const engine::Job &job, Events events, QObject *context, bool hold, int code)
        : m_job(job), m_events(std::move(events)), m_context(context), m_code(code)
    {
        if (!hold)
            finish(false);
    }
    // A cancel ends the run as aborted, so no file is written and no error code is reported.
    void cancel() override { finish(true); }
    // m_finished turns any later call into a no-op, so finishing and then cancelling sends only
    // one finished event. A good run writes a small WAV-like file; an abort, or a nonzero code,
    // writes nothing, so no WAV appears for a failed item. Both events are queued on m_context, so
    // they arrive from the event loop after the maker has returned.
    void finish(bool aborted)
    {
        if (m_finished)
            return;
        m_finished = true;
        const int code = aborted ? engine::CodeOk : m_code;
        if (!aborted && code == engine::CodeOk)
            test::putBytes(QString::fromStdString(m_job.destination), "RIFF....WAVE");
        // The events are copied into the lambda, so the queued call still has them even if the
        // runner is destroyed before it runs.
        Events events = m_events;
        QMetaObject::invokeMethod(
            m_context,
            [events, code, aborted] {
                // Each run reports 50 % before it finishes, which is where cells such as "1:50%"
                // come from.
                events.progress(50, 0.5, 25);
                events.finished(code, aborted, QStringLiteral("Encoder Error: refused\r\nmore"));
            },
            Qt::QueuedConnection);
    }

private:
    engine::Job m_job;
    Events m_events;
    QObject *m_context;
    int m_code;
    bool m_finished = false;
};

class AudioCdBurnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = test::scratchDir() + '/';
        // Drive A offers two speeds and a usable disc; drive B offers no speeds and reports a disc
        // that is not blank.
        drive.drives = {{"A: Maker Writer", {1764, 7056}, QString()},
                        {"B: Other Writer", {}, QStringLiteral("The disc is not blank.")}};
        setConversionRunnerMaker([this](const engine::Job &job, ConversionRunner::Events events,
                                        QObject *context) -> std::unique_ptr<ConversionRunner> {
            jobs << job;
            const QString source = QFileInfo(QString::fromStdString(job.source)).fileName();
            auto runner = std::make_unique<WavWritingRunner>(
                job, std::move(events), context, holdRunners, failing.contains(source) ? 5 : 0);
            // The returned unique_ptr hands the runner to the caller; last is a plain pointer that
            // lets a test finish a held runner.
            last = runner.get();
            return runner;
        });
        burner.setBaseFolder(base);
        // playAtEnd is set so the sound action has a file, and the recorder can count the "sound:"
        // calls.
        appOptions().playAtEnd = QStringLiteral("/sounds/chime.wav");
        EndOfRunChoices choices;
        choices.playSound = true;
        choices.openDestination = true; // "Open the CD door"
        burner.setEndOfRunChoices(choices);
        QObject::connect(&burner, &AudioCdBurner::itemProgress,
                         [this](quint64, int item, const QString &text, bool percent) {
                             cells << QStringLiteral("%1:%2%3").arg(item).arg(text).arg(
                                 percent ? "%" : "");
                         });
    }
    // The maker's lambda captures this fixture, so it is removed before the fixture is destroyed.
    void TearDown() override { setConversionRunnerMaker({}); }

    void useItems(const QStringList &names)
    {
        QList<Item> items;
        for (const QString &name : names) {
            Item item;
            // Each item is a short audio-only clip; every item gets the same title and author.
            item.sourcePath = test::makeClip(name, 0.3, test::ClipStreams::AudioOnly);
            ASSERT_FALSE(item.sourcePath.isEmpty()) << "ffmpeg could not make the fixture";
            item.displayName = name;
            item.tags.title = QStringLiteral("Song [123]");
            item.tags.author = QStringLiteral("Band");
            items << item;
        }
        burner.setItems(items);
    }

    bool waitForEnd()
    {
        // If the run has already ended there is nothing to wait for; otherwise the helper waits
        // for runFinished and then checks that the burner has really stopped.
        return !burner.isRunning() ||
               (test::waitForSignal(&burner, &AudioCdBurner::runFinished) && !burner.isRunning());
    }

    QStringList logEntries() const
    {
        // Removes everything up to and including a clock time, with an optional AM or PM and the
        // colon after it, so entries can be compared whatever the locale or time.
        static const QRegularExpression stamp(
            QStringLiteral(R"(^.*?\d+:\d\d:\d\d(?:\s*[AaPp]\.?[Mm]\.?)?:)"));
        QStringList entries = burner.logText().split(QStringLiteral("\r\n"));
        // Each log line ends with CRLF, so the last piece after the split is empty and is dropped.
        entries.removeLast();
        for (QString &e : entries)
            e.remove(stamp);
        return entries;
    }
    QString tmp() const { return base + "tmpcd/"; }
    QStringList burnCalls() const
    {
        QStringList calls = drive.calls;
        // addTrack calls carry paths that change with the scratch folder, so they are dropped here
        // and checked apart.
        calls.removeIf([](const QString &c) { return c.startsWith("addTrack"); });
        return calls;
    }

    test::ScriptedPrompt prompt;
    test::EndOfRunRecorder recorder;
    test::AudioCdBurnerFakeDrive drive;
    // drive is declared before burner, so it is built first and destroyed last, and the pointer
    // stays valid for the burner's whole life.
    AudioCdBurner burner{&drive};
    QString base;
    QList<engine::Job> jobs;
    QStringList cells;
    QStringList failing;
    bool holdRunners = false;
    WavWritingRunner *last = nullptr;
};

TEST(AudioCdBurnerTextsTest, DataSizeSpeedsCapacityAndKeys)
{
    struct SizeCase {
        qint64 seconds;
        int count;
        bool tooBig;
        int bar;
        QString text;
    };
    const QString tooBig =
        QStringLiteral("Data is to big (more then 80 min). Please remove some tracks.");
    for (const SizeCase &c :
         {SizeCase{80 * 60, 12, false, 80, "Data Size: 12 files, 80 Min / 80 Min."},
          SizeCase{80 * 60 + 31, 12, true, 81, tooBig}, SizeCase{80 * 60 + 1, 3, true, 80, tooBig},
          SizeCase{90, 2, false, 2, "Data Size: 2 files, 2 Min / 80 Min."},
          SizeCase{0, 0, false, 0, "Data Size: 0 files, 0 Min / 80 Min."},
          SizeCase{200 * 60, 40, true, 83, tooBig}}) {
        SCOPED_TRACE(c.seconds);
        const CdDataSize size = cdDataSize(c.seconds, c.count);
        EXPECT_EQ(size.tooBig, c.tooBig);
        EXPECT_EQ(size.barValue, c.bar);
        EXPECT_EQ(size.text, c.text);
    }
    EXPECT_EQ(cdSpeedText(1764), "1764 KB/s (10x)");
    EXPECT_EQ(cdSpeedText(7056), "7056 KB/s (40x)");
    // The "x" factor is cut down, not rounded, so 175 KB/s shows 0x; kFastestSpeed shows "Max." in
    // place of a number.
    EXPECT_EQ(cdSpeedText(175), "175 KB/s (0x)");
    EXPECT_EQ(cdSpeedText(CdBurner::kFastestSpeed), "Max.");
    EXPECT_EQ(cdCapacityText(737280000), "80 Min");
    EXPECT_EQ(cdCapacityText(0), "0 Min");
    // The key is the text before the colon, or the whole name when there is no colon.
    EXPECT_EQ(cdDriveKey("A: Maker Writer"), "A");
    EXPECT_EQ(cdDriveKey("AB: Disc image (CUE/BIN)"), "AB");
    EXPECT_EQ(cdDriveKey("E"), "E");
}

TEST_F(AudioCdBurnerTest, LoadListsDrivesSpeedsAndDiscStates)
{
    useItems({"a.wav"});
    // load makes the tmpcd folder, lists the drives, selects the first one and selects its last
    // speed, "Max.", which sits at the end of the list with the value 65535.
    burner.load();
    EXPECT_TRUE(QFileInfo(tmp()).isDir());
    EXPECT_EQ(burner.driveNames(), QStringList({"A: Maker Writer", "B: Other Writer"}));
    ASSERT_EQ(burner.selectedDrive(), 0);
    const QList<QPair<QString, int>> speeds = {
        {"1764 KB/s (10x)", 1764}, {"7056 KB/s (40x)", 7056}, {"Max.", 65535}};
    EXPECT_EQ(burner.speeds(), speeds);
    EXPECT_EQ(burner.selectedSpeed(), 2) << "Max. is selected";
    EXPECT_EQ(burner.diskSizeText(), "807");
    EXPECT_EQ(burner.diskCapacityText(), "80 Min");
    EXPECT_EQ(burner.diskStateText(), "OK - Ready to be burn.");
    EXPECT_TRUE(burner.diskStateOk());
    EXPECT_EQ(burner.progressTotalText(), "Total (0/1)");
    EXPECT_EQ(logEntries(),
              QStringList({"Loading properties...", "Ready.", "1 items to convert."}));

    // Drive B has no speeds of its own, so its list holds only "Max.".
    burner.selectDrive(1);
    EXPECT_EQ(burner.speeds().size(), 1);
    EXPECT_EQ(burner.diskStateText(), "The disc is not blank.");
    EXPECT_FALSE(burner.diskStateOk());
    burner.openTray();
    burner.closeTray();
    // The tray calls act on the selected drive's key, here B.
    EXPECT_EQ(drive.calls, QStringList({"openTray:B", "closeTray:B"}));

    // No writer at all: a clear state, nothing to burn on, no crash.
    drive.drives.clear();
    burner.load();
    EXPECT_TRUE(burner.driveNames().isEmpty());
    EXPECT_EQ(burner.driveKey(), "");
    EXPECT_FALSE(burner.diskStateOk());
    EXPECT_EQ(burner.diskStateText(), "No CD writer was found.");
}

TEST_F(AudioCdBurnerTest, ConvertsEveryItemThenBurnsThemInOrder)
{
    useItems({"One.mp3", "two.wav", "Three.mp3"});
    burner.load();
    // Index 1 is the 7056 KB/s speed, which shows up in the "burn:A:7056" call.
    burner.selectSpeed(1);
    ASSERT_TRUE(burner.start());
    ASSERT_TRUE(waitForEnd());

    ASSERT_EQ(jobs.size(), 3);
    // A WAV is named after the item's name in lower case with ".wav" added to it.
    const QStringList wavs = {tmp() + "one.mp3.wav", tmp() + "two.wav.wav",
                              tmp() + "three.mp3.wav"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const engine::Job &job = jobs[i];
        EXPECT_EQ(QString::fromStdString(job.destination), wavs[i]);
        EXPECT_EQ(job.convertTo, 13); // WAV
        EXPECT_EQ(job.videoCodec, 2); // no video
        EXPECT_EQ(job.audioCodec, 1); // the format's own: 16-bit PCM
        EXPECT_EQ(job.audioSample, 44100);
        EXPECT_EQ(job.audioChannels, 2); // stereo
        EXPECT_EQ(job.videoResolution, 1);
        EXPECT_EQ(job.audioRate, 1);
    }
    // The tracks are cleared first and then added in item order, named "Song n" and credited to
    // the author.
    EXPECT_EQ(drive.calls.mid(0, 4),
              QStringList({"clearTracks", "addTrack:" + wavs[0] + "|Song 1|Band",
                           "addTrack:" + wavs[1] + "|Song 2|Band",
                           "addTrack:" + wavs[2] + "|Song 3|Band"}));
    EXPECT_EQ(burnCalls(),
              QStringList({"clearTracks", "burnFlag:1", "burn:A:7056", "openTray:A", "openTray:A"}))
        << "the tray opens when the burn ends, and again for \"Open the CD door\"";
    // mid(3) skips the three lines written by load.
    EXPECT_EQ(logEntries().mid(3),
              QStringList({" - Opening One.mp3", " - Start convert...", " - Success.",
                           " - Opening two.wav", " - Start convert...", " - Success.",
                           " - Opening Three.mp3", " - Start convert...", " - Success.", " - Done.",
                           " - Start burning 3 tracks...", "Writing track...", "Closing track...",
                           "Closing track...", "Closing session...", "Finished."}));
    EXPECT_TRUE(cells.contains("1:Preparing..."));
    EXPECT_TRUE(cells.contains("1:50%"));
    EXPECT_TRUE(cells.contains("3:Done."));
    EXPECT_EQ(cells.mid(cells.size() - 4),
              QStringList({"1:Burnt.", "2:100%", "2:Burnt.", "3:Burnt."}))
        << cells.join(", ").toStdString();
    EXPECT_EQ(burner.progressTotalText(), "Ready.");
    EXPECT_EQ(burner.runBarValue(), burner.runBarMaximum());
    EXPECT_EQ(burner.itemBarText(), "100 %");
    EXPECT_TRUE(burner.burnSucceeded());
    EXPECT_EQ(recorder.count("sound:"), 1);
    EXPECT_FALSE(runFailed());

    // The WAV files stay until the window closes; closing removes them and the folder.
    for (const QString &wav : wavs)
        EXPECT_TRUE(QFile::exists(wav));
    // The WAVs stay after a good burn; only clearTempFolder removes them, along with the folder.
    burner.clearTempFolder();
    EXPECT_FALSE(QFileInfo::exists(tmp()));
}

TEST_F(AudioCdBurnerTest, TrackChangesAreCountedInFilesText)
{
    useItems({"a.mp3", "b.mp3"});
    burner.load();
    QStringList shown;
    QObject::connect(&burner, &AudioCdBurner::stateChanged, [&] {
        if (shown.isEmpty() || shown.last() != burner.progressCurrentText())
            shown << burner.progressCurrentText();
    });
    // Each "progress:percent:track" line moves the fake burn on; the move from track 1 to track 2
    // turns "Files: 1/2" into "Files: 2/2".
    drive.script = {"progress:10:1", "progress:60:1", "progress:5:2", "finished"};
    ASSERT_TRUE(burner.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(shown.contains("Files: 1/2"));
    EXPECT_TRUE(shown.contains("Files: 2/2"));
    EXPECT_EQ(shown.last(), "Finished.");
}

// A burn error mid-burn, a disc that is not blank and a drive that is gone: the run says so,
// runs no end-of-run action, and the WAV files stay for another try.
TEST_F(AudioCdBurnerTest, BurnProblemsKeepTheWavFiles)
{
    struct Case {
        const char *name;
        int driveIndex;
        bool removeDrive;
        QString logged;
        bool burnCalled;
    };
    // Only the first case reaches the burn call. In the second the disc is not blank, and in the
    // third drive A is removed after it was selected, so the burner finds it gone at start.
    for (const Case &c :
         {Case{"an error mid-burn", 0, false, "Error:Write failed.(6)", true},
          Case{"a disc that is not blank", 1, false, "Cannot burn: The disc is not blank.", false},
          Case{"a drive that is gone", 0, true, "Cannot burn: The drive is gone.", false}}) {
        SCOPED_TRACE(c.name);
        useItems({"a.mp3", "b.mp3"});
        // Every case rebuilds the drives and clears what was recorded, because the third case
        // removes a drive and the earlier cases leave calls and prompts behind.
        drive.calls.clear();
        recorder.calls.clear();
        prompt.texts.clear();
        // From the second case on, the WAVs from the case before still exist, so each overwrite
        // question is answered Yes.
        prompt.answerYesToAll();
        drive.script = {"writing", "progress:40:1", "error:6:Write failed.", "finished"};
        drive.drives = {{"A: Maker Writer", {1764, 7056}, QString()},
                        {"B: Other Writer", {}, QStringLiteral("The disc is not blank.")}};
        burner.load();
        burner.selectDrive(c.driveIndex);
        if (c.removeDrive)
            drive.drives.removeFirst();
        ASSERT_TRUE(burner.start());
        ASSERT_TRUE(waitForEnd());
        EXPECT_TRUE(logEntries().contains(c.logged)) << logEntries().join("\n").toStdString();
        EXPECT_EQ(drive.calls.filter("burn:").size(), c.burnCalled ? 1 : 0);
        EXPECT_TRUE(drive.calls.filter("openTray").isEmpty());
        EXPECT_FALSE(burner.burnSucceeded());
        EXPECT_TRUE(runFailed());
        EXPECT_EQ(recorder.calls, QStringList());
        EXPECT_FALSE(burner.isRunning());
        // The total reads "Ready." once a burn was tried, and stays at "Total (2/2)" when the run
        // stops before burning.
        EXPECT_EQ(burner.progressTotalText(), c.burnCalled ? "Ready." : "Total (2/2)");
        EXPECT_TRUE(QFile::exists(tmp() + "a.mp3.wav"));
        EXPECT_TRUE(QFile::exists(tmp() + "b.mp3.wav"));
        if (!c.burnCalled)
            EXPECT_EQ(prompt.texts.last(), c.logged);
    }
}

// After a failed burn the WAV files are still there: answering No to their overwrite questions
// burns them again without converting.
TEST_F(AudioCdBurnerTest, RetryBurnsTheKeptWavFiles)
{
    useItems({"a.mp3", "b.mp3"});
    burner.load();
    drive.script = {"error:6:Write failed."};
    ASSERT_TRUE(burner.start());
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(jobs.size(), 2);

    drive.script = {"progress:100:1", "progress:100:2", "finished"};
    // Answering No keeps the existing WAV, so the second start burns the two kept files without
    // making any new job.
    prompt.answers = {PromptAnswer::No, PromptAnswer::No};
    ASSERT_TRUE(burner.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(jobs.size(), 2) << "nothing was converted again";
    EXPECT_EQ(prompt.texts.size(), 2);
    EXPECT_EQ(prompt.texts.first(),
              "The file: \r\n" + tmp() + "a.mp3.wav\r\nis already exists, overwrite it?");
    EXPECT_EQ(drive.trackPaths, QStringList({tmp() + "a.mp3.wav", tmp() + "b.mp3.wav"}));
    EXPECT_TRUE(burner.burnSucceeded());
}

// Two items of the same name (from two folders) never share a WAV file: each track keeps its
// own sound, and nothing asks to overwrite the first one.
TEST_F(AudioCdBurnerTest, ItemsOfTheSameNameGetFilesOfTheirOwn)
{
    useItems({"Same.mp3"});
    Item other;
    other.sourcePath = test::makeClip("Same-elsewhere.mp3", 0.4, test::ClipStreams::AudioOnly);
    ASSERT_FALSE(other.sourcePath.isEmpty());
    other.displayName = "same.MP3";
    // The WAV name comes from the display name in lower case, so "Same.mp3", "same.MP3" and the
    // copy of the first item all map to same.mp3; the second and third get " (2)" and " (3)" in
    // item order.
    QList<Item> items = {Item{}, other, Item{}};
    items[0].sourcePath = test::makeClip("Same.mp3", 0.3, test::ClipStreams::AudioOnly);
    items[0].displayName = "Same.mp3";
    items[2] = items[0];
    burner.setItems(items);
    burner.load();
    ASSERT_TRUE(burner.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(prompt.texts, QStringList());
    EXPECT_EQ(drive.trackPaths, QStringList({tmp() + "same.mp3.wav", tmp() + "same.mp3 (2).wav",
                                             tmp() + "same.mp3 (3).wav"}));
    EXPECT_EQ(jobs.size(), 3);
}

TEST_F(AudioCdBurnerTest, AFailedConversionIsLeftOutOfTheDisc)
{
    useItems({"a.mp3", "b.mp3", "c.mp3"});
    failing = {"b.mp3"};
    burner.load();
    ASSERT_TRUE(burner.start());
    ASSERT_TRUE(waitForEnd());
    // The failed item's missing WAV cannot be added as a track, so the disc holds only a and c.
    EXPECT_TRUE(logEntries().contains("Cannot add " + tmp() + "b.mp3.wav"));
    EXPECT_TRUE(cells.contains("2:Conversion Error (5)"));
    EXPECT_FALSE(cells.contains("2:Done."));
    EXPECT_EQ(drive.trackPaths, QStringList({tmp() + "a.mp3.wav", tmp() + "c.mp3.wav"}));
    // The failure is also prompted, with the runner's code 5 at the end.
    EXPECT_TRUE(prompt.texts.first().startsWith("Erorr:Encoder : refused (5)"));
    EXPECT_TRUE(runFailed());
    EXPECT_EQ(recorder.count("sound:"), 1) << "the burn itself went well";

    // Every conversion failing: nothing to burn, Start usable again.
    failing = {"a.mp3", "b.mp3", "c.mp3"};
    // The WAVs are removed so that no overwrite questions come up, and every item is converted
    // again and fails.
    QDir(tmp()).removeRecursively();
    drive.calls.clear();
    prompt.texts.clear();
    ASSERT_TRUE(burner.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(prompt.texts.last(), "Nothing to burn.");
    EXPECT_TRUE(drive.calls.filter("burn:").isEmpty());
    EXPECT_FALSE(burner.isRunning());
}

TEST_F(AudioCdBurnerTest, AbortDuringTheSecondConversionBurnsNothing)
{
    useItems({"a.mp3", "b.mp3", "c.mp3"});
    burner.load();
    holdRunners = true;
    ASSERT_TRUE(burner.start());
    // Waiting for the first conversion makes sure last points at the first runner before it is
    // finished.
    ASSERT_TRUE(test::waitUntil([&] { return burner.engine().isConverting(); }));
    last->finish(false);
    ASSERT_TRUE(
        test::waitUntil([&] { return jobs.size() == 2 && burner.engine().isConverting(); }));
    prompt.answers = {PromptAnswer::Yes};
    EXPECT_TRUE(burner.abort());
    // The abort question is padded with 33 spaces, and the scripted Yes confirms it.
    EXPECT_EQ(prompt.texts.last(), "Abort operation?" + QString(33, ' '));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_TRUE(drive.calls.isEmpty()) << drive.calls.join(", ").toStdString();
    // Aborting during conversion burns nothing and also removes the WAV already made, unlike a
    // failed burn, which keeps the WAVs.
    EXPECT_FALSE(QFile::exists(tmp() + "a.mp3.wav"));
    EXPECT_TRUE(logEntries().contains("Aborted"));
    EXPECT_TRUE(cells.contains("2:Aborted."));
    EXPECT_EQ(burner.progressCurrentText(), "Aborted");
    EXPECT_EQ(recorder.calls, QStringList());
}

TEST_F(AudioCdBurnerTest, AbortDuringTheBurnStopsTheWriter)
{
    useItems({"a.mp3"});
    burner.load();
    // holdAt = 1 makes the fake drive pause during the burn, so the abort lands while the writer
    // is busy.
    drive.holdAt = 1;
    ASSERT_TRUE(burner.start());
    ASSERT_TRUE(test::waitUntil([&] { return drive.held(); }));
    EXPECT_TRUE(burner.isBurning());
    burner.abortNow();
    // The drive is resumed after abortNow so the burn can end and report the abort.
    drive.resume();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(drive.calls.contains("abortBurn"));
    EXPECT_EQ(burner.progressCurrentText(), "Aborted");
    EXPECT_FALSE(burner.burnSucceeded());
    EXPECT_EQ(recorder.calls, QStringList());
    EXPECT_TRUE(QFile::exists(tmp() + "a.mp3.wav")) << "kept for another try";
}

TEST_F(AudioCdBurnerTest, TheImageTargetAsksWhereToWrite)
{
    test::ScriptedDialogs dialogs;
    useItems({"a.mp3"});
    // The fifth field marks this drive as an image target, so start asks for a file to write to.
    drive.drives = {{"A: Disc image (CUE/BIN)", {}, QString(), 846720000, true}};
    burner.load();
    // Cancelled: nothing starts.
    EXPECT_FALSE(burner.start());
    EXPECT_EQ(dialogs.lastInitialName, base + "Audio CD.cue");
    EXPECT_TRUE(jobs.isEmpty());

    dialogs.saveResults = {test::ScriptedDialogs::chosen(base, {base + "My CD.cue"})};
    ASSERT_TRUE(burner.start());
    ASSERT_TRUE(waitForEnd());
    // The chosen file is the first thing handed to the drive, before any track.
    EXPECT_EQ(drive.calls.first(), "imagePath:" + base + "My CD.cue");
    EXPECT_TRUE(burner.burnSucceeded());
}

} // namespace
} // namespace qm

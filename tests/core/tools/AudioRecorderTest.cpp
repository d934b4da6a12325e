/*
 * Tests the audio recorder logic against a fake wave component, which records each call it gets as
 * a text line and returns scripted result codes. The fixture fixes the recorder's clock at
 * 10:00:00 so every log line starts with a known time, and messages() checks and removes that
 * prefix. Most tests are tables of cases: each case sets up the fake, runs one recorder action
 * through linesOf(), then compares the log lines that action added and the calls the fake saw. A
 * scripted prompt and scripted dialogs hand back queued answers and keep the texts and settings
 * the recorder shows.
 */
#include "core/tools/AudioRecorder.h"

#include "AudioRecorderFakeWave.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

using test::AudioRecorderFakeWave;

// The log's lines with their time of day ("10:00:00") taken off; the time is checked too.
QStringList messages(const QString &log)
{
    // A log that ends with CR LF splits into a last empty element, which the next check requires
    // and the removal after it drops.
    QStringList lines = log.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    lines.removeLast();
    for (QString &line : lines) {
        // Blank lines stay in the list as empty strings and skip the time check; the "play" case
        // below expects one as its first line.
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.startsWith(QStringLiteral("10:00:00"))) << line.toStdString();
        // Drops the eight characters of "10:00:00", so a line such as "10:00:00: MeterIn=True."
        // becomes ": MeterIn=True.".
        line = line.mid(8);
    }
    return lines;
}

class AudioRecorderTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so wave exists before the recorder gets its address
    // and outlives it on destruction.
    AudioRecorderTest() : recorder(&wave)
    {
        // A fixed time makes every log line start with the prefix messages() requires.
        recorder.setClock([] { return QTime(10, 0, 0); });
        // Each device is a name and a count, which deviceEntries() shows as "index - name -
        // count".
        wave.devices = {{QStringLiteral("Built-in Microphone"), 2},
                        {QStringLiteral("USB Headset"), 1}};
    }

    // The log lines a step added.
    QStringList linesOf(const std::function<void()> &step)
    {
        // Counting the lines before the step lets mid() return only what the step appended, as
        // long as the log only grows.
        const qsizetype before = messages(recorder.log()).size();
        step();
        return messages(recorder.log()).mid(before);
    }

    AudioRecorderFakeWave wave;
    AudioRecorder recorder;
    // Held in the fixture so each test starts with empty answer queues and empty collected texts.
    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
};

// load() logs a single line, turns the meter on and fills every list with its first choice.
TEST_F(AudioRecorderTest, LoadingListsDevicesAndTurnsTheMeterOn)
{
    recorder.load();
    EXPECT_EQ(messages(recorder.log()), QStringList{QStringLiteral(": MeterIn=True.")});
    EXPECT_TRUE(wave.meterIn());
    EXPECT_EQ(recorder.deviceEntries(), (QStringList{QStringLiteral("0 - Built-in Microphone - 2"),
                                                     QStringLiteral("1 - USB Headset - 1")}));
    EXPECT_EQ(recorder.device(), 0);
    EXPECT_EQ(recorder.bits(), QStringLiteral("16"));
    EXPECT_EQ(recorder.rate(), QStringLiteral("44100"));
    EXPECT_EQ(recorder.channels(), QStringLiteral("Stereo"));
    // The default target is a fixed file name in the user's music folder.
    EXPECT_EQ(recorder.audioFile(),
              QStandardPaths::writableLocation(QStandardPaths::MusicLocation) +
                  QStringLiteral("/wave_file.wav"));
    EXPECT_EQ(recorder.currentPositionText(), QStringLiteral("0:00:00"));
    EXPECT_EQ(recorder.totalLengthText(), QStringLiteral("0:00:00"));
}

// The expected formats follow from the three lists: block size is channels times bytes per sample
// and byte rate is rate times block size, so 16-bit stereo at 44100 gives 2 × 2 = 4 and 44100 × 4
// = 176400, while 8-bit mono at 8000 gives 1 and 8000.
TEST_F(AudioRecorderTest, WaveFormatFollowsTheLists)
{
    struct Case {
        const char *bits, *rate, *channels;
        WaveFormat expected;
    } cases[] = {
        {"8", "8000", "Mono", {1, 1, 8000, 8000, 1, 8, 0}},
        {"16", "44100", "Stereo", {1, 2, 44100, 176400, 4, 16, 0}},
        {"8", "22050", "Stereo", {1, 2, 22050, 44100, 2, 8, 0}},
        {"16", "11025", "Mono", {1, 1, 11025, 22050, 2, 16, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bits) + " " + c.rate + " " + c.channels);
        recorder.setBits(QLatin1String(c.bits));
        recorder.setRate(QLatin1String(c.rate));
        recorder.setChannels(QLatin1String(c.channels));
        // The fake keeps the format of the last start it got, so each case reads only its own
        // settings.
        recorder.record();
        EXPECT_EQ(wave.lastFormat, c.expected);
    }
}

TEST_F(AudioRecorderTest, RecorderButtonsLogTheirLines)
{
    // load() runs first so the log already holds its meter line, which linesOf() then leaves out
    // of every case.
    recorder.load();
    recorder.setDevice(1);
    recorder.setAudioFile(QStringLiteral("/music/a.wav"));
    struct Case {
        const char *what;
        std::function<void()> setUp;
        std::function<void()> press;
        QStringList lines;
        QStringList calls;
    } cases[] = {
        {"record",
         [] {},
         [this] { recorder.record(); },
         {QStringLiteral(": MeterIn=True."), QStringLiteral(": PreScreenClose."),
          QStringLiteral(": RecordStart Success.")},
         {QStringLiteral("MeterIn=1"), QStringLiteral("PreScreenClose"),
          QStringLiteral("RecordStart 1 /music/a.wav 1600")}},
        {"record fails",
         [this] { wave.recordResult = 3; },
         [this] { recorder.record(); },
         {QStringLiteral(": MeterIn=True."), QStringLiteral(": PreScreenClose."),
          QStringLiteral(": Error RecordStart .E3")},
         {QStringLiteral("MeterIn=1"), QStringLiteral("PreScreenClose"),
          QStringLiteral("RecordStart 1 /music/a.wav 1600")}},
        {"stop",
         [] {},
         [this] { recorder.stopRecord(); },
         {QStringLiteral(": RecordStop Success.")},
         {QStringLiteral("RecordStop")}},
        {"pause",
         [] {},
         [this] { recorder.pauseRecord(); },
         {QStringLiteral(": RecordPause.")},
         {QStringLiteral("RecordPause")}},
        {"unpause while paused",
         [this] { wave.paused = true; },
         [this] { recorder.unpauseRecord(); },
         {QStringLiteral(": RecordUnPause.")},
         {QStringLiteral("RecordUnPause")}},
        {"unpause while not paused",
         [this] { wave.paused = false; },
         [this] { recorder.unpauseRecord(); },
         {},
         {}},
        {"done event",
         [] {},
         [this] { emit wave.doneRecord(); },
         {QStringLiteral(": DoneRecord Event.")},
         {}},
        {"recording failed event",
         [] {},
         [this] { emit wave.recordFailed(WaveDiskFull); },
         {QStringLiteral(": Error Record .E7")},
         {}},
    };
    // The cases share one fake in table order, so each one clears the calls and the failure code,
    // and a case that needs a paused state sets it itself.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wave.calls.clear();
        wave.recordResult = 0;
        c.setUp();
        // A failing start still logs the meter and pre-screen lines before the error, and the two
        // events log a line without calling the fake.
        EXPECT_EQ(linesOf(c.press), c.lines);
        EXPECT_EQ(wave.calls, c.calls);
    }
}

TEST_F(AudioRecorderTest, MeterFollowsTheLevelEvents)
{
    // A level event is copied straight into meter().
    emit wave.meterLevel(87);
    EXPECT_EQ(recorder.meter(), 87);
}

TEST_F(AudioRecorderTest, PlayerButtonsLogTheirLines)
{
    // A 100-byte file makes the existence check pass, so play() reaches the fake.
    const QString file = test::scratchDir() + QStringLiteral("/a.wav");
    ASSERT_TRUE(test::putBytes(file, QByteArray(100, 'x')));
    recorder.setAudioFile(file);
    struct Case {
        const char *what;
        std::function<void()> setUp;
        std::function<void()> press;
        QStringList lines;
        QStringList calls;
    } cases[] = {
        {"play",
         [this] { wave.secondsLength = 75; },
         [this] { recorder.play(); },
         {QString(), QStringLiteral(": PlayeStart Success.")},
         {QStringLiteral("PlayStart ") + file + QStringLiteral(" 0 8000")}},
        {"play while playing", [] {}, [this] { recorder.play(); }, {}, {}},
        {"stop",
         [] {},
         [this] { recorder.stopPlay(); },
         {QStringLiteral(": PlayStop Success.")},
         {QStringLiteral("PlayStop")}},
        {"play fails",
         [this] { wave.playResult = 5; },
         [this] { recorder.play(); },
         {QStringLiteral(": Error Play Start:E5")},
         {QStringLiteral("PlayStart ") + file + QStringLiteral(" 0 8000")}},
        {"stop fails",
         [this] { wave.stopResult = 2; },
         [this] { recorder.stopPlay(); },
         {QStringLiteral(": Error PlayStop .E2"), QStringLiteral(": PlayStop Success.")},
         {QStringLiteral("PlayStop")}},
        {"pause",
         [] {},
         [this] { recorder.pausePlay(); },
         {QStringLiteral(": PlayPause.")},
         {QStringLiteral("PlayPause")}},
        {"unpause",
         [] {},
         [this] { recorder.unpausePlay(); },
         {QStringLiteral(": PlayUnPause.")},
         {QStringLiteral("PlayUnPause")}},
        {"done event",
         [] {},
         [this] { emit wave.donePlay(); },
         {QStringLiteral(": DonePlay Event.")},
         {}},
    };
    // Order matters here: "play while playing" depends on the play case before it, and then
    // neither logs nor calls anything.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wave.calls.clear();
        // A failing stop still ends with the success line after the error line, as the "stop
        // fails" case expects.
        wave.playResult = wave.stopResult = 0;
        c.setUp();
        EXPECT_EQ(linesOf(c.press), c.lines);
        EXPECT_EQ(wave.calls, c.calls);
    }
}

TEST_F(AudioRecorderTest, PlayRunsTheSliderUntilStop)
{
    const QString file = test::scratchDir() + QStringLiteral("/a.wav");
    ASSERT_TRUE(test::putBytes(file, QByteArray(100, 'x')));
    recorder.setAudioFile(file);
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds, which prints as "1:02:05".
    wave.secondsLength = 3725;
    recorder.play();
    EXPECT_EQ(recorder.totalLengthText(), QStringLiteral("1:02:05"));
    EXPECT_TRUE(recorder.sliderRunning());
    wave.position = 42;
    wave.seconds = 61;
    // A tick copies the fake's position into the slider and its seconds into the position text, so
    // 61 seconds shows as "0:01:01".
    recorder.tickSlider();
    EXPECT_EQ(recorder.sliderValue(), 42);
    EXPECT_EQ(recorder.currentPositionText(), QStringLiteral("0:01:01"));
    emit wave.donePlay();
    EXPECT_TRUE(recorder.sliderRunning()) << "the slider runs until Stop";
    // Only stopPlay() halts the slider and puts it back at 0.
    recorder.stopPlay();
    EXPECT_FALSE(recorder.sliderRunning());
    EXPECT_EQ(recorder.sliderValue(), 0);
}

TEST_F(AudioRecorderTest, PlayWithoutAFileSaysSoAndLogsNothing)
{
    const QString missing = test::scratchDir() + QStringLiteral("/none.wav");
    recorder.setAudioFile(missing);
    // With no file there, play() shows a prompt instead of logging and never calls the fake.
    EXPECT_TRUE(linesOf([this] { recorder.play(); }).isEmpty());
    EXPECT_EQ(prompt.texts, QStringList{QStringLiteral("The audio file ") + missing +
                                        QStringLiteral(" doesn't exists")});
    EXPECT_TRUE(wave.calls.isEmpty());
}

// The size limit is 64 bytes: 65 bytes adds the file, exactly 64 counts as empty, and a missing
// path, an empty text and a folder all count as not found.
TEST_F(AudioRecorderTest, AddChecksTheFile)
{
    const QString dir = test::scratchDir();
    struct Case {
        const char *what;
        QString path;
        int bytes; // -1: no file
        AudioRecorder::AddResult result;
        QString message;
    } cases[] = {
        {"65 bytes", dir + QStringLiteral("/b.wav"), 65, AudioRecorder::AddResult::Added, {}},
        {"64 bytes", dir + QStringLiteral("/c.wav"), 64, AudioRecorder::AddResult::Empty,
         QStringLiteral("The file:") + dir + QStringLiteral("/c.wav is empty.")},
        {"missing", dir + QStringLiteral("/d.wav"), -1, AudioRecorder::AddResult::NotFound,
         QStringLiteral("The file:") + dir + QStringLiteral("/d.wav was not found.")},
        {"empty text", QString(), -1, AudioRecorder::AddResult::NotFound,
         QStringLiteral("The file: was not found.")},
        {"a folder", dir, -1, AudioRecorder::AddResult::NotFound,
         QStringLiteral("The file:") + dir + QStringLiteral(" was not found.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only cases with a size write a file, so the missing, empty-text and folder cases find
        // none.
        if (c.bytes >= 0)
            ASSERT_TRUE(test::putBytes(c.path, QByteArray(c.bytes, 'x')));
        // Cleared in each case so only that case's message is compared.
        prompt.texts.clear();
        recorder.setAudioFile(c.path);
        EXPECT_EQ(recorder.add(), c.result);
        EXPECT_EQ(prompt.texts, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(AudioRecorderTest, ChoosingTheDestination)
{
    const QString dir = test::scratchDir();
    const QString existing = dir + QStringLiteral("/old.wav");
    ASSERT_TRUE(test::putBytes(existing, "x"));
    const QString start = recorder.audioFile();

    // With no result queued the dialog counts as cancelled, yet its settings are still recorded
    // and can be checked.
    recorder.choosePath(); // cancelled
    EXPECT_EQ(recorder.audioFile(), start);
    EXPECT_EQ(dialogs.lastSettings.title, QStringLiteral("Save as WAV file"));
    EXPECT_EQ(dialogs.lastSettings.defaultExtension, QStringLiteral("wav"));
    ASSERT_EQ(dialogs.lastSettings.filter.size(), 1);
    EXPECT_EQ(dialogs.lastSettings.filter[0].first, QStringLiteral("Audio Wav File (*.wav)"));
    EXPECT_EQ(dialogs.lastSettings.filter[0].second, QStringLiteral("*.wav"));
    EXPECT_TRUE(dialogs.lastInitialName.isEmpty());

    // Queues one save-dialog result that picks the given path inside the scratch folder.
    const auto saveAs = [&](const QString &path) {
        test::ScriptedDialogs::chosen(dir + QLatin1Char('/'), {path});
        FileDialogResult r = test::ScriptedDialogs::chosen(dir + QLatin1Char('/'), {path});
        dialogs.saveResults << r;
    };
    saveAs(existing);
    // Answering No to the overwrite question keeps the earlier target.
    prompt.answers << PromptAnswer::No;
    recorder.choosePath();
    EXPECT_EQ(recorder.audioFile(), start);
    EXPECT_EQ(prompt.texts.last(), QStringLiteral("The file ") + existing +
                                       QStringLiteral(" is already exists, overwrite it?"));

    saveAs(existing);
    prompt.answers << PromptAnswer::Yes;
    recorder.choosePath();
    EXPECT_EQ(recorder.audioFile(), existing);

    const QString fresh = dir + QStringLiteral("/new.wav");
    saveAs(fresh);
    // Remembers the question count so the next check can show that a new file asks nothing.
    const qsizetype asked = prompt.texts.size();
    recorder.choosePath();
    EXPECT_EQ(recorder.audioFile(), fresh);
    EXPECT_EQ(prompt.texts.size(), asked) << "a new file needs no question";
}

TEST_F(AudioRecorderTest, ClosingStopsBothAndReleasesTheDevices)
{
    // close() without load() still stops playing, then recording, then releases the devices, in
    // that order, and logs nothing.
    recorder.close();
    EXPECT_EQ(wave.calls, (QStringList{QStringLiteral("PlayStop"), QStringLiteral("RecordStop"),
                                       QStringLiteral("CloseDevices")}));
    EXPECT_TRUE(messages(recorder.log()).isEmpty());
}

} // namespace
} // namespace qm

/*
 * Tests the audio recorder window over a fake wave device that lists devices, records each call as
 * a string and can emit meter levels. The tests cover the first state of the controls, and how the
 * chosen device, format and path reach the recorder's start call. They also cover the size rule
 * for adding a recording and the order of the calls made on Exit. Tests that close the window turn
 * off delete-on-close so the window can still be inspected afterwards.
 */
#include "gui/tools/AudioRecorderWindow.h"

#include "AudioRecorderFakeWave.h"
#include "FindChild.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(AudioRecorderWindowTest, ControlsStartAsDescribed)
{
    test::AudioRecorderFakeWave wave;
    // Each device is a name and a number; the combo shows them as index, name and number, so this
    // one reads "0 - Mic - 2".
    wave.devices = {{QStringLiteral("Mic"), 2}};
    AudioRecorderWindow window(&wave);
    EXPECT_EQ(window.objectName(), QStringLiteral("g_frmMicRecorder"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Audio Recorder"));
    EXPECT_EQ(test::child<QComboBox>(window, "cboDevices")->currentText(),
              QStringLiteral("0 - Mic - 2"));
    EXPECT_EQ(test::child<QComboBox>(window, "cboBitPerSample")->currentText(),
              QStringLiteral("16"));
    EXPECT_EQ(test::child<QComboBox>(window, "cboSamplesPerSec")->count(), 4);
    EXPECT_EQ(test::child<QComboBox>(window, "cboSamplesPerSec")->currentText(),
              QStringLiteral("44100"));
    EXPECT_EQ(test::child<QComboBox>(window, "cboChannels")->currentText(),
              QStringLiteral("Stereo"));
    EXPECT_EQ(test::child<QProgressBar>(window, "prgMeter")->maximum(), 120);
    EXPECT_EQ(test::child<QSlider>(window, "cSlider1")->maximum(), 100);
    EXPECT_EQ(test::child<QLabel>(window, "lblCurrentPositionSec")->text(),
              QStringLiteral("0:00:00"));
    EXPECT_EQ(test::child<QLabel>(window, "lbTotalLengthSec")->text(), QStringLiteral("0:00:00"));
    EXPECT_TRUE(test::child<QLineEdit>(window, "txtAudioFile")
                    ->text()
                    .endsWith(QStringLiteral("/wave_file.wav")));
    // The results log already ends with the meter-in line when the window opens.
    EXPECT_TRUE(test::child<QPlainTextEdit>(window, "txtResults")
                    ->toPlainText()
                    .endsWith(QStringLiteral(": MeterIn=True.\n")));
    for (const char *name :
         {"cmdPath", "cmdRecord", "cmdStopRec", "cmdPauseIn", "cmdUnPauseIn", "cmdPlay", "cmdStop",
          "cmdPauseOut", "cmdUnPauseOut", "cmdAdd", "cmdExit", "cmdHelp"})
        EXPECT_NE(test::child<QPushButton>(window, name), nullptr) << name;
}

TEST(AudioRecorderWindowTest, ControlsDriveTheRecorder)
{
    test::AudioRecorderFakeWave wave;
    wave.devices = {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}};
    AudioRecorderWindow window(&wave);
    // The second device, 8-bit mono and a typed path must reach RecordStart as index 1 and that
    // path. The format comes from those choices plus the default 44100 rate.
    test::child<QComboBox>(window, "cboDevices")->setCurrentIndex(1);
    test::child<QComboBox>(window, "cboBitPerSample")->setCurrentText(QStringLiteral("8"));
    test::child<QComboBox>(window, "cboChannels")->setCurrentText(QStringLiteral("Mono"));
    test::child<QLineEdit>(window, "txtAudioFile")->setText(QStringLiteral("/m/x.wav"));
    test::child<QPushButton>(window, "cmdRecord")->click();
    EXPECT_EQ(wave.calls.last(), QStringLiteral("RecordStart 1 /m/x.wav 1600"));
    EXPECT_EQ(wave.lastFormat, WaveFormat::pcm(8, 44100, 1));
    // A level emitted by the fake appears directly as the meter bar's value.
    emit wave.meterLevel(33);
    EXPECT_EQ(test::child<QProgressBar>(window, "prgMeter")->value(), 33);
    EXPECT_TRUE(test::child<QPlainTextEdit>(window, "txtResults")
                    ->toPlainText()
                    .endsWith(QStringLiteral(": RecordStart Success.\n")));
}

TEST(AudioRecorderWindowTest, AddAcceptsOnlyAFileWithSound)
{
    test::ScriptedPrompt prompt;
    test::AudioRecorderFakeWave wave;
    const QString dir = test::scratchDir();
    // A 65-byte file is accepted, while a 64-byte file and a missing file are both rejected.
    struct Case {
        const char *what;
        int bytes; // -1: no file
        bool added;
    } cases[] = {{"65 bytes", 65, true}, {"64 bytes", 64, false}, {"missing", -1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            dir + QLatin1Char('/') + QLatin1String(c.what) + QStringLiteral(".wav");
        if (c.bytes >= 0)
            ASSERT_TRUE(test::putBytes(path, QByteArray(c.bytes, 'x')));
        // Each case builds its own window; turning off delete-on-close lets the test check
        // visibility after a successful Add closes it, and then delete it by hand.
        QPointer<AudioRecorderWindow> window = new AudioRecorderWindow(&wave);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QSignalSpy added(window.data(), &AudioRecorderWindow::fileForItemsList);
        test::child<QLineEdit>(*window, "txtAudioFile")->setText(path);
        test::child<QPushButton>(*window, "cmdAdd")->click();
        EXPECT_EQ(added.size(), c.added ? 1 : 0);
        // An accepted file emits fileForItemsList once and closes the window; a rejected one emits
        // nothing and leaves it open.
        EXPECT_EQ(window->isVisible(), !c.added);
        delete window;
    }
    // The two rejected cases leave two prompts in total.
    EXPECT_EQ(prompt.texts.size(), 2);
}

TEST(AudioRecorderWindowTest, ExitStopsAndReleasesTheDevices)
{
    test::AudioRecorderFakeWave wave;
    AudioRecorderWindow window(&wave);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    // Calls made while building the window are cleared, so only Exit's remain: playback stop, then
    // record stop, then closing the devices.
    wave.calls.clear();
    test::child<QPushButton>(window, "cmdExit")->click();
    EXPECT_EQ(wave.calls, (QStringList{QStringLiteral("PlayStop"), QStringLiteral("RecordStop"),
                                       QStringLiteral("CloseDevices")}));
}

} // namespace
} // namespace qm

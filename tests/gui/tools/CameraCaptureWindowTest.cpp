/*
 * Tests the camera capture window, opened through the main window's "Camera Capture" command.
 * SetUp points the window at a scratch folder whose only "video0" is a plain file, then loads the
 * main window, installs its commands and empties the items list. open() triggers the command and
 * returns the window only when exactly one exists; dialogOf clicks a button and finds the dialog
 * it opened by object name. TearDown deletes any capture window still parented to the main window,
 * so none carries over into the next test.
 */
#include "FindChild.h"
#include "MediaProbe.h"
#include "RecordingShellOpener.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/settings/UserSettings.h"
#include "core/tools/CameraCapture.h"
#include "gui/app/MainCommands.h"
#include "gui/app/MainWindow.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/tools/CameraCaptureWindow.h"
#include "gui/tools/CameraPreview.h"
#include "platform/FfmpegCameraBackend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm;

namespace {

class CameraCaptureWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder without capture devices: only the test pattern is listed, whatever the
        // machine has plugged in.
        const QString devices = test::scratchDir();
        ASSERT_TRUE(test::putBytes(devices + "/video0", "no device"));
        // The device folder is set before open() builds any window.
        CameraCaptureWindow::setDeviceFolder(devices);
        main.load();
        commands = installMainCommands(&main);
        // An empty list makes the row that Add creates row 0.
        itemsPaneOf(&main)->itemsList()->model()->clear();
    }
    void TearDown() override
    {
        for (auto *w : main.findChildren<CameraCaptureWindow *>())
            delete w;
    }
    CameraCaptureWindow *open()
    {
        commands->action("Camera Capture")->trigger();
        auto windows = main.findChildren<CameraCaptureWindow *>();
        // Returns null when the command opened no window or more than one.
        return windows.size() == 1 ? windows.first() : nullptr;
    }
    QDialog *dialogOf(CameraCaptureWindow *w, const char *button, const char *name)
    {
        test::child<QPushButton>(w, button)->click();
        // The dialog is looked up by object name among the window's children right after the
        // click.
        return test::child<QDialog>(w, name);
    }

    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
    test::RecordingShellOpener shell;
    MainWindow main;
    MainCommands *commands = nullptr;
};

} // namespace

TEST_F(CameraCaptureWindowTest, OpensWithItsControlsAndThePreviewOfTheTestPattern)
{
    CameraCaptureWindow *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "g_frmCamera");
    EXPECT_EQ(w->windowTitle(), "Camera Capture");
    EXPECT_EQ(test::child<QLabel>(w, "lblSubTitle")->text(),
              "Capture videos from the selected camera device to AVI video format.");
    auto *drivers = test::child<QComboBox>(w, "cboDrivers");
    ASSERT_EQ(drivers->count(), 1);
    EXPECT_EQ(drivers->itemText(0), "Test pattern");
    // On opening, the window is connected to the test pattern; the default file is capture.avi in
    // the movies location, with audio ticked.
    EXPECT_TRUE(w->logic()->isConnected());
    EXPECT_EQ(test::child<QLineEdit>(w, "txtFile")->text(),
              QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/capture.avi");
    EXPECT_TRUE(test::child<QCheckBox>(w, "chkAudio")->isChecked());
    const std::pair<const char *, const char *> buttons[] = {{"cmdFormat", "Format"},
                                                             {"cmdSource", "Source"},
                                                             {"cmdCompression", "Compression"},
                                                             {"cmdAudioFormat", "Audio Format"},
                                                             {"cmdCapture", "Capture"},
                                                             {"cmdStop", "Stop"},
                                                             {"cmdAdd", "Add"},
                                                             {"cmdExit", "Exit"},
                                                             {"cmdHelp", "Help"}};
    for (const auto &[name, text] : buttons)
        EXPECT_EQ(test::child<QPushButton>(w, name)->text(), text) << name;
    EXPECT_FALSE(test::child<QPushButton>(w, "cmdStop")->isEnabled());
    // The preview must receive a first frame within the wait.
    ASSERT_TRUE(test::waitUntil([w] { return !w->preview()->frame().isNull(); }));
}

// The whole path through the window: Capture asks, the capture runs with the preview, a click
// on the preview stops it, the AVI holds picture and tone, and Add puts it in the Items List.
TEST_F(CameraCaptureWindowTest, CaptureStoppedByAClickOnThePreviewThenAdd)
{
    CameraCaptureWindow *w = open();
    ASSERT_TRUE(w);
    QPointer<CameraCaptureWindow> guard(w);
    const QString path = test::scratchDir() + "/shot.avi";
    test::child<QLineEdit>(w, "txtFile")->setText(path);
    QSignalSpy finished(w->camera(), &CameraBackend::captureFinished);
    // One Ok answer is queued for the prompt that Capture shows before it starts.
    prompt.answers = {PromptAnswer::Ok};
    test::child<QPushButton>(w, "cmdCapture")->click();
    ASSERT_TRUE(w->camera()->isCapturing());
    EXPECT_TRUE(test::child<QPushButton>(w, "cmdStop")->isEnabled());
    QSignalSpy frames(w->camera(), &FfmpegCameraBackend::frameReady);
    // Frames must arrive before the click on the preview stops the capture, so the file has
    // content.
    ASSERT_TRUE(test::waitForSignal(frames, 30));
    QTest::mouseClick(w->preview(), Qt::LeftButton);
    ASSERT_TRUE(test::waitForSignal(finished));
    EXPECT_FALSE(test::child<QPushButton>(w, "cmdStop")->isEnabled());
    // The probed AVI must hold one video and one audio stream and last more than half a second.
    const QJsonObject probed = test::probe(path);
    EXPECT_EQ(test::streamCount(probed, "video"), 1);
    EXPECT_EQ(test::streamCount(probed, "audio"), 1);
    EXPECT_GT(test::durationOf(probed), 0.5);

    // Add puts the path in row 0 of the items list, saves it as the capture file and closes the
    // window, which is gone once deferred deletes run.
    test::child<QPushButton>(w, "cmdAdd")->click();
    ItemsModel *items = itemsPaneOf(&main)->itemsList()->model();
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(items->text(0, COL_SOURCE), path);
    test::flushDeferredDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(loadCaptureFile(), path);
}

TEST_F(CameraCaptureWindowTest, DialogsChangeTheNextCapture)
{
    CameraCaptureWindow *w = open();
    ASSERT_TRUE(w);
    QDialog *source = dialogOf(w, "cmdSource", "dlgSource");
    EXPECT_TRUE(test::child<QLabel>(source, "lblNoControls")->text().contains("test pattern"));
    // The test pattern's source dialog has no controls, only a label saying so, and is dismissed.
    source->reject();

    QDialog *format = dialogOf(w, "cmdFormat", "dlgFormat");
    auto *modes = test::child<QComboBox>(format, "cboMode");
    const int small = modes->findText("320 x 240, 15 frames per second");
    ASSERT_GE(small, 0);
    modes->setCurrentIndex(small);
    format->accept();
    QDialog *compression = dialogOf(w, "cmdCompression", "dlgCompression");
    // Index 1 of the codec list is the one expected as Mpeg4 below.
    test::child<QComboBox>(compression, "cboCodec")->setCurrentIndex(1);
    compression->accept();
    QDialog *audio = dialogOf(w, "cmdAudioFormat", "dlgAudioFormat");
    test::child<QComboBox>(audio, "cboRate")->setCurrentText("22050 Hz");
    test::child<QComboBox>(audio, "cboChannels")->setCurrentText("Mono");
    audio->reject(); // Cancel keeps the sound format

    // Mode and codec come from the accepted dialogs; the rate and channels stay at 44100 and 2
    // because the sound dialog was rejected.
    const CameraOptions o = w->camera()->options();
    EXPECT_EQ(o.mode, (CameraMode{320, 240, 15}));
    EXPECT_EQ(o.codec, CameraCodec::Mpeg4);
    EXPECT_EQ(o.audioSampleRate, 44100);
    EXPECT_EQ(o.audioChannels, 2);
    // The preview switches to the new 320 by 240 mode.
    ASSERT_TRUE(test::waitUntil([w] { return w->preview()->frame().size() == QSize(320, 240); }));
}

TEST_F(CameraCaptureWindowTest, ExitWritesTheCaptureFileAndReleasesTheDevice)
{
    CameraCaptureWindow *w = open();
    ASSERT_TRUE(w);
    QPointer<CameraCaptureWindow> guard(w);
    test::child<QLineEdit>(w, "txtFile")->setText("/videos/next.avi");
    test::child<QPushButton>(w, "cmdExit")->click();
    // Exit shows no prompt, stores the typed path as the capture file and deletes the window.
    EXPECT_TRUE(prompt.texts.isEmpty());
    EXPECT_EQ(loadCaptureFile(), "/videos/next.avi");
    test::flushDeferredDeletes();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(CameraCaptureWindowTest, HelpOpensTheCameraCapturePage)
{
    CameraCaptureWindow *w = open();
    ASSERT_TRUE(w);
    test::child<QPushButton>(w, "cmdHelp")->click();
    // Help goes through the shell opener exactly once, with a page path ending in
    // /help/camera-capture.html.
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_TRUE(shell.opened.first().endsWith("/help/camera-capture.html"))
        << shell.opened.first().toStdString();
}

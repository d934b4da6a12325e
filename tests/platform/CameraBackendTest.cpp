#include "MediaProbe.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "platform/FfmpegCameraBackend.h"
#include "platform/V4l2Devices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// A folder with node-like names that are no capture devices: only the test pattern is listed.
QString folderWithoutCameras()
{
    const QString folder = scratchDir();
    EXPECT_TRUE(putBytes(folder + "/video0", "not a device"));
    EXPECT_TRUE(putBytes(folder + "/video1", ""));
    EXPECT_TRUE(putBytes(folder + "/videoX", ""));
    return folder;
}

} // namespace

TEST(CameraDevices, FilesThatAreNoCaptureDevicesAreLeftOut)
{
    EXPECT_TRUE(v4l2Devices(folderWithoutCameras()).isEmpty());
    EXPECT_TRUE(v4l2Modes(scratchDir() + "/missing").isEmpty());
    EXPECT_TRUE(v4l2Controls(scratchDir() + "/missing").isEmpty());
    EXPECT_FALSE(setV4l2Control(scratchDir() + "/missing", 1, 1));
}

// The whole path on the test pattern: the preview runs once connected, a capture writes the
// AVI in the chosen mode with sound and the preview comes back after it.
TEST(CameraBackend, TestPatternPreviewsAndCaptures)
{
    FfmpegCameraBackend camera(nullptr, folderWithoutCameras());
    ASSERT_EQ(camera.driverList(), QStringList{"Test pattern"});
    QSignalSpy frames(&camera, &FfmpegCameraBackend::frameReady);
    QSignalSpy finished(&camera, &CameraBackend::captureFinished);
    QSignalSpy errors(&camera, &CameraBackend::error);
    ASSERT_TRUE(camera.connectDevice(0));
    EXPECT_TRUE(camera.controls().isEmpty());
    ASSERT_FALSE(camera.modes().isEmpty());
    CameraOptions options = camera.options();
    options.mode = {320, 240, 15};
    options.codec = CameraCodec::Mpeg4;
    options.audioSampleRate = 22050;
    options.audioChannels = 1;
    camera.setOptions(options);
    ASSERT_TRUE(waitForSignal(frames));
    const QImage first = frames.last().first().value<QImage>();
    EXPECT_EQ(first.size(), QSize(320, 240));

    const QString path = scratchDir() + "/capture.avi";
    camera.setCaptureFile(path);
    camera.setCaptureLimitMs(3000);
    camera.captureSequence(CaptureSequenceArgs{});
    EXPECT_TRUE(camera.isCapturing());
    ASSERT_TRUE(waitForSignal(finished));
    EXPECT_EQ(finished.first().at(0).toString(), path);
    EXPECT_EQ(finished.first().at(1).toString(), QString());
    EXPECT_FALSE(camera.isCapturing());
    EXPECT_EQ(errors.size(), 0);

    const QJsonObject probed = probe(path);
    EXPECT_EQ(streamOf(probed, "video").value("codec_name").toString(), "mpeg4");
    EXPECT_EQ(streamOf(probed, "video").value("width").toInt(), 320);
    EXPECT_EQ(streamOf(probed, "video").value("r_frame_rate").toString(), "15/1");
    EXPECT_EQ(streamOf(probed, "audio").value("sample_rate").toString(), "22050");
    EXPECT_NEAR(durationOf(probed), 3.0, 0.25);

    frames.clear();
    EXPECT_TRUE(waitForSignal(frames)); // the preview again
    camera.disconnectDevice();
}

// Stop ends a capture that has no limit; without "Include Audio" the file has no sound. The
// destination's folder is made when missing (the Videos folder of a new account).
TEST(CameraBackend, StopEndsTheCaptureWithACompleteFile)
{
    FfmpegCameraBackend camera(nullptr, folderWithoutCameras());
    camera.driverList();
    ASSERT_TRUE(camera.connectDevice(0));
    const QString path = scratchDir() + "/Videos/stopped.avi";
    camera.setCaptureFile(path);
    QSignalSpy frames(&camera, &FfmpegCameraBackend::frameReady);
    QSignalSpy finished(&camera, &CameraBackend::captureFinished);
    CaptureSequenceArgs args;
    args.captureAudio = false;
    camera.captureSequence(args);
    ASSERT_TRUE(waitForSignal(frames, 5));
    camera.stopCapture();
    ASSERT_TRUE(waitForSignal(finished));
    const QJsonObject probed = probe(path);
    EXPECT_EQ(streamCount(probed, "video"), 1);
    EXPECT_EQ(streamCount(probed, "audio"), 0);
    EXPECT_GT(durationOf(probed), 0.1);
}

TEST(CameraBackend, CaptureWithoutADeviceIsAnError)
{
    FfmpegCameraBackend camera(nullptr, folderWithoutCameras());
    QSignalSpy errors(&camera, &CameraBackend::error);
    camera.setCaptureFile(scratchDir() + "/none.avi");
    camera.captureSequence(CaptureSequenceArgs{});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(camera.isCapturing());
}

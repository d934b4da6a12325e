#include "MediaProbe.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "engine/CancelToken.h"
#include "engine/CaptureSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qm;
using namespace qm::test;

namespace {

engine::CaptureSettings patternSettings(const QString &output)
{
    engine::CaptureSettings s;
    s.outputPath = output.toStdString();
    return s;
}

int frameRateOf(const QJsonObject &stream)
{
    const QStringList parts = stream.value("r_frame_rate").toString().split('/');
    return parts.size() == 2 && parts[1].toInt() ? parts[0].toInt() / parts[1].toInt() : 0;
}

struct CaptureCase {
    const char *name;
    engine::CaptureCodec codec;
    int width, height, fps;
    bool sound;
    int rate, channels;
    const char *videoCodec;
};

class CaptureToAvi : public ::testing::TestWithParam<CaptureCase> {};

} // namespace

// Three seconds of the test pattern in real time: ffprobe sees the chosen size, rate, codec
// and, with sound, a PCM stream in the chosen format.
TEST_P(CaptureToAvi, WritesTheChosenFormat)
{
    const CaptureCase c = GetParam();
    const QString path = scratchDir() + "/capture.avi";
    engine::CaptureSettings s = patternSettings(path);
    s.codec = c.codec;
    s.width = c.width;
    s.height = c.height;
    s.framesPerSecond = c.fps;
    s.includeAudio = c.sound;
    s.audioSampleRate = c.rate;
    s.audioChannels = c.channels;
    s.maxDurationMs = 3000;
    engine::CancelToken token;
    const engine::CaptureResult r = engine::CaptureSession(s, {}, token).run();
    ASSERT_EQ(r.outcome, engine::CaptureOutcome::Stopped) << r.message;

    const QJsonObject probed = probe(path);
    const QJsonObject video = streamOf(probed, "video");
    EXPECT_EQ(video.value("codec_name").toString(), c.videoCodec);
    EXPECT_EQ(video.value("width").toInt(), c.width);
    EXPECT_EQ(video.value("height").toInt(), c.height);
    EXPECT_EQ(frameRateOf(video), c.fps);
    EXPECT_NEAR(durationOf(probed), 3.0, 0.25);
    EXPECT_EQ(streamCount(probed, "audio"), c.sound ? 1 : 0);
    if (c.sound) {
        const QJsonObject audio = streamOf(probed, "audio");
        EXPECT_EQ(audio.value("codec_name").toString(), "pcm_s16le");
        EXPECT_EQ(audio.value("sample_rate").toString().toInt(), c.rate);
        EXPECT_EQ(audio.value("channels").toInt(), c.channels);
        EXPECT_NEAR(double(r.audioSamples) / c.rate, 3.0, 0.25);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TestPattern, CaptureToAvi,
    ::testing::Values(CaptureCase{"MjpegSilent", engine::CaptureCodec::Mjpeg, 320, 240, 15, false,
                                  0, 0, "mjpeg"},
                      CaptureCase{"Mpeg4WithSound", engine::CaptureCodec::Mpeg4, 352, 288, 25, true,
                                  22050, 1, "mpeg4"},
                      CaptureCase{"MjpegWithStereo", engine::CaptureCodec::Mjpeg, 160, 120, 30,
                                  true, 44100, 2, "mjpeg"}),
    [](const auto &info) { return std::string(info.param.name); });

// Stopping from another thread (the Stop button) ends a capture that has no limit; the preview
// saw the pictures in the capture's size and the file is complete.
TEST(CaptureSession, StopsOnRequestWithPreviewAndCompleteFile)
{
    const QString path = scratchDir() + "/stopped.avi";
    engine::CaptureSettings s = patternSettings(path);
    s.width = 160;
    s.height = 120;
    engine::CancelToken token;
    std::atomic<int> frames{0};
    std::atomic<int> wrongSize{0};
    auto sink = [&](const engine::CaptureFrame &f) {
        if (f.width != 160 || f.height != 120 || f.stride < 160 * 4 || !f.pixels)
            ++wrongSize;
        if (++frames == 20)
            token.cancel();
    };
    const engine::CaptureResult r = engine::CaptureSession(s, sink, token).run();
    EXPECT_EQ(r.outcome, engine::CaptureOutcome::Stopped) << r.message;
    EXPECT_EQ(wrongSize, 0);
    EXPECT_GE(r.videoFrames, 15);
    EXPECT_GE(streamCount(probe(path), "video"), 1);
    EXPECT_GT(durationOf(probe(path)), 0.4);
}

// A source that goes away part-way (as an unplugged camera) stops the capture; the AVI so far
// is closed and readable.
TEST(CaptureSession, SourceThatEndsLeavesAPlayableFile)
{
    const QString path = scratchDir() + "/ended.avi";
    engine::CaptureSettings s = patternSettings(path);
    s.width = 160;
    s.height = 120;
    s.paced = false;
    s.testPatternEndsAfterMs = 1000;
    engine::CancelToken token;
    const engine::CaptureResult r = engine::CaptureSession(s, {}, token).run();
    EXPECT_EQ(r.outcome, engine::CaptureOutcome::SourceEnded);
    EXPECT_FALSE(r.message.empty());
    const QJsonObject probed = probe(path);
    EXPECT_NEAR(durationOf(probed), 1.0, 0.15);
    EXPECT_EQ(streamCount(probed, "audio"), 1);
}

// A device that cannot be opened writes nothing: a file already at the destination stays.
TEST(CaptureSession, DeviceThatCannotOpenLeavesTheOldFile)
{
    const QString path = scratchDir() + "/kept.avi";
    ASSERT_TRUE(putBytes(path, "old capture"));
    engine::CaptureSettings s = patternSettings(path);
    s.device = (scratchDir() + "/video9").toStdString();
    engine::CancelToken token;
    const engine::CaptureResult r = engine::CaptureSession(s, {}, token).run();
    EXPECT_EQ(r.outcome, engine::CaptureOutcome::OpenFailed);
    EXPECT_NE(r.message.find("video9"), std::string::npos) << r.message;
    EXPECT_EQ(fileBytes(path), QByteArray("old capture"));
    EXPECT_EQ(folderEntries(QFileInfo(path).absolutePath()), QStringList{"kept.avi"});
}

// A full disk stops the capture with its own outcome; the file holds what fit and plays.
TEST(CaptureSession, FullDiskClosesTheFileValid)
{
    const QString folder = scratchDir() + "/small";
    SmallDisk disk(folder, 2048);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString path = folder + "/full.avi";
    engine::CaptureSettings s = patternSettings(path);
    s.paced = false;
    s.quality = 100;
    s.diskReserveBytes = 128 * 1024;
    engine::CancelToken token;
    const engine::CaptureResult r = engine::CaptureSession(s, {}, token).run();
    EXPECT_EQ(r.outcome, engine::CaptureOutcome::DiskFull) << r.message;
    EXPECT_NE(r.message.find("disk is full"), std::string::npos);
    const QJsonObject probed = probe(path);
    EXPECT_EQ(streamCount(probed, "video"), 1);
    EXPECT_GT(durationOf(probed), 0.1);
    EXPECT_FALSE(QFile::exists(path + ".reserve"));
}

namespace {

// A device read through libavdevice with its sound from a second input, as a camera with the
// default sound input; both are libavfilter sources here, so the path runs without hardware.
engine::CaptureSettings deviceWithSoundInput(const QString &output, const std::string &sound)
{
    engine::CaptureSettings s = patternSettings(output);
    s.deviceFormat = "lavfi";
    s.device = "testsrc2=size=320x240:rate=15,realtime";
    s.width = 320;
    s.height = 240;
    s.framesPerSecond = 15;
    s.audioFormat = "lavfi";
    s.audioInput = sound;
    s.audioSampleRate = 22050;
    s.audioChannels = 2;
    return s;
}

} // namespace

// The sound of a device comes from its own input, converted to the chosen rate and channels.
TEST(CaptureSession, DeviceSoundComesFromTheSoundInput)
{
    const QString path = scratchDir() + "/device.avi";
    engine::CaptureSettings s =
        deviceWithSoundInput(path, "sine=frequency=1000:sample_rate=48000,arealtime");
    s.maxDurationMs = 2000;
    engine::CancelToken token;
    const engine::CaptureResult r = engine::CaptureSession(s, {}, token).run();
    ASSERT_EQ(r.outcome, engine::CaptureOutcome::Stopped) << r.message;
    const QJsonObject audio = streamOf(probe(path), "audio");
    EXPECT_EQ(audio.value("sample_rate").toString(), "22050");
    EXPECT_EQ(audio.value("channels").toInt(), 2);
    EXPECT_NEAR(double(r.audioSamples) / 22050, 2.0, 0.3);
    EXPECT_EQ(streamOf(probe(path), "video").value("width").toInt(), 320);
}

// A sound input that cannot open stops the capture before it writes, and says how to go on.
TEST(CaptureSession, SoundInputThatCannotOpenWritesNothing)
{
    const QString path = scratchDir() + "/nosound.avi";
    ASSERT_TRUE(putBytes(path, "old capture"));
    engine::CaptureSettings s = deviceWithSoundInput(path, "nosuchsource");
    engine::CancelToken token;
    const engine::CaptureResult r = engine::CaptureSession(s, {}, token).run();
    EXPECT_EQ(r.outcome, engine::CaptureOutcome::OpenFailed);
    EXPECT_NE(r.message.find("Include Audio"), std::string::npos) << r.message;
    EXPECT_EQ(fileBytes(path), QByteArray("old capture"));
}

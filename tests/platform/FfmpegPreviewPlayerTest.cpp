/*
 * Tests the FFmpeg preview player on generated three-second clips, each inside a Rig that gives it
 * a shown widget and no sound. Each test starts playback with play(), then polls position, state
 * and the view's frame with test::waitUntil or watches the player's signals through QSignalSpy
 * instead of sleeping for fixed times. Clips come from test::makeClip, so each test first asserts
 * that the path is not empty. After a finish, stop, error or destruction, the tests check that
 * PlaybackDecoder::liveThreads() is back to zero, so each of these ways out must end the decoding
 * thread.
 */
#include "platform/FfmpegPreviewPlayer.h"
#include "platform/VideoFrameView.h"

#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "engine/PlaybackDecoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace qm {
namespace {

using namespace std::chrono_literals;
using engine::PlaybackDecoder;

// Slack for timed values: for a 3000 ms clip, any reported duration or final position from 2800 to
// 3200 ms passes.
constexpr qint64 kToleranceMs = 200;

// A shown area with a silent player over it: no test plays a sound.
struct Rig {
    Rig()
    {
        area.resize(320, 240);
        area.show();
        // The player gets the area as its parent and lays its view over it; it is held in a
        // unique_ptr so a test can destroy it while the area lives on.
        player = std::make_unique<FfmpegPreviewPlayer>(&area, PlayerSound::Silent);
    }
    // Declared before player, so it is destroyed after it: the player never outlives the widget it
    // draws on.
    QWidget area;
    std::unique_ptr<FfmpegPreviewPlayer> player;
};

// Waits (without a fixed sleep) until the wall clock has moved on by `ms`.
void letTimePass(std::chrono::milliseconds ms)
{
    QElapsedTimer since;
    since.start();
    // Polls instead of sleeping; with 400ms it returns once since.elapsed() reaches 400. An ASSERT
    // in a helper only returns from the helper.
    ASSERT_TRUE(test::waitUntil([&] { return since.elapsed() >= ms.count(); }));
}

QString clip3s(test::ClipStreams streams = test::ClipStreams::VideoAndAudio)
{
    // Each stream kind gets its own file name, so the three clips never overwrite one another;
    // sound alone goes in an .m4a container.
    const char *name = streams == test::ClipStreams::VideoAndAudio ? "clip.mp4"
                       : streams == test::ClipStreams::VideoOnly   ? "video.mp4"
                                                                   : "audio.m4a";
    return test::makeClip(QString::fromLatin1(name), 3.0, streams);
}

// Plays each kind of file to its end: the duration is told, the position runs up to it, and the
// player ends Stopped with finished() and no thread left. Video shows in the area; sound alone
// leaves it black.
TEST(FfmpegPreviewPlayer, PlaysEachKindOfClipToItsEnd)
{
    for (const auto streams : {test::ClipStreams::VideoAndAudio, test::ClipStreams::VideoOnly,
                               test::ClipStreams::AudioOnly}) {
        const QString clip = clip3s(streams);
        SCOPED_TRACE(clip.toStdString());
        ASSERT_FALSE(clip.isEmpty());
        Rig rig;
        FfmpegPreviewPlayer &player = *rig.player;
        QSignalSpy finished(&player, &PreviewPlayer::finished);
        QSignalSpy duration(&player, &PreviewPlayer::durationChanged);
        QSignalSpy errors(&player, &PreviewPlayer::error);
        bool sawFrame = false;
        qint64 lastPosition = 0;
        bool backwards = false;
        QTimer sampler;
        // Every 10 ms the sampler records whether a frame was ever shown and whether the position
        // ever went down. Samples taken once Stopped are skipped, because stop resets the position
        // to 0, which would otherwise count as going backwards.
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            sawFrame = sawFrame || !player.view()->frame().isNull();
            const qint64 now = player.positionMs();
            if (player.state() == PlayerState::Stopped)
                return;
            backwards = backwards || now < lastPosition;
            lastPosition = now;
        });
        sampler.start(10);

        player.play(clip);
        EXPECT_EQ(player.state(), PlayerState::Playing);
        ASSERT_TRUE(test::waitForSignal(finished)) << "never finished";
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(player.state(), PlayerState::Stopped);
        // durationChanged must fire exactly once for one play.
        ASSERT_EQ(duration.size(), 1);
        EXPECT_NEAR(duration.first().first().toLongLong(), 3000, kToleranceMs);
        EXPECT_NEAR(player.durationMs(), 3000, kToleranceMs);
        EXPECT_FALSE(backwards);
        EXPECT_GE(lastPosition, 3000 - kToleranceMs);
        EXPECT_LE(lastPosition, 3000 + kToleranceMs);
        // Sound alone must never put a frame in the view.
        EXPECT_EQ(sawFrame, streams != test::ClipStreams::AudioOnly);
        EXPECT_TRUE(player.view()->frame().isNull()); // black again once stopped
        EXPECT_EQ(PlaybackDecoder::liveThreads(), 0);
    }
}

// Frames are decoded to the area's size and shown there.
TEST(FfmpegPreviewPlayer, ShowsFramesFittedToTheArea)
{
    const QString clip = clip3s();
    ASSERT_FALSE(clip.isEmpty());
    Rig rig;
    // Resized after the player exists, so the view must follow the area's size changes.
    rig.area.resize(200, 200);
    rig.player->play(clip);
    ASSERT_TRUE(test::waitUntil([&] { return !rig.player->view()->frame().isNull(); }));
    EXPECT_EQ(rig.player->view()->geometry(), rig.area.rect());
    // 200×150 is a 4:3 picture scaled to the area's width with its aspect kept, not stretched to
    // fill 200×200.
    EXPECT_EQ(rig.player->view()->frame().size(), QSize(200, 150));
    rig.player->stop();
}

// Pausing holds the position while time passes; resuming goes on from it.
TEST(FfmpegPreviewPlayer, PausesAndResumesAtThePausedPosition)
{
    const QString clip = clip3s();
    ASSERT_FALSE(clip.isEmpty());
    Rig rig;
    FfmpegPreviewPlayer &player = *rig.player;
    QSignalSpy states(&player, &PreviewPlayer::stateChanged);
    player.play(clip);
    // Waiting until 500 ms makes the pause fall in the middle of playback.
    ASSERT_TRUE(test::waitUntil([&] { return player.positionMs() >= 500; }));
    player.pause();
    EXPECT_EQ(player.state(), PlayerState::Paused);
    const qint64 paused = player.positionMs();
    letTimePass(400ms);
    // Exact equality: a paused position must not drift at all.
    EXPECT_EQ(player.positionMs(), paused);
    EXPECT_EQ(player.state(), PlayerState::Paused);

    player.resume();
    EXPECT_EQ(player.state(), PlayerState::Playing);
    const qint64 resumed = player.positionMs();
    EXPECT_GE(resumed, paused);
    // Resuming must neither go back nor jump ahead by 200 ms or more.
    EXPECT_LT(resumed, paused + kToleranceMs);
    ASSERT_TRUE(test::waitUntil([&] { return player.positionMs() > paused + 100; }));
    // Exactly three changes, play, pause and resume: no repeated or extra Stopped state in
    // between.
    ASSERT_EQ(states.size(), 3);
    EXPECT_EQ(states.at(0).first().value<PlayerState>(), PlayerState::Playing);
    EXPECT_EQ(states.at(1).first().value<PlayerState>(), PlayerState::Paused);
    EXPECT_EQ(states.at(2).first().value<PlayerState>(), PlayerState::Playing);
    player.stop();
}

// Seeking moves the position at once, playing or paused, and play ends from there.
TEST(FfmpegPreviewPlayer, SeeksWhilePlayingAndWhilePaused)
{
    const QString clip = clip3s();
    ASSERT_FALSE(clip.isEmpty());
    Rig rig;
    FfmpegPreviewPlayer &player = *rig.player;
    QSignalSpy finished(&player, &PreviewPlayer::finished);
    player.play(clip);
    ASSERT_TRUE(test::waitUntil([&] { return player.positionMs() >= 200; }));

    player.pause();
    player.seek(1000);
    // A seek while paused shows at once and exactly, and still holds after 100 ms.
    EXPECT_EQ(player.positionMs(), 1000);
    letTimePass(100ms);
    EXPECT_EQ(player.positionMs(), 1000);

    player.resume();
    player.seek(2200);
    // While playing, the clock may already have moved past 2200 when it is read, so a range is
    // checked.
    EXPECT_GE(player.positionMs(), 2200);
    EXPECT_LT(player.positionMs(), 2200 + kToleranceMs);
    ASSERT_TRUE(test::waitForSignal(finished));
    EXPECT_EQ(player.state(), PlayerState::Stopped);
}

// stop() releases the file and the worker thread at once; so does destroying a playing player.
TEST(FfmpegPreviewPlayer, StopReleasesEverything)
{
    const QString clip = clip3s();
    ASSERT_FALSE(clip.isEmpty());
    Rig rig;
    FfmpegPreviewPlayer &player = *rig.player;
    QSignalSpy finished(&player, &PreviewPlayer::finished);
    player.play(clip);
    ASSERT_TRUE(test::waitUntil([&] { return player.positionMs() >= 300; }));
    // One decoder thread while a single clip plays.
    EXPECT_EQ(PlaybackDecoder::liveThreads(), 1);
    player.stop();
    EXPECT_EQ(player.state(), PlayerState::Stopped);
    EXPECT_EQ(player.positionMs(), 0);
    EXPECT_EQ(PlaybackDecoder::liveThreads(), 0);
    EXPECT_TRUE(player.view()->frame().isNull());
    test::flushPostedEvents();
    // Posted events are flushed first, so a queued finished() would have arrived; stop() must not
    // send it.
    EXPECT_TRUE(finished.isEmpty());

    player.play(clip);
    ASSERT_TRUE(test::waitUntil([&] { return player.positionMs() >= 100; }));
    // Destroying the player mid-play must end its thread and take its view out of the area.
    rig.player.reset();
    EXPECT_EQ(PlaybackDecoder::liveThreads(), 0);
    EXPECT_EQ(rig.area.findChildren<VideoFrameView *>().size(), 0);
}

// Files it cannot play, and a file removed while it plays, end in error() and Stopped, never
// in a hang.
TEST(FfmpegPreviewPlayer, FailsQuietlyOnFilesItCannotPlay)
{
    const QString dir = test::scratchDir();
    QByteArray noise(64 * 1024, '\0');
    // A fixed seed gives the same 64 KiB of noise on every run.
    QRandomGenerator rng(7);
    for (char &c : noise)
        c = static_cast<char>(rng.bounded(256));
    QFile corrupt(dir + "/noise.mp4");
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly) && corrupt.write(noise) == noise.size());
    corrupt.close();
    const QString doomed = dir + "/doomed.mp4";
    ASSERT_TRUE(QFile::copy(clip3s(), doomed));

    const struct {
        const char *what;
        QString path;
        bool removeWhilePlaying;
    } cases[] = {{"random bytes", corrupt.fileName(), false},
                 {"missing", dir + "/missing.mp4", false},
                 {"removed while playing", doomed, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        QSignalSpy errors(rig.player.get(), &PreviewPlayer::error);
        QSignalSpy finished(rig.player.get(), &PreviewPlayer::finished);
        rig.player->play(c.path);
        if (c.removeWhilePlaying) {
            // Removing the file after 200 ms means it is open and being decoded when it goes.
            ASSERT_TRUE(test::waitUntil([&] { return rig.player->positionMs() >= 200; }));
            ASSERT_TRUE(QFile::remove(c.path));
        }
        ASSERT_TRUE(test::waitForSignal(errors));
        EXPECT_FALSE(errors.first().first().toString().isEmpty());
        EXPECT_EQ(rig.player->state(), PlayerState::Stopped);
        // An error ends playback without finished().
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_EQ(PlaybackDecoder::liveThreads(), 0);
    }
}

} // namespace
} // namespace qm

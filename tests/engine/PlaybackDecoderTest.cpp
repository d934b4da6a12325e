#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "engine/PlaybackClock.h"
#include "engine/PlaybackDecoder.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace qm;
using namespace qm::test;
using engine::PlaybackDecoder;

namespace {

constexpr std::int64_t kTolerance = 200; // ms

struct Played {
    std::vector<std::int64_t> framePts;
    std::int64_t lastClockMs = 0;
    int width = 0;
    int height = 0;
    std::size_t pixelBytes = 0;
};

bool waitReady(PlaybackDecoder &decoder)
{
    return waitUntil([&] { return decoder.status() != PlaybackDecoder::Status::Opening; }) &&
           decoder.status() == PlaybackDecoder::Status::Ready;
}

// Plays the decoder to its end on a simulated clock that moves 10 ms a step, only as fast as
// the worker decodes: the result does not depend on the machine's speed.
Played playThrough(PlaybackDecoder &decoder, std::int64_t fromMs = 0)
{
    Played played;
    const bool hasVideo = decoder.facts().hasVideo;
    std::int64_t clock = fromMs;
    while (!decoder.endReached()) {
        const auto decodedAhead = [&] {
            return decoder.endMs() > clock && (!hasVideo || decoder.nextVideoPtsMs() >= 0);
        };
        if (!decoder.inputEnded() && !decodedAhead()) {
            if (!waitUntil([&] { return decoder.inputEnded() || decodedAhead(); }))
                break;
            continue;
        }
        if (auto frame = decoder.takeVideoFrame(clock)) {
            played.framePts.push_back(frame->ptsMs);
            played.width = frame->width;
            played.height = frame->height;
            played.pixelBytes = frame->pixels.size();
        }
        decoder.discardAudioUntil(clock);
        played.lastClockMs = clock;
        clock += 10;
    }
    return played;
}

QString corruptMp4()
{
    QByteArray bytes(64 * 1024, '\0');
    QRandomGenerator rng(12345);
    for (char &c : bytes)
        c = static_cast<char>(rng.bounded(256));
    const QString path = scratchDir() + "/noise.mp4";
    return putBytes(path, bytes) ? path : QString();
}

} // namespace

// Every stream layout plays to the end, at the file's pace and length, every frame shown once.
TEST(PlaybackDecoder, PlaysEachKindOfFileToItsEnd)
{
    const struct {
        const char *name;
        ClipStreams streams;
        bool video;
        bool audio;
    } cases[] = {{"both.mp4", ClipStreams::VideoAndAudio, true, true},
                 {"video.mp4", ClipStreams::VideoOnly, true, false},
                 {"audio.m4a", ClipStreams::AudioOnly, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString clip = makeClip(c.name, 3.0, c.streams);
        ASSERT_FALSE(clip.isEmpty());
        PlaybackDecoder decoder;
        decoder.start(clip.toStdString(), {});
        ASSERT_TRUE(waitReady(decoder)) << decoder.errorMessage();
        EXPECT_EQ(decoder.facts().hasVideo, c.video);
        EXPECT_EQ(decoder.facts().hasAudio, c.audio);
        EXPECT_NEAR(decoder.facts().durationMs, 3000, kTolerance);

        const Played played = playThrough(decoder);
        EXPECT_NEAR(decoder.endMs(), 3000, kTolerance);
        EXPECT_NEAR(played.lastClockMs, 3000, kTolerance);
        if (c.video) {
            EXPECT_EQ(played.framePts.size(), 75u); // 3 s at 25 frames a second
            EXPECT_EQ(decoder.stats().framesDropped, 0);
            EXPECT_EQ(played.width, 320);
            EXPECT_EQ(played.height, 240);
            EXPECT_EQ(played.pixelBytes, 320u * 240u * 4u); // 1280-byte rows need no padding
            for (std::size_t i = 1; i < played.framePts.size(); ++i)
                EXPECT_EQ(played.framePts[i] - played.framePts[i - 1], 40) << "frame " << i;
        }
    }
}

// Pictures are fitted into the player's box with their aspect kept.
TEST(PlaybackDecoder, FitsPicturesIntoTheBox)
{
    const QString clip = makeClip("fit.mp4", 1.0, ClipStreams::VideoOnly, "320x240");
    ASSERT_FALSE(clip.isEmpty());
    const struct {
        int boxW, boxH, w, h;
    } cases[] = {{160, 160, 160, 120}, {400, 120, 160, 120}, {640, 480, 640, 480}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxW << "x" << c.boxH);
        PlaybackDecoder decoder;
        decoder.start(clip.toStdString(), {c.boxW, c.boxH});
        ASSERT_TRUE(waitReady(decoder));
        ASSERT_TRUE(waitUntil([&] { return decoder.nextVideoPtsMs() >= 0; }));
        const auto frame = decoder.takeVideoFrame(0);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->width, c.w);
        EXPECT_EQ(frame->height, c.h);
        EXPECT_GE(frame->bytesPerLine, c.w * 4);
        EXPECT_EQ(frame->pixels.size(), static_cast<std::size_t>(frame->bytesPerLine) * c.h);
    }
}

// Every way a picture reaches the box (as it is, shrunk, shrunk from every other row) keeps
// its colours: a red picture is red in every pixel.
TEST(PlaybackDecoder, ConvertedPicturesKeepTheirColours)
{
    const QString clip = scratchDir() + QStringLiteral("/red.mp4");
    ASSERT_EQ(runTool(QStringLiteral("ffmpeg"),
                      {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=320x240:d=0.5",
                       "-pix_fmt", "yuv420p", clip}),
              0);
    const struct {
        int boxW, boxH;
    } boxes[] = {{320, 240}, {200, 150}, {100, 75}};
    for (const auto &b : boxes) {
        SCOPED_TRACE(testing::Message() << b.boxW << "x" << b.boxH);
        PlaybackDecoder decoder;
        decoder.start(clip.toStdString(), {b.boxW, b.boxH});
        ASSERT_TRUE(waitReady(decoder));
        ASSERT_TRUE(waitUntil([&] { return decoder.nextVideoPtsMs() >= 0; }));
        const auto frame = decoder.takeVideoFrame(0);
        ASSERT_TRUE(frame.has_value());
        ASSERT_EQ(frame->width, b.boxW);
        int wrong = 0;
        for (int y = 0; y < frame->height; ++y) {
            for (int x = 0; x < frame->width; ++x) {
                const std::uint8_t *p = frame->pixels.data() + y * frame->bytesPerLine + x * 4;
                if (p[2] < 230 || p[1] > 25 || p[0] > 25) // B, G, R in memory
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// After a jump the first picture and sound are at the target, not at the key frame before it,
// and play goes on from there to the end; a jump after the end plays again.
TEST(PlaybackDecoder, SeeksToTheTarget)
{
    const QString clip =
        makeClip("seek.mp4", 3.0, ClipStreams::VideoAndAudio, "320x240", {"-g", "50"});
    ASSERT_FALSE(clip.isEmpty());
    PlaybackDecoder decoder;
    decoder.start(clip.toStdString(), {});
    ASSERT_TRUE(waitReady(decoder));
    for (const std::int64_t target : {std::int64_t{1700}, std::int64_t{600}}) {
        SCOPED_TRACE(target);
        decoder.seek(target);
        const Played played = playThrough(decoder, target);
        ASSERT_FALSE(played.framePts.empty());
        EXPECT_GE(played.framePts.front(), target);
        EXPECT_LT(played.framePts.front(), target + 40);
        EXPECT_EQ(played.framePts.back(), 2960);
        // The frame on screen at the target is shown at the target.
        EXPECT_EQ(played.framePts.size(), static_cast<std::size_t>((3000 - target + 39) / 40));
        EXPECT_NEAR(decoder.endMs(), 3000, kTolerance);
    }
}

// Sound handed to the sound device comes out in the asked format, as much as the file holds.
TEST(PlaybackDecoder, ResamplesSoundToTheDeviceFormat)
{
    const QString clip = makeClip("tone.m4a", 2.0, ClipStreams::AudioOnly);
    ASSERT_FALSE(clip.isEmpty());
    PlaybackDecoder decoder;
    decoder.start(clip.toStdString(), {0, 0, 22050, 1});
    ASSERT_TRUE(waitReady(decoder));
    std::size_t total = 0;
    std::vector<std::uint8_t> buffer(4096);
    while (!decoder.endReached()) {
        const std::size_t n = decoder.readAudio(buffer.data(), buffer.size());
        total += n;
        if (n == 0 && !waitUntil([&] { return decoder.endReached() || decoder.endMs() > 0; }))
            break;
    }
    const double seconds = static_cast<double>(total) / (22050 * 2);
    EXPECT_NEAR(seconds, 2.0, 0.1);
}

// A player that falls behind gets the newest due frame; the ones it missed count as dropped.
TEST(PlaybackDecoder, DropsFramesThePlayerIsLateFor)
{
    const QString clip = makeClip("late.mp4", 1.0, ClipStreams::VideoOnly);
    ASSERT_FALSE(clip.isEmpty());
    PlaybackDecoder decoder;
    decoder.start(clip.toStdString(), {});
    ASSERT_TRUE(waitReady(decoder));
    ASSERT_TRUE(waitUntil([&] { return decoder.nextVideoPtsMs() >= 0; }));
    ASSERT_TRUE(waitUntil([&] { return decoder.stats().framesDecoded >= 4; }));
    const auto frame = decoder.takeVideoFrame(120);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->ptsMs, 120);
    EXPECT_EQ(decoder.stats().framesDropped, 3);
    EXPECT_EQ(decoder.stats().framesShown, 1);
}

// Nobody takes anything: the worker stops decoding once its queues are full.
TEST(PlaybackDecoder, QueuesStayBoundedWhenNothingIsTaken)
{
    const QString clip = makeClip("long.mp4", 20.0, ClipStreams::VideoAndAudio, "160x120");
    ASSERT_FALSE(clip.isEmpty());
    PlaybackDecoder decoder;
    decoder.start(clip.toStdString(), {});
    ASSERT_TRUE(waitReady(decoder));
    // Decoding goes on until the sound queue reaches its bound (at most a few seconds of the
    // 20 s file); a decoder with no bound would run to the end of the file.
    std::int64_t last = -1;
    int steady = 0;
    ASSERT_TRUE(waitUntil([&] {
        const std::int64_t now = decoder.endMs();
        steady = now == last ? steady + 1 : 0;
        last = now;
        return steady > 50 || decoder.endReached();
    }));
    EXPECT_FALSE(decoder.endReached());
    EXPECT_LT(decoder.endMs(), 5000);
    EXPECT_LE(decoder.stats().framesDecoded, 5000 / 40);
}

// Files that are not media fail with a message, quickly, and leave no thread behind.
TEST(PlaybackDecoder, FailsOnFilesItCannotPlay)
{
    const QString noise = corruptMp4();
    ASSERT_FALSE(noise.isEmpty());
    const QString empty = scratchDir() + "/empty.mp4";
    ASSERT_TRUE(putBytes(empty, {}));
    for (const QString &path : {noise, empty, scratchDir() + "/missing.mp4"}) {
        SCOPED_TRACE(path.toStdString());
        PlaybackDecoder decoder;
        decoder.start(path.toStdString(), {});
        ASSERT_TRUE(
            waitUntil([&] { return decoder.status() != PlaybackDecoder::Status::Opening; }));
        EXPECT_EQ(decoder.status(), PlaybackDecoder::Status::Failed);
        EXPECT_FALSE(decoder.errorMessage().empty());
        decoder.stop();
        EXPECT_EQ(PlaybackDecoder::liveThreads(), 0);
    }
}

// stop() and the destructor end the worker wherever it is: opening, decoding, waiting on a
// full queue or at the end of the file.
TEST(PlaybackDecoder, StopEndsTheWorkerThread)
{
    const QString clip = makeClip("stop.mp4", 3.0);
    ASSERT_FALSE(clip.isEmpty());
    {
        PlaybackDecoder decoder;
        decoder.start(clip.toStdString(), {});
        decoder.stop(); // at once, likely still opening
        EXPECT_EQ(PlaybackDecoder::liveThreads(), 0);

        decoder.start(clip.toStdString(), {});
        ASSERT_TRUE(waitReady(decoder));
        ASSERT_TRUE(waitUntil([&] { return decoder.stats().framesDecoded > 5; }));
        EXPECT_EQ(PlaybackDecoder::liveThreads(), 1);
        decoder.stop(); // waiting on full queues
        EXPECT_EQ(PlaybackDecoder::liveThreads(), 0);
        EXPECT_EQ(decoder.nextVideoPtsMs(), -1);

        decoder.start(clip.toStdString(), {});
        ASSERT_TRUE(waitReady(decoder));
        playThrough(decoder); // the worker now waits at the end
        EXPECT_EQ(PlaybackDecoder::liveThreads(), 1);
    }
    EXPECT_EQ(PlaybackDecoder::liveThreads(), 0);
}

TEST(PlaybackClock, FollowsTheWallClockAndStandsStillWhilePaused)
{
    engine::PlaybackClock clock;
    EXPECT_EQ(clock.nowMs(), 0);
    clock.start(1000);
    EXPECT_TRUE(waitUntil([&] { return clock.nowMs() >= 1030; }));
    clock.pause();
    const std::int64_t paused = clock.nowMs();
    const auto pausedAt = engine::PlaybackClock::Steady::now();
    ASSERT_TRUE(waitUntil([&] {
        return engine::PlaybackClock::Steady::now() - pausedAt >= std::chrono::milliseconds(30);
    }));
    EXPECT_EQ(clock.nowMs(), paused);
    clock.seek(200);
    EXPECT_EQ(clock.nowMs(), 200);
    clock.resume();
    EXPECT_TRUE(waitUntil([&] { return clock.nowMs() >= 220; }));
}

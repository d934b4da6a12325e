// MPEG program streams joined byte by byte: every piece starts its time stamps again. The
// conversion of such a file keeps every piece, with sound and picture in step at each seam.

#include "EngineTestSupport.h"
#include "JoinedMpegSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "engine/EngineCodes.h"
#include "engine/MediaInfo.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace {

constexpr int kMpeg = 2, kMp4 = 7;
constexpr double kFrame = 0.04; // 25 frames a second

// Dark 2 s, bright 3.2 s, dark 1.48 s, joined byte by byte.
constexpr double kPieces[] = {2.0, 3.2, 1.48};
constexpr double kSum = 2.0 + 3.2 + 1.48;
// At 25 frames a second the pieces hold 2.0×25 = 50, 3.2×25 = 80 and 1.48×25 = 37 frames, so the
// joined file holds 167.
constexpr int kFrames = 50 + 80 + 37;

QString joinedFile()
{
    // The file is built once per process and cached, and a failure is cached as an empty path.
    // That is why every test asserts a non-empty path before using it.
    static const QString path = [] {
        QByteArray bytes;
        for (int i = 0; i < 3; ++i) {
            const QString piece =
                makePiece(QStringLiteral("piece%1.mpeg").arg(i), kPieces[i], i == 1);
            if (piece.isEmpty())
                return QString();
            bytes += fileBytes(piece);
        }
        const QString joined = tempRoot() + QStringLiteral("/fixtures/joined.mpeg");
        return putBytes(joined, bytes) ? joined : QString();
    }();
    return path;
}

double streamDuration(const QJsonObject &p, const char *type)
{
    // The duration comes from the probe as a string, and a missing field converts to 0.
    return streamOf(p, type)["duration"].toString().toDouble();
}

struct Target {
    int convertTo;
    const char *video;
    const char *audio;
};

// Names each parameter in gtest output, for example "h264+aac", instead of raw bytes.
void PrintTo(const Target &t, std::ostream *os) { *os << t.video << "+" << t.audio; }

class JoinedMpegConvert : public ::testing::TestWithParam<Target> {};

TEST_P(JoinedMpegConvert, KeepsEveryPieceInStep)
{
    const Target t = GetParam();
    const QString joined = joinedFile();
    ASSERT_FALSE(joined.isEmpty()) << "the ffmpeg tool could not make the pieces";
    const QString out = scratchDir() + "/out." + extensionOf(t.convertTo);
    const JobRun run = runEngine(jobFor(joined, out, t.convertTo));
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;

    const QJsonObject p = probe(out);
    EXPECT_EQ(streamOf(p, "video")["codec_name"].toString().toStdString(), t.video);
    EXPECT_EQ(streamOf(p, "audio")["codec_name"].toString().toStdString(), t.audio);
    // Within a frame per seam.
    EXPECT_NEAR(streamDuration(p, "video"), kSum, 2 * kFrame);
    // Two seams at 0.04 s each give a 0.08 s tolerance, so the accepted range is 6.68 ± 0.08 s.
    EXPECT_NEAR(streamDuration(p, "audio"), kSum, 2 * kFrame);
    EXPECT_NEAR(decodedVideoFrames(out).toInt(), kFrames, 2);

    const Seams seams = seamsOf(out);
    // The seams should fall at 2.0 s and at 2.0 + 3.2 = 5.2 s on the joined time line.
    const std::vector<double> expected{kPieces[0], kPieces[0] + kPieces[1]};
    ASSERT_EQ(seams.picture.size(), 2u);
    ASSERT_EQ(seams.sound.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(seams.picture[i], expected[i], 1.5 * kFrame) << "picture seam " << i;
        // The sound seam is checked against the measured picture seam, not against the expected
        // time. This catches drift between the streams even when both are shifted.
        EXPECT_NEAR(seams.sound[i], seams.picture[i], 1.5 * kFrame) << "sound off at seam " << i;
    }

    // One pass from 0 to 100 over the whole file.
    const std::vector<double> &percents = run.observer.percents;
    // At least three reports are needed so the last-but-one check below has a report before the
    // final 100.
    ASSERT_GE(percents.size(), 3u);
    EXPECT_DOUBLE_EQ(percents.back(), 100.0);
    for (std::size_t i = 1; i < percents.size(); ++i)
        EXPECT_GE(percents[i], percents[i - 1]) << "progress went back at report " << i;
    // A report above 90 % just before the end means progress ran once over the whole file. Had it
    // restarted per piece, it would have dropped back below that.
    EXPECT_GT(percents[percents.size() - 2], 90.0);
}

INSTANTIATE_TEST_SUITE_P(Targets, JoinedMpegConvert,
                         ::testing::Values(Target{kMp4, "h264", "aac"},
                                           Target{kMpeg, "mpeg2video", "mp2"}));

TEST(JoinedMpeg, RangeAcrossASeamCutsTheContinuousTimeLine)
{
    const QString joined = joinedFile();
    ASSERT_FALSE(joined.isEmpty());
    const QString out = scratchDir() + "/range.mp4";
    engine::Job job = jobFor(joined, out, kMp4);
    // The range 1.5 s to 4.5 s crosses the first seam at 2.0 s.
    job.startFrom = 1.5;
    job.length = 3.0;
    const JobRun run = runEngine(job);
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    const QJsonObject p = probe(out);
    EXPECT_NEAR(streamDuration(p, "video"), 3.0, 2 * kFrame);
    EXPECT_NEAR(streamDuration(p, "audio"), 3.0, 2 * kFrame);
    // Dark from 1.5 s to the seam at 2 s, then bright to the end of the range.
    QString log;
    runTool("ffmpeg",
            {"-hide_banner", "-nostats", "-i", out, "-vf", "blackdetect=d=0.2:pix_th=0.1", "-af",
             "silencedetect=n=-40dB:d=0.2", "-f", "null", "-"},
            &log);
    const auto black = QRegularExpression("black_end:([0-9.]+)").match(log);
    const auto silence = QRegularExpression("silence_end: ([0-9.]+)").match(log);
    ASSERT_TRUE(black.hasMatch()) << log.toStdString();
    ASSERT_TRUE(silence.hasMatch()) << log.toStdString();
    // The seam falls 2.0 − 1.5 = 0.5 s into the output, so picture and sound must change there
    // together.
    EXPECT_NEAR(black.captured(1).toDouble(), 0.5, 1.5 * kFrame);
    EXPECT_NEAR(silence.captured(1).toDouble(), 0.5, 1.5 * kFrame);
}

TEST(JoinedMpeg, ProbeGivesTheSumOfThePieces)
{
    const QString joined = joinedFile();
    ASSERT_FALSE(joined.isEmpty());
    engine::MediaInfo info;
    // A return of 0 means success.
    ASSERT_EQ(engine::probeMedia(joined.toStdString(), info), 0);
    EXPECT_NEAR(info.durationSeconds, kSum, 2 * kFrame);
    // A single piece keeps what FFmpeg reports for it.
    engine::MediaInfo one;
    // The single bright piece must report its own 3.2 s, unchanged by the logic that sums pieces.
    ASSERT_EQ(engine::probeMedia(makePiece("piece1.mpeg", kPieces[1], true).toStdString(), one), 0);
    EXPECT_NEAR(one.durationSeconds, kPieces[1], 2 * kFrame);
}

TEST(JoinedMpeg, ProbeStopsWhenCancelled)
{
    const QString joined = joinedFile();
    ASSERT_FALSE(joined.isEmpty());
    engine::CancelToken cancel;
    // The token is cancelled before the call, so the probe must fail, report "stopped" and leave
    // the result unfilled.
    cancel.cancel();
    engine::MediaInfo info;
    std::string error;
    EXPECT_NE(engine::probeMedia(joined.toStdString(), info, &error, &cancel), 0);
    EXPECT_NE(error.find("stopped"), std::string::npos) << error;
    EXPECT_FALSE(info.hasVideo);
}

} // namespace

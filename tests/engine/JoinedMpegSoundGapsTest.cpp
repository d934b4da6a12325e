// MPEG program streams joined byte by byte where some pieces have no sound stream at all (items
// without sound): the sound of every other piece stays under its own picture, and the pieces
// without it are silent, so sound and picture last equally long.

#include "EngineTestSupport.h"
#include "JoinedMpegSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "engine/EngineCodes.h"
#include "engine/MediaInfo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace {

constexpr int kMp4 = 7;
constexpr double kFrame = 0.04; // 25 frames a second

// A bright piece has a tone; a dark one is silent, or has no sound stream when `sound` is false.
struct Piece {
    double seconds;
    bool bright;
    bool sound;
};

struct Layout {
    const char *name;
    std::vector<Piece> pieces;
};

void PrintTo(const Layout &l, std::ostream *os) { *os << l.name; }

QString joinedFile(const Layout &l)
{
    QByteArray bytes;
    for (const Piece &p : l.pieces) {
        const QString name = QStringLiteral("gap-%1-%2-%3.mpeg")
                                 .arg(p.seconds)
                                 .arg(p.bright ? "bright" : "dark")
                                 .arg(p.sound ? "sound" : "mute");
        const QString piece = p.sound ? makePiece(name, p.seconds, p.bright)
                                      : makePiece(name, p.seconds, p.bright, silentBridgeOutput());
        if (piece.isEmpty())
            return QString();
        bytes += fileBytes(piece);
    }
    const QString joined = tempRoot() + QStringLiteral("/fixtures/gaps-%1.mpeg").arg(l.name);
    return putBytes(joined, bytes) ? joined : QString();
}

// Where the dark pieces lie on the joined time line, neighbours merged.
std::vector<std::pair<double, double>> darkPieces(const Layout &l)
{
    std::vector<std::pair<double, double>> dark;
    double at = 0;
    for (const Piece &p : l.pieces) {
        if (!p.bright) {
            if (!dark.empty() && dark.back().second == at)
                dark.back().second += p.seconds;
            else
                dark.emplace_back(at, at + p.seconds);
        }
        at += p.seconds;
    }
    return dark;
}

double lengthOf(const Layout &l)
{
    double sum = 0;
    for (const Piece &p : l.pieces)
        sum += p.seconds;
    return sum;
}

double streamDuration(const QJsonObject &p, const char *type)
{
    return streamOf(p, type)["duration"].toString().toDouble();
}

class JoinedMpegSoundGaps : public ::testing::TestWithParam<Layout> {};

TEST_P(JoinedMpegSoundGaps, SoundStaysUnderItsPictureAndGapsAreSilent)
{
    const Layout l = GetParam();
    const QString joined = joinedFile(l);
    ASSERT_FALSE(joined.isEmpty()) << "the ffmpeg tool could not make the pieces";
    const double sum = lengthOf(l);

    engine::MediaInfo info;
    ASSERT_EQ(engine::probeMedia(joined.toStdString(), info), 0);
    EXPECT_NEAR(info.durationSeconds, sum, 2 * kFrame);

    const QString out = scratchDir() + "/out.mp4";
    const JobRun run = runEngine(jobFor(joined, out, kMp4));
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    const QJsonObject p = probe(out);
    EXPECT_NEAR(streamDuration(p, "video"), sum, 2 * kFrame);
    EXPECT_NEAR(streamDuration(p, "audio"), streamDuration(p, "video"), 0.1);

    // The picture shows the pieces where they belong, and the sound is silent exactly where the
    // picture is dark: a piece's tone moved onto a neighbour shows as a shifted stretch.
    const Stretches s = stretchesOf(out);
    const auto expected = darkPieces(l);
    ASSERT_EQ(s.dark.size(), expected.size());
    ASSERT_EQ(s.silent.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(s.dark[i].first, expected[i].first, 1.5 * kFrame) << "dark stretch " << i;
        EXPECT_NEAR(s.dark[i].second, expected[i].second, 1.5 * kFrame) << "dark stretch " << i;
        EXPECT_NEAR(s.silent[i].first, expected[i].first, 1.5 * kFrame) << "silence " << i;
        EXPECT_NEAR(s.silent[i].second, expected[i].second, 1.5 * kFrame) << "silence " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, JoinedMpegSoundGaps,
    ::testing::Values(
        Layout{"MuteMiddle", {{2.0, true, true}, {2.0, false, false}, {1.48, true, true}}},
        Layout{"MuteFirst", {{2.0, false, false}, {2.0, true, true}, {1.48, false, true}}},
        Layout{"MuteLast", {{1.0, false, true}, {2.0, true, true}, {1.48, false, false}}},
        Layout{"TwoMuteInARow",
               {{1.2, true, true}, {1.0, false, false}, {1.6, false, false}, {1.48, true, true}}}),
    [](const ::testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });

} // namespace

// Joining files without converting: packets copied one piece after the other, each piece
// starting where the previous one ended, and a clear refusal when the files or the target
// do not fit.

#include "EngineTestSupport.h"
#include "JoinedMpegSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "engine/CopyJoin.h"
#include "engine/EngineCodes.h"

#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace {

// Both values are 7 but fill different fields: kMp4 goes into Job.convertTo and kMpeg2Video into
// Job.videoCodec.
constexpr int kMp4 = 7, kMpeg2Video = 7;
// One picture at 25 frames a second, the rate makePiece gives every piece; it serves as the unit
// of the timing tolerances.
constexpr double kFrame = 0.04;

// These replace the bridge's MPEG-2 options. Every piece shares them so they can be copied
// together, and each refusal case appends one option to change a single property.
const QStringList kH264{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                        "-c:a", "aac",     "-ar",     "44100",    "-ac",      "2"};

// Dark 1 s, bright 1.6 s, dark 1.2 s: H.264 + AAC in MP4, all with one encoder setting.
constexpr double kPieces[] = {1.0, 1.6, 1.2};
// 3.8 s, the length both joined streams should have.
constexpr double kSum = 1.0 + 1.6 + 1.2;

// Makes the three pieces, or reuses them since makePiece returns an existing file. Only the middle
// one is bright, and an empty vector means one could not be made, so callers assert a size of 3.
std::vector<std::string> threePieces()
{
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        // "-f mp4" is added because kH264 names no container, and makePiece appends the output
        // options just before the path.
        const QString p = makePiece(QStringLiteral("copy%1.mp4").arg(i), kPieces[i], i == 1,
                                    kH264 + QStringList{"-f", "mp4"});
        if (p.isEmpty())
            return {};
        paths.push_back(p.toStdString());
    }
    return paths;
}

struct CopyRun {
    engine::JobResult result;
    std::vector<double> percents;
};

// Runs copyJoin with a local observer and token. On each progress report, onProgress gets the
// token, so a test can cancel part-way.
CopyRun copyJoinTo(const std::vector<std::string> &sources, const engine::Job &job,
                   std::function<void(engine::CancelToken &)> onProgress = {})
{
    // The observer only holds a pointer to the token, which is set before copyJoin starts and
    // outlives the call.
    struct Observer final : engine::JobObserver {
        void progress(double percent, double, double) override
        {
            percents.push_back(percent);
            if (onProgress)
                onProgress(*token);
        }
        // Warnings are ignored here.
        void warning(int, const std::string &) override {}
        std::vector<double> percents;
        std::function<void(engine::CancelToken &)> onProgress;
        engine::CancelToken *token = nullptr;
    };
    engine::CancelToken token;
    Observer observer;
    observer.onProgress = std::move(onProgress);
    observer.token = &token;
    CopyRun run;
    run.result = engine::copyJoin(sources, job, observer, token);
    run.percents = observer.percents;
    return run;
}

// The sizes of a file's video packets, in order: copied packets keep theirs.
std::vector<int> videoPacketSizes(const QString &path)
{
    QString out;
    // The exit code is not checked: a probe that prints nothing gives an empty list, and a line
    // that is not a number gives 0.
    runTool("ffprobe",
            {"-v", "error", "-select_streams", "v", "-show_entries", "packet=size", "-of",
             "csv=p=0", path},
            &out);
    std::vector<int> sizes;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
        sizes.push_back(line.trimmed().toInt());
    return sizes;
}

// Only the destination and container are set; the sources go to copyJoin separately.
engine::Job mp4Job(const QString &out)
{
    engine::Job job;
    job.destination = out.toStdString();
    job.convertTo = kMp4;
    return job;
}

TEST(CopyJoin, JoinsThreePiecesByCopyingInStep)
{
    const std::vector<std::string> sources = threePieces();
    ASSERT_EQ(sources.size(), 3u) << "the ffmpeg tool could not make the pieces";
    const QString dir = scratchDir();
    const QString out = dir + "/joined.mp4";
    const engine::Job job = mp4Job(out);
    // An empty refusal means the join can be done by copying.
    EXPECT_EQ(engine::copyJoinRefusal(sources, job), "");
    const CopyRun run = copyJoinTo(sources, job);
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    EXPECT_EQ(folderEntries(dir), QStringList{"joined.mp4"}) << "temporary file left";

    const QJsonObject p = probe(out);
    const QJsonObject first = probe(QString::fromStdString(sources[0]));
    // Each stream must keep the first source's codec, profile and geometry or rate.
    for (const char *type : {"video", "audio"}) {
        for (const char *key : {"codec_name", "profile", "width", "height", "sample_rate"})
            EXPECT_EQ(streamOf(p, type)[key], streamOf(first, type)[key]) << type << " " << key;
        // One audio frame per seam at most beyond the pictures' length.
        EXPECT_NEAR(streamOf(p, type)["duration"].toString().toDouble(), kSum, 0.1) << type;
    }
    // Every packet copied as it was.
    std::vector<int> expected;
    // Concatenating the sources' video packet sizes in order must give the output's list exactly,
    // so any re-encoded or dropped packet fails the test.
    for (const std::string &s : sources) {
        const std::vector<int> sizes = videoPacketSizes(QString::fromStdString(s));
        expected.insert(expected.end(), sizes.begin(), sizes.end());
    }
    EXPECT_EQ(videoPacketSizes(out), expected);

    // With dark, bright and dark pieces, blackdetect reports 0 to 1.0 and 2.6 to 3.8. seamsOf
    // drops the outer two values, leaving the expected 1.0 and 2.6.
    const Seams seams = seamsOf(out);
    ASSERT_EQ(seams.picture.size(), 2u);
    ASSERT_EQ(seams.sound.size(), 2u);
    const double expectedSeams[] = {kPieces[0], kPieces[0] + kPieces[1]};
    for (std::size_t i = 0; i < 2; ++i) {
        // A piece's sound may run past its pictures by part of an audio frame.
        EXPECT_NEAR(seams.picture[i], expectedSeams[i], 0.06) << "picture seam " << i;
        // 1.5 frames is 0.06 s.
        EXPECT_NEAR(seams.sound[i], seams.picture[i], 1.5 * kFrame) << "sound off at seam " << i;
    }

    // Progress must end at exactly 100 and never go back.
    ASSERT_FALSE(run.percents.empty());
    EXPECT_DOUBLE_EQ(run.percents.back(), 100.0);
    for (std::size_t i = 1; i < run.percents.size(); ++i)
        EXPECT_GE(run.percents[i], run.percents[i - 1]);
}

// One way a join cannot be done by copying: either the second source differs or the target asks
// for something.
struct RefusalCase {
    const char *name;
    QStringList secondOutput;               // the second file's encoding ("" = like the first)
    std::function<void(engine::Job &)> ask; // what the target asks beside MP4
    const char *reason;                     // part of the refusal
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class CopyJoinRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CopyJoinRefuses, NamesTheFirstDifference)
{
    const RefusalCase &c = GetParam();
    const std::vector<std::string> pieces = threePieces();
    ASSERT_EQ(pieces.size(), 3u);
    // Only two sources are used. The second is replaced by a 1-second bright piece whose file name
    // carries the case name, so each case caches its own file.
    std::vector<std::string> sources{pieces[0], pieces[1]};
    if (!c.secondOutput.isEmpty()) {
        const QString other = makePiece(QStringLiteral("other-%1.mp4").arg(c.name), 1.0, true,
                                        c.secondOutput + QStringList{"-f", "mp4"});
        ASSERT_FALSE(other.isEmpty());
        sources[1] = other.toStdString();
    }
    const QString dir = scratchDir();
    engine::Job job = mp4Job(dir + "/joined.mp4");
    if (c.ask)
        c.ask(job);
    const std::string why = engine::copyJoinRefusal(sources, job);
    // The reason only has to appear somewhere in the refusal text.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    // copyJoin refuses the same way and writes nothing.
    const CopyRun run = copyJoinTo(sources, job);
    EXPECT_EQ(run.result.code, engine::CodeUnsupported);
    EXPECT_NE(run.result.message.find(c.reason), std::string::npos) << run.result.message;
    EXPECT_TRUE(folderEntries(dir).isEmpty());
}

// The pieces are 320x240 at 25 frames a second, stereo 44.1 kHz. Each source case changes one of
// these or the codec, or drops the sound. Each target case asks for a different codec, size or
// rate. The names become test names, so they must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyJoinRefuses,
    ::testing::Values(RefusalCase{"size", kH264 + QStringList{"-s", "352x288"}, {}, "frame size"},
                      RefusalCase{"rate", kH264 + QStringList{"-r", "30"}, {}, "frame rate"},
                      RefusalCase{"codec",
                                  {"-c:v", "mpeg4", "-c:a", "aac", "-ar", "44100", "-ac", "2"},
                                  {},
                                  "video codec"},
                      RefusalCase{"nosound", kH264 + QStringList{"-an"}, {}, "no sound"},
                      RefusalCase{"mono", kH264 + QStringList{"-ac", "1"}, {}, "sound channels"},
                      RefusalCase{"targetcodec",
                                  {},
                                  [](engine::Job &j) { j.videoCodec = kMpeg2Video; },
                                  "another video codec"},
                      RefusalCase{"targetsize",
                                  {},
                                  [](engine::Job &j) { j.videoWidth = 640, j.videoHeight = 480; },
                                  "another frame size"},
                      RefusalCase{"targetsample",
                                  {},
                                  [](engine::Job &j) { j.audioSample = 48000; },
                                  "another sample rate"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CopyJoin, CancelLeavesNothing)
{
    const std::vector<std::string> sources = threePieces();
    ASSERT_EQ(sources.size(), 3u);
    const QString dir = scratchDir();
    // Cancels at the first progress report.
    const CopyRun run = copyJoinTo(sources, mp4Job(dir + "/joined.mp4"),
                                   [](engine::CancelToken &t) { t.cancel(); });
    EXPECT_TRUE(run.result.aborted);
    // A cancelled job is reported as aborted with CodeOk, and the destination folder must stay
    // empty.
    EXPECT_EQ(run.result.code, engine::CodeOk);
    EXPECT_TRUE(folderEntries(dir).isEmpty());
}

TEST(CopyJoin, MissingSourceIsNamed)
{
    const std::vector<std::string> pieces = threePieces();
    ASSERT_EQ(pieces.size(), 3u);
    const std::vector<std::string> sources{pieces[0], "/nonexistent/gone.mp4"};
    // Only the refusal check runs; it must name the missing file.
    const std::string why = engine::copyJoinRefusal(sources, mp4Job(scratchDir() + "/j.mp4"));
    EXPECT_NE(why.find("gone.mp4"), std::string::npos) << why;
}

} // namespace

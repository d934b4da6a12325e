/*
 * Tests the command line's "burn" command. One test makes three sources with ffmpeg, writes a
 * CUE/BIN image, then checks the sheet's track starts against the BIN's size in sectors and
 * compares each track's samples with a reference that ffmpeg resamples the same way. A second test
 * checks how arguments are parsed and which runs are refused with status 2 before any conversion.
 */
#include "CliRun.h"
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "cli/CliArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

// Bytes in one CD audio sector: 588 stereo frames of two 16-bit samples at 44100 Hz, so 75 sectors
// make one second.
constexpr qint64 kSector = 2352;
// Two seconds at 75 sectors a second, the silence before the first track.
constexpr qint64 kPregapSectors = 150;

// The tracks' INDEX 01 of a CUE sheet, in sectors from the start of the BIN.
QList<qint64> trackStarts(const QString &cue)
{
    QList<qint64> starts;
    // Static, so the pattern is compiled once. Only INDEX 01 lines match; an INDEX 00 line is
    // skipped.
    static const QRegularExpression index(QStringLiteral(R"(INDEX 01 (\d+):(\d\d):(\d\d))"));
    for (auto it = index.globalMatch(cue); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // MM:SS:FF with 75 frames a second: "INDEX 01 00:02:00" gives (0 * 60 + 2) * 75 + 0 = 150.
        starts << (m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 75 +
                      m.captured(3).toLongLong();
    }
    return starts;
}

QVector<qint16> samplesOf(const QByteArray &bytes)
{
    // Integer division drops an odd trailing byte; the bytes are taken in the host's byte order.
    QVector<qint16> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * 2);
    return samples;
}

// The smallest error between `track` and `reference`, relative to the reference's power, over
// small shifts of one against the other (resamplers may start a few samples apart).
double relativeError(const QVector<qint16> &track, const QVector<qint16> &reference)
{
    // 256 samples are left out at each end so that every shift of up to 128 samples stays inside
    // both arrays. With fewer than 513 samples, 1e9 is returned, which fails the 0.02 bound.
    const qsizetype compared = std::min(track.size(), reference.size()) - 2 * 256;
    if (compared <= 0)
        return 1e9;
    double best = 1e9;
    // Steps of 2 samples keep left and right channels lined up; 65 shifts are tried.
    for (int shift = -128; shift <= 128; shift += 2) { // whole stereo frames
        double diff = 0;
        double power = 0;
        for (qsizetype i = 256; i < 256 + compared; ++i) {
            const double r = reference[i];
            const double t = track[i + shift];
            diff += (t - r) * (t - r);
            power += r * r;
        }
        // A silent reference gives no power and leaves `best` at 1e9 for that shift.
        if (power > 0)
            best = std::min(best, std::sqrt(diff / power));
    }
    return best;
}

// Three short sources of different formats (a video with sound, an MP3, a 22050 Hz mono WAV)
// become one CUE/BIN image: pregap plus each track padded to whole sectors, the CUE naming
// three tracks at those sectors, and each track's samples those of the source after the same
// resampling by the ffmpeg tool.
TEST(BurnCommandTest, WritesADiscImageOfThreeSources)
{
    // Tones of their own pitch, so a track in the wrong place shows.
    const auto tone = [](const QString &name, int hz, const QString &rate, const QString &length,
                         const QStringList &output) {
        const QString path = test::scratchDir() + '/' + name;
        const QString source = QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                                   .arg(hz)
                                   .arg(rate, length);
        // An empty path on failure is caught by the ASSERT below, before the burn runs.
        return test::runTool("ffmpeg",
                             QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source} +
                                 output + QStringList{path}) == 0
                   ? path
                   : QString();
    };
    // The order here is the order of the tracks in the image, which the loop below relies on.
    const QStringList sources = {
        test::makeClip("burn-video.mp4", 1.0, test::ClipStreams::VideoAndAudio, "160x120"),
        tone("burn-song.mp3", 660, "48000", "0.7", {"-ac", "2"}),
        tone("burn-low.wav", 990, "22050", "0.5", {"-ac", "1"})};
    for (const QString &source : sources)
        ASSERT_FALSE(source.isEmpty()) << "ffmpeg could not make the fixtures";
    const QString out = test::scratchDir() + "/out";
    ASSERT_TRUE(QDir().mkpath(out));
    const QString cue = out + "/Audio CD.cue";

    const CliResult r = runCli(QStringList{"burn", "--image", cue} + sources);
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Finished.")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Written: " + cue)) << r.out.toStdString();
    // Any leftover "quillmoor-burn-*" entry in the system temporary folder fails this check.
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"quillmoor-burn-*"}), QStringList())
        << "the temporary folder is removed";

    const QString sheet = QString::fromUtf8(test::fileBytes(cue));
    EXPECT_TRUE(sheet.contains("FILE \"Audio CD.bin\" BINARY")) << sheet.toStdString();
    EXPECT_EQ(sheet.count("TRACK "), 3);
    EXPECT_EQ(sheet.count(" AUDIO"), 3);
    const QList<qint64> starts = trackStarts(sheet);
    ASSERT_EQ(starts.size(), 3) << sheet.toStdString();
    EXPECT_EQ(starts[0], kPregapSectors);

    const QByteArray bin = test::fileBytes(out + "/Audio CD.bin");
    ASSERT_EQ(bin.size() % kSector, 0);
    const qint64 binSectors = bin.size() / kSector;
    // A track ends where the next one starts; the last one ends at the end of the BIN.
    QList<qint64> ends = starts.mid(1);
    ends << binSectors;
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(sources[t].toStdString());
        const QString raw = test::scratchDir() + QStringLiteral("/ref%1.raw").arg(t);
        ASSERT_EQ(
            test::runTool("ffmpeg", {"-v", "error", "-y", "-i", sources[t], "-vn", "-f", "s16le",
                                     "-acodec", "pcm_s16le", "-ar", "44100", "-ac", "2", raw}),
            0);
        const QByteArray reference = test::fileBytes(raw);
        ASSERT_FALSE(reference.isEmpty());
        // The track's sectors are its audio rounded up to whole sectors.
        const qint64 sectors = ends[t] - starts[t];
        // Rounded up to whole sectors: 0.7 s gives 30870 frames, 123480 bytes, so 52.5 sectors
        // become 53.
        const qint64 expected = (reference.size() + kSector - 1) / kSector;
        // Two sectors of slack, because resamplers may give slightly different lengths.
        EXPECT_LE(std::llabs(sectors - expected), 2)
            << sectors << " sectors, the reference fills " << expected;
        // The padding at the end of the track is part of the slice but lies beyond the compared
        // range.
        const QByteArray track = bin.mid(starts[t] * kSector, sectors * kSector);
        EXPECT_LT(relativeError(samplesOf(track), samplesOf(reference)), 0.02);
    }
    // Before the first track: two seconds of silence.
    EXPECT_EQ(bin.left(kPregapSectors * kSector), QByteArray(kPregapSectors * kSector, '\0'));
}

TEST(BurnCommandTest, ArgumentsAndRefusals)
{
    struct Case {
        QStringList args;
        // Only parsing is checked here, so "x.mp3" need not exist.
        QString error; // "" = accepted
    };
    const QList<Case> cases = {
        {{"burn", "--image", "a.cue", "x.mp3"}, ""},
        {{"burn", "--drive", "A", "--speed", "7056", "x.mp3"}, ""},
        {{"burn", "x.mp3"}, "\"burn\" needs either --image DISC.cue or --drive KEY."},
        {{"burn", "--image", "a.cue", "--drive", "A", "x.mp3"},
         "\"burn\" needs either --image DISC.cue or --drive KEY."},
        {{"burn", "--image", "a.cue", "--speed", "7056", "x.mp3"}, "--speed belongs to --drive."},
        {{"burn", "--image", "a.cue"}, "No files given."},
        {{"burn", "--image", "a.cue", "--scenario", "S", "x.mp3"},
         "\"burn\" takes --image, --drive, --speed and --overwrite."},
        {{"convert", "--image", "a.cue", "x.mp3"},
         "--image, --drive and --speed belong to \"burn\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QList<QByteArray> bytes;
        for (const QString &a : c.args)
            bytes << a.toUtf8();
        const cli::CliArguments parsed = cli::parseCliArguments(bytes);
        EXPECT_EQ(parsed.error, c.error);
        // Only accepted cases have a command to check; a refused parse has just its error text
        // checked.
        if (c.error.isEmpty()) {
            EXPECT_EQ(parsed.command, cli::CliCommand::Burn);
        }
    }

    // Refusals before anything is converted: status 2 and a clear line.
    const QString song = test::makeClip("burn-refuse.mp3", 0.3, test::ClipStreams::AudioOnly);
    ASSERT_FALSE(song.isEmpty());
    const QString kept = test::scratchDir() + "/kept.cue";
    // An existing sheet that "burn" must refuse to replace when no overwrite is given; its bytes
    // are compared again after all the refusals.
    ASSERT_TRUE(test::putBytes(kept, "FILE \"kept.bin\" BINARY\r\n"));
    struct Refusal {
        QStringList args;
        QString says;
    };
    for (const Refusal &c :
         {Refusal{{"burn", "--image", kept, song}, "exists and was kept"},
          Refusal{{"burn", "--image", test::scratchDir() + "/no/such/d.cue", song},
                  "the folder does not exist"},
          Refusal{{"burn", "--image", test::scratchDir() + "/d.cue", "/no/such.mp3"},
                  "no such file"},
          Refusal{{"burn", "--drive", "Q", song}, "There is no CD writer \"Q\""}}) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = runCli(c.args);
        // Status 2 here, as with bad arguments; the text must say why the run was refused.
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_EQ(test::fileBytes(kept), QByteArray("FILE \"kept.bin\" BINARY\r\n"));
}

} // namespace
} // namespace qm

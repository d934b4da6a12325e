// The disc-image drive: the BIN and CUE it writes are read back by tools we did not write
// (cuetools' cuebreakpoints and cueprint for the sheet, bchunk to cut the BIN into tracks,
// ffmpeg to decode), its events, and what it leaves behind when a burn does not finish.

#include "core/tools/DiscImageBurner.h"
#include "core/common/Interruption.h"

#include "MediaFixtures.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// One CD audio sector holds 588 stereo 16-bit frames, which is 1/75 of a second at 44100 Hz.
constexpr qint64 kSector = 2352;
// The BIN begins with 150 sectors of silence, two seconds at 75 sectors a second, which is 352800
// bytes.
constexpr qint64 kPregapBytes = 150 * kSector;

// A tone of `seconds` as a WAV file; `format` holds the output options (CD audio by default).
QString makeWave(const QString &dir, const QString &name, int hertz, double seconds,
                 const QStringList &format = {"-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le"})
{
    const QString path = dir + QLatin1Char('/') + name;
    QStringList args{
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(hertz).arg(seconds)};
    args << format << path;
    // The source is always generated at 44100 Hz, and the options decide what is written. An empty
    // path means ffmpeg failed, which SetUp checks.
    return runTool(QStringLiteral("ffmpeg"), args) == 0 ? path : QString();
}

// ffmpeg's reading of a file's audio as 16-bit stereo samples, little-endian.
QByteArray decodedSamples(const QString &path)
{
    // The raw file is written beside the input, and -y overwrites an earlier one.
    const QString raw = path + QStringLiteral(".raw");
    // Returns empty when ffmpeg fails, so callers check for an empty result.
    if (runTool(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-i", path,
                                           "-f", "s16le", "-c:a", "pcm_s16le", raw}) != 0)
        return {};
    return fileBytes(raw);
}

// Rounds up to whole sectors: 2352 bytes is 1 sector, 2353 is 2 and 0 is 0.
qint64 sectorsFor(qint64 bytes) { return (bytes + kSector - 1) / kSector; }

bool haveTool(const char *name)
{
    // A tool counts as present when it is found on PATH.
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

class DiscImageBurnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = scratchDir();
        // Three lengths, none a whole number of sectors, and three pitches so that a track in
        // the wrong place shows.
        waves = {makeWave(dir, "one.wav", 330, 1.3), makeWave(dir, "two.wav", 550, 0.71),
                 makeWave(dir, "three.wav", 880, 2.05)};
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        for (const QString &wave : waves)
            ASSERT_FALSE(wave.isEmpty()) << "ffmpeg could not make the fixtures";
        // The sheet gets its own "out" folder so that tests can list everything the burner left
        // there.
        cuePath = dir + QStringLiteral("/out/DISC.cue");
        QDir().mkpath(dir + QStringLiteral("/out"));
    }

    // Burns the three waves to `cue`; the burner's last event: "finished" or the error text.
    QString burnAll(DiscImageBurner &burner, const QString &cue,
                    const std::function<void()> &beforeBurn = {})
    {
        // Clearing first lets the same burner be burned more than once.
        burner.clearTracks();
        EXPECT_TRUE(burner.addTrack(waves[0]));
        // This title's double quotes test how the sheet writes them; cueprint reads them back
        // below as single quotes.
        EXPECT_TRUE(burner.addTrack(waves[1], "Second \"song\"", "The Band"));
        EXPECT_TRUE(burner.addTrack(waves[2]));
        burner.setImagePath(cue);
        QString outcome;
        // The connections take `scope` as their context, so they end when this call returns and
        // never touch `outcome` after it is gone.
        QObject scope; // ends the connections with this call
        QObject::connect(&burner, &CdBurner::burnFinished, &scope, [&] { outcome = "finished"; });
        QObject::connect(&burner, &CdBurner::burnError, &scope, [&](int code, const QString &text) {
            outcome = QString::number(code) + ": " + text;
        });
        burner.setBurnFlag(true);
        // Runs after the tracks and path are set and just before burn, for instance to request an
        // interruption.
        if (beforeBurn)
            beforeBurn();
        burner.burn(burner.driveKey(), CdBurner::kFastestSpeed);
        // Waits for either event; `outcome` holds whichever came.
        EXPECT_TRUE(waitUntil([&] { return !outcome.isEmpty(); }));
        EXPECT_FALSE(burner.isBurning());
        return outcome;
    }

    QString dir;
    QStringList waves;
    QString cuePath;
};

TEST_F(DiscImageBurnerTest, ReportsABlankEightyMinuteDisc)
{
    DiscImageBurner burner;
    EXPECT_EQ(burner.driveCount(), 1);
    EXPECT_EQ(burner.driveName(1), "A: Disc image (CUE/BIN)");
    EXPECT_EQ(burner.speedCount("A"), 0);
    EXPECT_EQ(burner.diskCapacity("A"), 80LL * 60 * 75 * 2352);
    // diskSize is in whole MiB: 846720000 / 1048576 = 807.
    EXPECT_EQ(burner.diskSize("A"), 80LL * 60 * 75 * 2352 / (1024 * 1024));
    EXPECT_EQ(burner.diskState("A"), "");
    EXPECT_TRUE(burner.writesImage("A"));
    // A key that names no drive gets a nonempty state.
    EXPECT_NE(burner.diskState("B"), "");
}

TEST_F(DiscImageBurnerTest, ImageHoldsThePregapAndEveryTrackOnWholeSectors)
{
    DiscImageBurner burner;
    ASSERT_EQ(burnAll(burner, cuePath), "finished");

    QList<QByteArray> sources;
    // Starts at 150 for the pregap.
    qint64 sectors = 150;
    for (const QString &wave : waves) {
        sources << decodedSamples(wave);
        ASSERT_FALSE(sources.last().isEmpty());
        sectors += sectorsFor(sources.last().size());
    }
    const QString binPath = dir + "/out/DISC.bin";
    const QByteArray bin = fileBytes(binPath);
    // Each track is padded to whole sectors with nothing in between, so the BIN's size is the
    // pregap plus every track rounded up.
    ASSERT_EQ(bin.size(), sectors * kSector);
    EXPECT_EQ(bin.left(kPregapBytes), QByteArray(kPregapBytes, '\0'));
    // The BIN takes the sheet's name, and nothing else is left in the folder.
    EXPECT_EQ(folderEntries(dir + "/out"), QStringList({"DISC.bin", "DISC.cue"}));

    // The sheet as cuetools read it: where tracks 2 and 3 start (m:ss.ff), and the tags.
    if (!haveTool("cuebreakpoints") || !haveTool("bchunk"))
        GTEST_SKIP() << "cuetools or bchunk is not installed (scripts/packages.txt)";
    // Turns a sector count into minutes:seconds.frames at 75 frames a second; for example, 248
    // gives 0:03.23.
    const auto msf = [](qint64 s) {
        return QStringLiteral("%1:%2.%3")
            .arg(s / 75 / 60)
            .arg(s / 75 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 75, 2, 10, QLatin1Char('0'));
    };
    // Track 2 starts after the pregap and track 1's whole sectors, and track 3 starts after track
    // 2's.
    const qint64 second = 150 + sectorsFor(sources[0].size());
    const qint64 third = second + sectorsFor(sources[1].size());
    QString out;
    ASSERT_EQ(runTool("cuebreakpoints", {cuePath}, &out), 0);
    // cuebreakpoints prints one start for each track after the first.
    EXPECT_EQ(out.trimmed().split('\n'), QStringList({msf(second), msf(third)}));
    // Prints one line per track with its number, title and performer, left empty where unset.
    ASSERT_EQ(runTool("cueprint", {"-t", "%n|%t|%p\\n", cuePath}, &out), 0);
    EXPECT_EQ(out.trimmed().split('\n'), QStringList({"1||", "2|Second 'song'|The Band", "3||"}));

    // bchunk cuts each track from its INDEX 01 to the next; each holds its source's samples,
    // then silence to the sector's end.
    ASSERT_EQ(runTool("bchunk", {"-w", binPath, cuePath, dir + "/track"}), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const QByteArray track = decodedSamples(
            dir + QStringLiteral("/track%1.wav").arg(i + 1, 2, 10, QLatin1Char('0')));
        const QByteArray &source = sources[i];
        // A track holds exactly its source rounded up to sectors, so no samples of a neighbouring
        // track spill into it.
        ASSERT_EQ(track.size(), sectorsFor(source.size()) * kSector);
        EXPECT_TRUE(track.startsWith(source));
        // The padding after the source is all silence.
        EXPECT_EQ(track.mid(source.size()), QByteArray(track.size() - source.size(), '\0'));
    }
}

TEST_F(DiscImageBurnerTest, EventsComeOnTheOwnersThreadInTheirOrder)
{
    DiscImageBurner burner;
    QStringList events;
    QList<int> lastPercent{0, 0, 0, 0};
    bool offThread = false;
    // Notes whether any event ran off the burner's thread, and folds repeats together so that a
    // run of progress events for one track counts once.
    const auto note = [&](const QString &name) {
        offThread |= QThread::currentThread() != burner.thread();
        if (events.isEmpty() || events.last() != name)
            events << name;
    };
    QObject::connect(&burner, &CdBurner::writingTrack, [&] { note("writing"); });
    // Within a track the percent never goes back. lastPercent is indexed by track number 1 to 3,
    // and slot 0 stays unused.
    QObject::connect(&burner, &CdBurner::burnProgress, [&](int percent, int track) {
        note(QStringLiteral("progress %1").arg(track));
        EXPECT_GE(percent, lastPercent.value(track));
        lastPercent[track] = percent;
    });
    QObject::connect(&burner, &CdBurner::closingTrack, [&] { note("closing track"); });
    QObject::connect(&burner, &CdBurner::closingSession, [&] { note("closing session"); });
    QObject::connect(&burner, &CdBurner::burnFinished, [&] { note("finished"); });
    ASSERT_EQ(burnAll(burner, cuePath), "finished");
    EXPECT_FALSE(offThread);
    EXPECT_EQ(events, QStringList({"writing", "progress 1", "closing track", "writing",
                                   "progress 2", "closing track", "writing", "progress 3",
                                   "closing track", "closing session", "finished"}));
    // Each of the three tracks reaches 100.
    EXPECT_EQ(lastPercent, QList<int>({0, 100, 100, 100}));
}

TEST_F(DiscImageBurnerTest, AnInterruptedBurnLeavesTheOldImageAndNoOtherFile)
{
    // Known old contents, so the checks below can show the failed burn did not touch them.
    ASSERT_TRUE(putBytes(cuePath, "old sheet"));
    ASSERT_TRUE(putBytes(dir + "/out/DISC.bin", "old bin"));
    DiscImageBurner burner;
    // The interruption is requested before burn starts, so the burn stops with Aborted.
    const QString outcome = burnAll(burner, cuePath, [] { requestInterrupt(); });
    // Cleared so the request does not reach later burns or tests.
    clearInterrupt();
    EXPECT_TRUE(outcome.startsWith(QString::number(CdBurner::Aborted) + ": "))
        << outcome.toStdString();
    // No temporary file is left next to the old pair.
    EXPECT_EQ(folderEntries(dir + "/out"), QStringList({"DISC.bin", "DISC.cue"}));
    EXPECT_EQ(fileBytes(cuePath), "old sheet");
    EXPECT_EQ(fileBytes(dir + "/out/DISC.bin"), "old bin");

    // abortBurn right after the start: whichever comes first, no half file stays.
    const QString outcome2 = [&] {
        // The image path set by burnAll still holds, so this burn writes cuePath again.
        burner.clearTracks();
        QString result;
        QObject::connect(&burner, &CdBurner::burnError,
                         [&](int code, const QString &) { result = QString::number(code); });
        QObject::connect(&burner, &CdBurner::burnFinished, [&] { result = "finished"; });
        for (const QString &wave : waves)
            EXPECT_TRUE(burner.addTrack(wave));
        burner.burn("A", CdBurner::kFastestSpeed);
        burner.abortBurn();
        EXPECT_TRUE(waitUntil([&] { return !result.isEmpty(); }));
        return result;
    }();
    EXPECT_TRUE(outcome2 == "finished" || outcome2 == QString::number(CdBurner::Aborted));
    // Only the two image files remain, whichever way the burn ended.
    EXPECT_EQ(folderEntries(dir + "/out"), QStringList({"DISC.bin", "DISC.cue"}));
}

TEST_F(DiscImageBurnerTest, AFullDiskGivesAClearErrorAndLeavesNothing)
{
    const QString small = dir + "/small";
    // Mounts a small filesystem for the image; the test is skipped where one cannot be mounted.
    SmallDisk disk(small, 200);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    DiscImageBurner burner;
    const QString outcome = burnAll(burner, small + "/DISC.cue");
    // The code is WriteFailed, and the text names the BIN and gives the system's reason.
    EXPECT_TRUE(outcome.startsWith(QString::number(CdBurner::WriteFailed) + ": Cannot write " +
                                   small + "/DISC.bin: "))
        << outcome.toStdString();
    EXPECT_TRUE(outcome.contains("No space left")) << outcome.toStdString();
    // Nothing is left on the small disk, not even the sheet.
    EXPECT_EQ(folderEntries(small), QStringList());
}

TEST_F(DiscImageBurnerTest, BurnsThatCannotStartAreRefusedWithTheirReason)
{
    // A WAV file whose data chunk says 81 minutes: a sparse file of that size.
    const QString longWave = dir + "/long.wav";
    // dataOffset is where the first wave's samples start; the 4 bytes just before it are the data
    // chunk's size field.
    const auto samples = readCdBurnerWaveFile(waves[0]);
    ASSERT_TRUE(samples.has_value());
    const qint64 start = samples->dataOffset;
    QByteArray head = fileBytes(waves[0]).left(start);
    // 81 minutes of CD audio is 81 × 60 × 44100 × 4 = 857304000 bytes. That is more than the
    // disc's 846720000 bytes and still fits in 32 bits.
    const quint32 bytes = 81u * 60 * 44100 * 4;
    // Written little-endian over the data chunk's size field.
    for (int i = 0; i < 4; ++i)
        head[start - 4 + i] = char(bytes >> (8 * i));
    ASSERT_TRUE(putBytes(longWave, head));
    QFile sparse(longWave);
    // Extends the file to match its size field without writing any samples.
    ASSERT_TRUE(sparse.open(QIODevice::ReadWrite) && sparse.resize(start + bytes));
    sparse.close();

    struct Case {
        const char *what;
        QStringList tracks;
        QString cue;
        QString key;
        int code;
    };
    const QList<Case> cases{
        {"no tracks", {}, cuePath, "A", CdBurner::NoTracks},
        {"no image path", {waves[0]}, QString(), "A", CdBurner::NoImagePath},
        {"image named like its BIN", {waves[0]}, dir + "/out/x.bin", "A", CdBurner::NoImagePath},
        {"another drive", {waves[0]}, cuePath, "B", CdBurner::NoSuchDrive},
        {"longer than the disc", {longWave}, cuePath, "A", CdBurner::DiscTooSmall},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DiscImageBurner burner;
        for (const QString &track : c.tracks)
            ASSERT_TRUE(burner.addTrack(track));
        burner.setImagePath(c.cue);
        QSignalSpy errors(&burner, &CdBurner::burnError);
        burner.burn(c.key, CdBurner::kFastestSpeed);
        EXPECT_EQ(errors.count(), 0) << "delivered queued, not from inside burn()";
        ASSERT_TRUE(waitForSignal(errors));
        EXPECT_EQ(errors.at(0).at(0).toInt(), c.code);
        // Every refusal carries a text.
        EXPECT_FALSE(errors.at(0).at(1).toString().isEmpty());
        EXPECT_FALSE(burner.isBurning());
    }
    // None of the refused burns wrote anything.
    EXPECT_EQ(folderEntries(dir + "/out"), QStringList());
}

} // namespace

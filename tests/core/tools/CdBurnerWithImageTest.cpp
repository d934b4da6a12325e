// The drive list of the burner window: real drives first, the disc image after them, each
// call going to the drive that owns the key and the events of both coming out of one object.

#include "core/tools/CdBurnerWithImage.h"

#include "TestEnvironment.h"
#include "WaitFor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Two writers with their own speeds and states; records what it was asked to do.
class FakeDrives : public CdBurner {
public:
    // Only tray, burn and release calls are recorded, in order, so the test can see which of the
    // burner's calls reached the writer.
    QStringList calls;
    int driveCount() override { return 2; }
    // Drive 1 is key "A"; any other number answers as "B".
    QString driveName(int n) override { return n == 1 ? "A: Maker One" : "B: Maker Two"; }
    int speedCount(const QString &key) override
    {
        // The list is kept for speedAt, which takes no key, so speedAt answers for the key last
        // passed here. "A" has two speeds and every other key has one.
        m_speeds = key == "A" ? QList<int>{1764, 7056} : QList<int>{706};
        return int(m_speeds.size());
    }
    // The index is 1-based; QList::value gives 0 when it is out of range.
    int speedAt(int n) override { return m_speeds.value(n - 1); }
    qint64 diskSize(const QString &) override { return 703; }
    qint64 diskCapacity(const QString &) override { return 737280000; }
    QString diskState(const QString &key) override { return key == "B" ? "No disc." : ""; }
    void openTray(const QString &key) override { calls << "open " + key; }
    void closeTray(const QString &key) override { calls << "close " + key; }
    void clearTracks() override { m_tracks = 0; }
    bool addTrack(const QString &, const QString &, const QString &) override
    {
        // Fails once refuseAfter tracks are held, which lets a test fill the writer's list; these
        // tests never reach the default of 99.
        if (m_tracks == refuseAfter)
            return false;
        ++m_tracks;
        return true;
    }
    int trackCount() const override { return m_tracks; }
    void setBurnFlag(bool) override {}
    // Emits its events synchronously from inside burn, so anything forwarding them has already
    // seen them when burn returns.
    void burn(const QString &key, int speed) override
    {
        calls << QStringLiteral("burn %1 %2").arg(key).arg(speed);
        emit writingTrack();
        emit burnProgress(50, 1);
        emit burnFinished();
    }
    void abortBurn() override {}
    bool isBurning() const override { return false; }
    void release() override { calls << "release"; }
    int refuseAfter = 99;

private:
    QList<int> m_speeds;
    int m_tracks = 0;
};

TEST(CdBurnerWithImageTest, ListsTheWritersThenTheImageAndRoutesByKey)
{
    auto owned = std::make_unique<FakeDrives>();
    // Keeps a raw pointer before ownership moves into the burner, so the fake's calls can be read
    // afterwards.
    FakeDrives *fake = owned.get();
    CdBurnerWithImage burner(std::move(owned));

    // Two writers plus the image drive.
    ASSERT_EQ(burner.driveCount(), 3);
    EXPECT_EQ(burner.driveName(1), "A: Maker One");
    EXPECT_EQ(burner.driveName(2), "B: Maker Two");
    // The image takes the letter after the last writer.
    EXPECT_EQ(burner.driveName(3), "C: Disc image (CUE/BIN)");
    EXPECT_EQ(burner.imageDriveKey(), "C");

    ASSERT_EQ(burner.speedCount("A"), 2);
    EXPECT_EQ(burner.speedAt(2), 7056);
    // The image has no speeds, and after its count is asked for, speedAt(1) answers 0 rather than
    // A's first speed.
    EXPECT_EQ(burner.speedCount("C"), 0);
    EXPECT_EQ(burner.speedAt(1), 0);
    EXPECT_EQ(burner.diskState("B"), "No disc.");
    EXPECT_EQ(burner.diskState("C"), "");
    EXPECT_EQ(burner.diskCapacity("A"), 737280000);
    // 80 minutes × 60 seconds × 75 sectors is 360000 sectors of 2352 bytes, which is 846720000
    // bytes.
    EXPECT_EQ(burner.diskCapacity("C"), 80LL * 60 * 75 * 2352);
    EXPECT_FALSE(burner.writesImage("A"));
    EXPECT_TRUE(burner.writesImage("C"));

    burner.openTray("B");
    // Closing the image's tray is not passed on to the writer: the calls below hold no "close C".
    burner.closeTray("C");
    QSignalSpy finished(&burner, &CdBurner::burnFinished);
    QSignalSpy progress(&burner, &CdBurner::burnProgress);
    // The spies count burnProgress and burnFinished before burn returns, because the fake emits
    // them synchronously and the burner passes them on.
    burner.burn("A", 1764);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(progress.count(), 1);
    // release is passed on to the writer.
    burner.release();
    EXPECT_EQ(fake->calls, QStringList({"open B", "burn A 1764", "release"}));
}

TEST(CdBurnerWithImageTest, TracksGoToBothAndARefusedOneToNeither)
{
    const QString wave = scratchDir() + "/t.wav";
    QByteArray bytes = "RIFF";
    // A small RIFF WAVE file written byte for byte, with 4096 bytes of silence as samples, for
    // addTrack to accept.
    bytes += QByteArray::fromHex("2c100000") + "WAVEfmt " + QByteArray::fromHex("10000000") +
             QByteArray::fromHex("0100020044ac0000"
                                 "10b10200"
                                 "04001000") +
             "data" + QByteArray::fromHex("00100000") + QByteArray(4096, '\0');
    QFile file(wave);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    auto owned = std::make_unique<FakeDrives>();
    FakeDrives *fake = owned.get();
    // The fake takes one track and refuses the next.
    fake->refuseAfter = 1;
    CdBurnerWithImage burner(std::move(owned));
    EXPECT_TRUE(burner.addTrack(wave));
    EXPECT_FALSE(burner.addTrack(wave)); // the writer's list is full
    // The refused track is held in neither list, so the burner's count matches the fake's.
    EXPECT_EQ(burner.trackCount(), 1);
    EXPECT_EQ(fake->trackCount(), 1);
    // A path with no file behind it is refused.
    EXPECT_FALSE(burner.addTrack(scratchDir() + "/missing.wav"));
    // Clearing empties the burner's list and the writer's list.
    burner.clearTracks();
    EXPECT_EQ(burner.trackCount(), 0);
    EXPECT_EQ(fake->trackCount(), 0);

    // Without a writer component the image is the only drive, key "A".
    CdBurnerWithImage imageOnly(nullptr);
    EXPECT_EQ(imageOnly.driveCount(), 1);
    EXPECT_EQ(imageOnly.driveName(1), "A: Disc image (CUE/BIN)");
    QSignalSpy errors(&imageOnly, &CdBurner::burnError);
    // Only key "A" exists here. The error may arrive after burn returns, so the test waits for it.
    imageOnly.burn("B", CdBurner::kFastestSpeed);
    ASSERT_TRUE(waitForSignal(errors));
    EXPECT_EQ(errors.at(0).at(0).toInt(), CdBurner::NoSuchDrive);
}

} // namespace

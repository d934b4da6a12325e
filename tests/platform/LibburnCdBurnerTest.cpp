// The libburn drives on a machine without a CD writer (as every test machine is): libburn is
// started and scans, finds nothing, and every question gets a plain answer instead of a crash.

#include "platform/LibburnCdBurner.h"

#include "WaitFor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

TEST(LibburnCdBurnerTest, WithoutAWriterListsNothingAndSaysSo)
{
    LibburnCdBurner burner;
    if (!burner.available())
        GTEST_SKIP() << "libburn could not be started here";
    if (burner.driveCount() > 0)
        GTEST_SKIP() << "this machine has a CD writer; the test never touches a real drive";
    EXPECT_EQ(burner.driveName(1), "");
    EXPECT_EQ(burner.speedCount("A"), 0);
    EXPECT_EQ(burner.diskCapacity("A"), 0);
    EXPECT_EQ(burner.diskSize("A"), 0);
    EXPECT_EQ(burner.diskState("A"), "No CD writer found.");
    burner.openTray("A");
    burner.closeTray("A");

    QSignalSpy errors(&burner, &CdBurner::burnError);
    burner.burn("A", CdBurner::kFastestSpeed);
    EXPECT_FALSE(burner.isBurning());
    ASSERT_TRUE(waitForSignal(errors));
    EXPECT_EQ(errors.at(0).at(0).toInt(), CdBurner::NoSuchDrive);
    burner.release();
    burner.release();
}

TEST(LibburnCdBurnerTest, TheSystemListOffersTheDiscImageAfterTheWriters)
{
    std::unique_ptr<CdBurner> burner = makeSystemCdBurner();
    const int count = burner->driveCount();
    ASSERT_GE(count, 1);
    const QString last = burner->driveName(count);
    EXPECT_EQ(last, QString(QChar(u'A' + count - 1)) + ": Disc image (CUE/BIN)");
    EXPECT_EQ(burner->diskState(last.left(1)), "");
    EXPECT_TRUE(burner->writesImage(last.left(1)));
    burner->release();
}

} // namespace

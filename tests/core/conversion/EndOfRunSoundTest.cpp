/*
 * Checks the end-of-run chime. The bundled resource is a small RIFF/WAVE file, and
 * layOutBundledSound copies it to "<app dir>/sound/notify.wav" only when nothing is there yet. It
 * returns false when the sound folder can't be made or no app folder is given.
 */
#include "core/conversion/EndOfRunSound.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(EndOfRunSoundTest, BundledChimeIsASmallWave)
{
    const QByteArray wave = test::fileBytes(QString::fromLatin1(kBundledSoundResource));
    // More than 44 bytes, the size of a plain WAVE header, so the file holds some sound data.
    // "RIFF" starts the file and "WAVE" sits at byte 8.
    ASSERT_GT(wave.size(), 44);
    EXPECT_LT(wave.size(), 100 * 1024);
    EXPECT_TRUE(wave.startsWith("RIFF"));
    EXPECT_EQ(wave.mid(8, 4), QByteArray("WAVE"));
}

TEST(EndOfRunSoundTest, LaysOutTheChimeOnceAndNeverOverAUsersFile)
{
    const QString appDir = test::scratchDir();
    const QString target = defaultEndOfRunSoundPath(appDir);
    EXPECT_EQ(target, appDir + QStringLiteral("/sound/notify.wav"));

    ASSERT_TRUE(layOutBundledSound(appDir));
    EXPECT_EQ(test::fileBytes(target), test::fileBytes(QString::fromLatin1(kBundledSoundResource)));
    EXPECT_TRUE(QFile(target).permissions() & QFile::WriteOwner); // the user may replace it

    // The user's own file replaces the chime; laying out again must report success and leave it
    // alone.
    QFile own(target);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("my own sound");
    own.close();
    EXPECT_TRUE(layOutBundledSound(appDir));
    EXPECT_EQ(test::fileBytes(target), QByteArray("my own sound"));
}

TEST(EndOfRunSoundTest, UnusableFolderFailsQuietly)
{
    // "sound" is a plain file, so the folder cannot be made.
    const QString appDir = test::scratchDir();
    // A plain file named "sound" takes the folder's place.
    QFile blocker(appDir + QStringLiteral("/sound"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(layOutBundledSound(appDir));
    EXPECT_FALSE(layOutBundledSound(QString()));
}

} // namespace
} // namespace qm

#include "ScriptedPrompt.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/common/PathHistory.h"
#include "core/common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Fills what is left of the disk with one file; a write of even one byte then fails.
void fillUp(const QString &folder)
{
    QFile f(folder + "/filler");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size() && f.flush()) {
    }
}

TEST(FullDisk, AFailedWriteNeverReplacesTheOldFile)
{
    const QString dir = test::scratchDir() + "/disk";
    test::SmallDisk disk(dir, 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();

    const QString path = dir + "/list.flst";
    const QByteArray old(8 * 1024, 'o');
    ASSERT_TRUE(writeFileAtomically(path, old));

    // Too big for the disk: the write fails in the flush, after write() filled Qt's buffer.
    QString error;
    EXPECT_FALSE(writeFileAtomically(path, QByteArray(200 * 1024, 'n'), &error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(test::fileBytes(path), old);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"list.flst"});

    // On a full disk, writing what a file already holds is no write at all.
    fillUp(dir);
    EXPECT_TRUE(writeFileAtomically(path, old));
    EXPECT_FALSE(writeTextFile("new", path));
    EXPECT_EQ(test::fileBytes(path), old);
}

TEST(FullDisk, PathHistoryIsNotRewrittenWhenNothingChanged)
{
    const QString dir = test::scratchDir() + "/disk";
    test::SmallDisk disk(dir, 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();

    const QString history = dir + "/PathHistory";
    savePathHistory("/videos/", history);
    savePathHistory("/music/", history);
    const QByteArray before = test::fileBytes(history);
    const QDateTime written = QFileInfo(history).lastModified();
    fillUp(dir);

    test::ScriptedPrompt prompt;
    EXPECT_TRUE(savePathHistory("/music/", history)); // already on top: the file stays as it is
    EXPECT_FALSE(savePathHistory("/new/", history));  // a change that does not fit
    EXPECT_FALSE(savePathHistory("/newer/", history));
    // Said once, with the file and the reason; the old file stays.
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].startsWith("The folder history could not be saved to '" + history +
                                           "': No space left on device."))
        << prompt.texts[0].toStdString();
    EXPECT_EQ(test::fileBytes(history), before);
    EXPECT_EQ(QFileInfo(history).lastModified(), written);
    EXPECT_EQ(loadPathHistory(history), (QStringList{"/music/", "/videos/"}));
}

} // namespace

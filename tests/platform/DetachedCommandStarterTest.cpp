#include "platform/DetachedCommandStarter.h"
#include "platform/QtSoundPlayer.h"

#include "TestEnvironment.h"
#include "WaitFor.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qm {
namespace {

// Waits for a file that a detached program makes (the program runs on its own).
bool appears(const QString &path)
{
    return test::waitUntil([&] { return QFileInfo::exists(path); });
}

TEST(DetachedCommandStarterTest, StartsTheProgramDirectlyNeverThroughAShell)
{
    const QString dir = test::scratchDir();
    // Quotes group words; ';' and '$(...)' are plain text, not shell syntax.
    const QString line =
        QStringLiteral("touch \"%1/two words\" %1/semi;touch %1/$(dollar)").arg(dir);
    DetachedCommandStarter starter;
    ASSERT_TRUE(starter.start(line));
    ASSERT_TRUE(appears(dir + QStringLiteral("/$(dollar)")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/two words")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/semi;touch")));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3);
}

TEST(DetachedCommandStarterTest, LinesThatCannotStartFail)
{
    DetachedCommandStarter starter;
    for (const char *line : {"", "   \r\n", "/nonexistent/quillmoor-no-such-program --flag"})
        EXPECT_FALSE(starter.start(QString::fromLatin1(line))) << line;
}

TEST(QtSoundPlayerTest, MissingFilesArePassedOver)
{
    QtSoundPlayer player;
    const QString dir = test::scratchDir();
    for (const QString &path : {QString(), dir + QStringLiteral("/missing.wav"),
                                dir + QStringLiteral("/missing.mp3"), dir})
        player.play(path);
    EXPECT_TRUE(player.children().isEmpty()); // nothing was set up to play
}

} // namespace
} // namespace qm

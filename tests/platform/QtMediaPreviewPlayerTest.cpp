#include "platform/QtMediaPreviewPlayer.h"

#include "MediaFixtures.h"
#include "WaitFor.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace qm {
namespace {

// Qt Multimedia runs on its FFmpeg back-end, as in the program (the test environment sets it).
TEST(QtMediaPreviewPlayer, OpensAClipAndReportsItsDuration)
{
    const QString clip = test::makeClip("qt.mp4", 3.0);
    ASSERT_FALSE(clip.isEmpty());
    QWidget area;
    area.resize(320, 240);
    area.show();
    QtMediaPreviewPlayer player(&area, PlayerSound::Silent);
    if (!player.isAvailable())
        GTEST_SKIP() << "Qt Multimedia has no media back-end on this machine";

    QSignalSpy errors(&player, &PreviewPlayer::error);
    QSignalSpy durations(&player, &PreviewPlayer::durationChanged);
    player.play(clip); // the back-end may open the file and tell its duration right here
    ASSERT_TRUE(test::waitUntil([&] { return !durations.isEmpty() || !errors.isEmpty(); }));
    ASSERT_TRUE(errors.isEmpty()) << errors.first().first().toString().toStdString();
    EXPECT_NEAR(durations.last().first().toLongLong(), 3000, 200);
    EXPECT_NEAR(player.durationMs(), 3000, 200);
    player.stop();
    EXPECT_EQ(player.state(), PlayerState::Stopped);
}

} // namespace
} // namespace qm

/*
 * Checks that createPreviewPlayer returns the player class named by PlayerKind and that each
 * player puts one view over the area it is given. It also checks how playerSoundFromEnvironment
 * turns QUILLMOOR_AUDIO and QT_AUDIO into a PlayerSound.
 */
#include "platform/PreviewPlayers.h"
#include "platform/FfmpegPreviewPlayer.h"
#include "platform/QtMediaPreviewPlayer.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace qm {
namespace {

// The option's value picks the player; both lay their video over the area they are given.
TEST(PreviewPlayers, TheKindPicksThePlayer)
{
    QWidget area;
    area.resize(100, 80);
    area.show();
    auto own = createPreviewPlayer(PlayerKind::Ffmpeg, &area);
    EXPECT_NE(dynamic_cast<FfmpegPreviewPlayer *>(own.get()), nullptr);
    auto qt = createPreviewPlayer(PlayerKind::QtMultimedia, &area);
    EXPECT_NE(dynamic_cast<QtMediaPreviewPlayer *>(qt.get()), nullptr);
    // Each player adds exactly one direct child widget to the area, so two players give two.
    EXPECT_EQ(area.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 2);
    for (QWidget *video : area.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(video->geometry(), area.rect());
    // The views must follow a resize of the area.
    area.resize(300, 200);
    for (QWidget *video : area.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(video->geometry(), area.rect());
    own.reset();
    qt.reset();
    // Destroying both players must also remove both views.
    EXPECT_TRUE(area.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
}

TEST(PreviewPlayers, TheEnvironmentCanSilenceThePlayers)
{
    const struct {
        const char *quillmoor;
        const char *qt;
        PlayerSound sound;
    } cases[] = {{"none", nullptr, PlayerSound::Silent},
                 {nullptr, "None", PlayerSound::Silent},
                 {"pulse", nullptr, PlayerSound::Device},
                 {nullptr, nullptr, PlayerSound::Device}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.quillmoor ? c.quillmoor : "-") << " " << (c.qt ? c.qt : "-"));
        // Each case sets or clears both variables, so no value is carried over from the case
        // before.
        c.quillmoor ? qputenv("QUILLMOOR_AUDIO", c.quillmoor) : qunsetenv("QUILLMOOR_AUDIO");
        c.qt ? qputenv("QT_AUDIO", c.qt) : qunsetenv("QT_AUDIO");
        EXPECT_EQ(playerSoundFromEnvironment(), c.sound);
    }
    // Left at "none", so tests that run later in the same process get the silent setting.
    qputenv("QUILLMOOR_AUDIO", "none");
}

} // namespace
} // namespace qm

/*
 * Tests PreviewController, which plays the selected ItemsList row's COL_SOURCE through a player
 * obtained from a factory. FakePlayers supplies the players and records each call as text ("make
 * ffmpeg", "play path", "pause", "seek ms"), which takeCalls collects and clears.
 * appOptions().videoPlayerMode chooses the kind of player at each Play: 0 makes the ffmpeg player,
 * 1 the Qt one. refreshDisplays copies the player's position and duration into the slider and time
 * labels, and Stop releases the player. The fixture fills three rows, selects the first and makes
 * the controller follow the list.
 */
#include "FakePreviewPlayer.h"

#include "core/items/ItemsList.h"
#include "core/items/PreviewController.h"
#include "core/settings/AppOptions.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace qm;

namespace {

class PreviewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The options are global and some tests change the mode, so each test starts again from
        // mode 0.
        appOptions().videoPlayerMode = 0;
        for (const char *name : {"/media/one.mp4", "/media/two.mp4", "/media/three.mp4"}) {
            ItemRow r;
            r[COL_SOURCE] = QString::fromLatin1(name);
            // The file column gets the last path segment, for example "one.mp4".
            r[ColFile] = r[COL_SOURCE].section('/', -1);
            list.model()->appendRow(r);
        }
        list.selectRow(0);
        controller.followList(&list);
    }
    // The player made most recently.
    test::FakePreviewPlayer *player() const { return players.last(); }
    // The calls since the last look.
    QStringList takeCalls() { return std::exchange(players.calls, {}); }

    ItemsList list;
    test::FakePlayers players;
    // Declared after `list` and `players`, so the controller is built after them and destroyed
    // before them.
    PreviewController controller{players.factory()};
};

TEST_F(PreviewControllerTest, PlayPausePlayResumesAtThePausedPosition)
{
    struct Case {
        int mode;
        const char *pauseTwice; // the calls of Pause on a playing, then paused preview
    };
    // In mode 0 a second Pause does nothing; in mode 1 it resumes.
    for (const Case c : {Case{0, "pause"}, Case{1, "pause,resume"}}) {
        SCOPED_TRACE(c.mode);
        appOptions().videoPlayerMode = c.mode;
        controller.playStart();
        EXPECT_EQ(takeCalls().join(','),
                  c.mode ? "make qt,play /media/one.mp4" : "make ffmpeg,play /media/one.mp4");
        EXPECT_TRUE(controller.polling());
        player()->setPositionMs(4200);
        controller.playPause();
        // After the pause, refresh shows the paused position: 4200 ms reads as "0:00:04", with the
        // seconds cut, not rounded.
        controller.refreshDisplays();
        EXPECT_EQ(player()->state(), PlayerState::Paused);
        EXPECT_EQ(controller.positionText(), "0:00:04");

        // Play on a paused preview resumes the same player at 4200 ms: there is no new make and no
        // new play.
        controller.playStart();
        EXPECT_EQ(player()->state(), PlayerState::Playing);
        EXPECT_EQ(player()->positionMs(), 4200);
        EXPECT_EQ(takeCalls().join(','), "pause,resume") << "one player, resumed, not replayed";
        controller.playStart(); // already playing: nothing
        EXPECT_TRUE(takeCalls().isEmpty());

        // Pause on a paused preview resumes only the Qt Multimedia one; the own player resumes
        // through Play.
        controller.playPause();
        controller.playPause();
        EXPECT_EQ(takeCalls().join(','), c.pauseTwice);
        controller.playStop();
        takeCalls();
    }
}

TEST_F(PreviewControllerTest, PlayOnAnotherItemStopsTheOldOneAndStartsTheNewFromItsBeginning)
{
    controller.playStart();
    test::FakePreviewPlayer *first = player();
    first->setPositionMs(7000);
    controller.refreshDisplays();

    // Selection alone leaves the running preview and the loaded file as they are; only the next
    // Play acts on the new row.
    list.selectRow(1); // selecting alone does not stop the preview
    EXPECT_EQ(first->state(), PlayerState::Playing);
    EXPECT_EQ(controller.loadedFile(), "/media/one.mp4");

    takeCalls();
    // Play on another row stops the old player, releases it and starts the new file at 0, so only
    // one player is alive.
    controller.playStart();
    EXPECT_EQ(takeCalls().join(','), "stop,make ffmpeg,play /media/two.mp4");
    EXPECT_EQ(players.alive(), 1) << "the first player is released";
    EXPECT_EQ(player()->positionMs(), 0);
    EXPECT_EQ(controller.loadedFile(), "/media/two.mp4");
    EXPECT_EQ(controller.positionText(), "0:00:00");
}

TEST_F(PreviewControllerTest, StopResetsSliderAndPositionAndKeepsTheTotal)
{
    controller.playStart();
    player()->setDurationMs(65'400);
    player()->setPositionMs(30'900);
    controller.refreshDisplays();
    // 65,400 ms gives a slider maximum of 65 and a total of "0:01:05"; 30,900 ms gives 30. Whole
    // seconds are kept.
    EXPECT_EQ(controller.sliderMaximum(), 65);
    EXPECT_EQ(controller.totalText(), "0:01:05");
    EXPECT_EQ(controller.sliderValue(), 30);
    EXPECT_EQ(controller.positionText(), "0:00:30");

    // Stop sets the position back to 0 but keeps the total and the loaded file; with the player
    // released, polling ends.
    controller.playStop();
    EXPECT_EQ(controller.sliderValue(), 0);
    EXPECT_EQ(controller.positionText(), "0:00:00");
    EXPECT_EQ(controller.sliderMaximum(), 65);
    EXPECT_EQ(controller.totalText(), "0:01:05");
    EXPECT_EQ(players.alive(), 0) << "Stop releases the player";
    EXPECT_FALSE(controller.polling());
    EXPECT_EQ(controller.loadedFile(), "/media/one.mp4");

    // Play after Stop starts the file again with a new player.
    takeCalls();
    controller.playStart();
    // With the player released, Play makes a new one.
    EXPECT_EQ(takeCalls().join(','), "make ffmpeg,play /media/one.mp4");
}

TEST_F(PreviewControllerTest, TheSliderSeeksInBothPlayersAndOnlyWhilePlaying)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        appOptions().videoPlayerMode = mode;
        // With nothing loaded, the label follows the slider and no player is called.
        controller.seekTo(5); // nothing loaded: the label follows, no player to seek
        EXPECT_EQ(controller.positionText(), "0:00:05");
        controller.playStart();
        takeCalls();
        controller.seekTo(12);
        // The slider works in seconds and the player in milliseconds: 12 becomes "seek 12000".
        EXPECT_EQ(takeCalls().join(','), "seek 12000");
        EXPECT_EQ(controller.positionText(), "0:00:12");
        EXPECT_EQ(controller.sliderValue(), 12);
        controller.playPause();
        controller.seekTo(3);
        EXPECT_EQ(takeCalls().join(','), "pause,seek 3000");
        controller.playStop();
        takeCalls();
    }
}

TEST_F(PreviewControllerTest, AChangedPlayerOptionTakesEffectAtTheNextPlay)
{
    controller.playStart();
    // The mode changes while a preview runs; the running player is kept.
    appOptions().videoPlayerMode = 1;
    controller.refreshDisplays();
    EXPECT_EQ(player()->state(), PlayerState::Playing) << "the running preview goes on";
    controller.playPause();
    takeCalls();

    // The next Play checks the mode, so the paused ffmpeg player is stopped and a Qt one is made.
    controller.playStart();
    EXPECT_EQ(takeCalls().join(','), "stop,make qt,play /media/one.mp4");
    EXPECT_EQ(controller.playerKind(), PlayerKind::QtMultimedia);
    EXPECT_EQ(players.alive(), 1);
}

TEST_F(PreviewControllerTest, AnEffectsScriptPlaysInTheProgramsOwnPlayerInEitherMode)
{
    // Qt Multimedia cannot read the scripts; the program's own player can.
    appOptions().videoPlayerMode = 1;
    // The ".AVS" script gets the ffmpeg player although mode 1 is set; the next row, an mp4, gets
    // the Qt player again.
    ItemRow r;
    r[COL_SOURCE] = QStringLiteral("/media/effects.AVS");
    list.model()->appendRow(r);
    list.selectRow(3);
    controller.playStart();
    EXPECT_EQ(takeCalls().join(','), "make ffmpeg,play /media/effects.AVS");
    controller.playStop();
    list.selectRow(0);
    takeCalls();
    controller.playStart();
    EXPECT_EQ(takeCalls().join(','), "make qt,play /media/one.mp4");
}

TEST_F(PreviewControllerTest, WithAnEmptyListEveryCommandDoesNothing)
{
    // This seek only sets the label, which then shows that the empty-list commands change no
    // display.
    controller.seekTo(9);
    list.model()->clear();
    controller.playStart();
    controller.playPause();
    controller.playStop();
    EXPECT_TRUE(players.calls.isEmpty());
    EXPECT_EQ(controller.positionText(), "0:00:09") << "the displays keep their values";
    // Clearing the list leaves no file loaded, and no player is ever made.
    EXPECT_EQ(controller.loadedFile(), "");
}

TEST_F(PreviewControllerTest, FailuresAreQuietAndLeaveTheDisplaysAsTheyWere)
{
    controller.playStart();
    player()->setDurationMs(20'000);
    player()->setPositionMs(8'000);
    controller.refreshDisplays();
    list.selectRow(1);

    // No player of this kind: nothing happens, nothing breaks.
    players.noPlayer = true;
    controller.playStart();
    EXPECT_EQ(controller.player(), nullptr);
    EXPECT_EQ(controller.totalText(), "0:00:20");
    controller.playPause();
    controller.refreshDisplays();

    // A file the player cannot open: the player stays stopped, the displays keep their values.
    players.noPlayer = false;
    players.failOpen = true;
    // This seek sets the label while nothing plays, showing that the failed open does not change
    // it.
    controller.seekTo(6);
    // The player is made but cannot open the file, so it stays stopped and the labels keep their
    // values.
    controller.playStart();
    ASSERT_TRUE(controller.player());
    EXPECT_EQ(controller.player()->state(), PlayerState::Stopped);
    controller.refreshDisplays();
    EXPECT_EQ(controller.positionText(), "0:00:06");
    EXPECT_EQ(controller.totalText(), "0:00:20");
    // Play again tries again; Stop still releases.
    takeCalls();
    // The existing player is reused for the retry: "play" is called with no new make.
    controller.playStart();
    EXPECT_EQ(takeCalls().join(','), "play /media/two.mp4");
    controller.playStop();
    EXPECT_EQ(players.alive(), 0);
}

TEST_F(PreviewControllerTest, PlayingToTheEndKeepsTheLastPositionUntilPlayStartsAgain)
{
    controller.playStart();
    player()->setDurationMs(3'000);
    player()->setPositionMs(2'900);
    controller.refreshDisplays();
    // The position last polled, 2,900 ms, stays shown as "0:00:02" after the end, and polling
    // stops.
    player()->finishPlaying(); // a stopped player reports 0, which is not read
    EXPECT_FALSE(controller.polling());
    EXPECT_EQ(controller.positionText(), "0:00:02");
    EXPECT_EQ(controller.sliderValue(), 2);
    takeCalls();
    controller.playStart();
    // The player that finished is played again, with no new make, and polling restarts.
    EXPECT_EQ(takeCalls().join(','), "play /media/one.mp4");
    EXPECT_TRUE(controller.polling());
}

TEST_F(PreviewControllerTest, RemovingThePreviewedItemStopsIt)
{
    struct Case {
        const char *name;
        int playRow;
        int removeRow;
        bool stops;
    };
    const Case cases[] = {
        {"the playing row", 1, 1, true},
        {"another row", 1, 2, false},
    };
    // Each case ends by stopping and adding a row, so the next case again starts with three rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        list.selectRow(c.playRow);
        controller.playStart();
        ASSERT_EQ(players.alive(), 1);
        list.selectRow(c.removeRow);
        list.removeSelectedItems();
        // Only removing the row being previewed releases the player.
        EXPECT_EQ(players.alive(), c.stops ? 0 : 1);
        controller.playStop();
        ItemRow r;
        r[COL_SOURCE] = QStringLiteral("/media/more%1.mp4").arg(list.rowCount());
        list.model()->appendRow(r);
    }
    // Remove All empties the list: the preview stops with it.
    list.selectRow(0);
    controller.playStart();
    ASSERT_EQ(players.alive(), 1);
    // Clearing the model stops the preview and sets the position back to "0:00:00".
    list.model()->clear();
    EXPECT_EQ(players.alive(), 0);
    EXPECT_EQ(controller.positionText(), "0:00:00");
}

} // namespace

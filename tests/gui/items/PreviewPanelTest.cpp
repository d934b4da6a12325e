/*
 * Tests the main window's preview panel and the external player windows, using fake players. The
 * fixture installs a player maker that records each video area it is given and hands creation to
 * the fake players. It then loads and shows the main window with the player displayed, fills the
 * items list with two rows and selects the first. Setup calls are cleared so each test sees only
 * its own. TearDown deletes any external player windows still among the top-level widgets and
 * removes the maker. A last test, without the fixture, runs once with no player and once with a
 * real player on a missing file.
 */
#include "../../core/items/FakePreviewPlayer.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/items/ItemsList.h"
#include "core/items/PreviewController.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainCommands.h"
#include "gui/app/MainWindow.h"
#include "gui/items/ExternalPlayerWindow.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/items/PlayerBar.h"
#include "gui/items/PreviewPanel.h"
#include "gui/items/PreviewPlayerFactory.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qm;

namespace {

class PreviewPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The maker captures this, so it must be removed before the fixture dies; each area is
        // recorded so tests can check where video goes, picScreen for the preview and
        // picExternalScreen for an external window.
        setPreviewPlayerMaker([this](PlayerKind kind, QWidget *area) {
            areas.append(area);
            return players.make(kind);
        });
        window.load();
        // The option is set on the shared options and applied to the window before it is shown, so
        // the player strip and screen are part of the shown window.
        appOptions().displayPlayer = true;
        window.applyOptions(false);
        window.show();
        list = itemsPaneOf(&window)->itemsList();
        // Clearing first leaves exactly the two rows below; their sources, /media/one.mp4 and
        // /media/two.mp4, and the codec h264 are what the play calls and the information grid are
        // later expected to show.
        list->model()->clear();
        for (const char *name : {"one.mp4", "two.mp4"}) {
            ItemRow r;
            r[ColFile] = QString::fromLatin1(name);
            r[COL_SOURCE] = QStringLiteral("/media/") + name;
            r[COL_FILEPROP_VIDEO_CODEC] = QStringLiteral("h264");
            list->model()->appendRow(r);
        }
        list->selectRow(0);
        // Selecting a row during setup may already reach the fakes; clearing makes each test's
        // expected call list start empty.
        players.calls.clear();
    }
    void TearDown() override
    {
        // Names first, deletes after: deleting a window also deletes the popups it owns, which
        // the list of top-level widgets holds too.
        QList<QPointer<QWidget>> externals;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmExternalPlayer")
                externals.append(w);
        // A QPointer turns null once its widget is deleted through an owner deleted earlier in
        // this loop, and deleting a null pointer does nothing.
        for (const QPointer<QWidget> &w : externals)
            delete w.data();
        // An empty maker replaces the lambda that captures this fixture, so no later test calls
        // into a destroyed fixture.
        setPreviewPlayerMaker({});
    }
    QAction *button(const char *key) const
    {
        // Actions are found by object name, which the first test shows is also each action's tool
        // tip: Play, Pause, Stop, External Player.
        return window.findChild<QToolBar *>("tlbrPlayButtons")
            ->findChild<QAction *>(QString::fromLatin1(key));
    }
    QString label(const char *name) const
    {
        return window.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    QList<ExternalPlayerWindow *> externalWindows() const
    {
        // Hidden windows are counted too, since every top-level widget of the class is taken.
        QList<ExternalPlayerWindow *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<ExternalPlayerWindow *>(w))
                found.append(e);
        return found;
    }

    // Members are destroyed in reverse order, so the window goes first, while the fake players,
    // dialogs and prompt it was given still exist.
    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
    test::FakePlayers players;
    QList<QWidget *> areas;
    MainWindow window;
    ItemsList *list = nullptr;
};

TEST_F(PreviewPanelTest, PlayerBarSitsInTheStripWithItsButtonsSliderAndLabels)
{
    auto *strip = window.findChild<QWidget *>("picPlayerBar");
    auto *bar = strip->findChild<QToolBar *>("tlbrPlayButtons");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->iconSize(), QSize(24, 24));
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QStringList keys;
    for (QAction *a : bar->actions()) {
        // Separators are written as "|", so the join below also pins where the separator sits
        // among the actions.
        keys << (a->isSeparator() ? "|" : a->objectName());
        if (!a->isSeparator()) {
            EXPECT_EQ(a->toolTip(), a->objectName());
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        }
    }
    EXPECT_EQ(keys.join(','), "Play,Pause,Stop,|,External Player");
    ASSERT_TRUE(strip->findChild<QSlider *>("Slider1"));
    EXPECT_EQ(label("lblPos"), "0:00:00");
    EXPECT_EQ(label("lblTotal"), "0:00:00");
    EXPECT_EQ(strip->findChild<QLabel *>("lblSlash")->text(), "/");
    for (const char *name : {"tlbrPlayButtons", "Slider1", "lblPos", "lblTotal"}) {
        auto *w = strip->findChild<QWidget *>(name);
        EXPECT_TRUE(w->isVisible()) << name;
        // Each widget's rectangle is mapped into the strip's coordinates and must lie wholly
        // inside it, so none is clipped.
        EXPECT_TRUE(strip->rect().contains(QRect(w->mapTo(strip, QPoint()), w->size()))) << name;
    }
}

TEST_F(PreviewPanelTest, ButtonsDriveThePreviewAndTheDisplaysFollowThePlayer)
{
    button("Play")->trigger();
    // Play makes one player for the selected row and plays that row's source.
    EXPECT_EQ(players.calls.join(','), "make ffmpeg,play /media/one.mp4");
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas[0], window.findChild<QWidget *>("picScreen")) << "video goes to the screen";

    auto *slider = window.findChild<QSlider *>("Slider1");
    players.last()->setDurationMs(90'000);
    players.last()->setPositionMs(61'000);
    // Called directly so the displays update at once. 90,000 ms and 61,000 ms become a slider
    // maximum of 90 and a value of 61 whole seconds, and labels in H:MM:SS form, 0:01:30 and
    // 0:01:01.
    previewPanelOf(&window)->controller()->refreshDisplays();
    EXPECT_EQ(slider->maximum(), 90);
    EXPECT_EQ(slider->value(), 61);
    EXPECT_EQ(label("lblPos"), "0:01:01");
    EXPECT_EQ(label("lblTotal"), "0:01:30");

    // The slider seeks where the user puts it (a click on the groove, a key).
    players.calls.clear();
    // A page step down moves the slider; the seek reaches the fake asynchronously, hence the wait.
    // It carries the new value in milliseconds, so a value of 51 would give "seek 51000" and a
    // label of "0:00:51".
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    ASSERT_TRUE(test::waitUntil([&] { return !players.calls.isEmpty(); }));
    EXPECT_EQ(players.calls.join(','), QString("seek %1").arg(slider->value() * 1000));
    EXPECT_EQ(label("lblPos"), QString("0:00:%1").arg(slider->value(), 2, 10, QChar('0')));

    button("Pause")->trigger();
    EXPECT_EQ(players.last()->state(), PlayerState::Paused);
    // Stop zeroes the position but keeps the total, and alive() of 0 shows the player was
    // released.
    button("Stop")->trigger();
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(label("lblPos"), "0:00:00");
    EXPECT_EQ(label("lblTotal"), "0:01:30");
    EXPECT_EQ(players.alive(), 0);

    // With no rows every button does nothing.
    list->model()->clear();
    players.calls.clear();
    for (const char *key : {"Play", "Pause", "Stop", "External Player"})
        button(key)->trigger();
    EXPECT_TRUE(players.calls.isEmpty());
    EXPECT_TRUE(externalWindows().isEmpty());
}

TEST_F(PreviewPanelTest, ExternalPlayerShowsWhyAFileDoesNotPlay)
{
    // Every player made from here on fails to open, yet a window is still returned and shows the
    // fake's error text.
    players.failOpen = true;
    ExternalPlayerWindow *external = openExternalPlayer(QStringLiteral("/media/bad.avs"), &window);
    ASSERT_NE(external, nullptr);
    EXPECT_TRUE(external->errorLabel()->isVisible());
    EXPECT_EQ(external->errorLabel()->text(), "cannot open");

    // The failure is turned off on the player already made, so playStart retries with the same
    // player and the message must go.
    players.last()->setFailOpen(false);
    external->controller()->playStart();
    EXPECT_FALSE(external->errorLabel()->isVisible()) << "a new Play hides the old message";
    delete external;
}

TEST_F(PreviewPanelTest, ExternalPlayerPlaysBesideThePreviewInItsOwnWindow)
{
    button("Play")->trigger();
    test::FakePreviewPlayer *preview = players.last();
    // The external player takes the row selected when it is triggered, two.mp4, while the preview
    // keeps playing one.mp4.
    list->selectRow(1);
    button("External Player")->trigger();

    const QList<ExternalPlayerWindow *> windows = externalWindows();
    ASSERT_EQ(windows.size(), 1);
    ExternalPlayerWindow *external = windows[0];
    EXPECT_TRUE(external->isVisible());
    EXPECT_EQ(external->file(), "/media/two.mp4");
    ASSERT_EQ(players.made.size(), 2);
    test::FakePreviewPlayer *own = players.last();
    EXPECT_EQ(own->kind(), PlayerKind::Ffmpeg);
    EXPECT_EQ(own->file(), "/media/two.mp4");
    EXPECT_EQ(areas.last(), external->findChild<QWidget *>("picExternalScreen"));
    EXPECT_EQ(preview->state(), PlayerState::Playing) << "the preview keeps playing";
    EXPECT_EQ(preview->file(), "/media/one.mp4");

    // Its own buttons drive its own player only.
    PlayerBar *bar = external->playerBar();
    // The external window's own bar has no External Player action, so it cannot open further
    // windows from itself.
    EXPECT_EQ(bar->action("External Player"), nullptr);
    bar->action("Pause")->trigger();
    EXPECT_EQ(own->state(), PlayerState::Paused);
    EXPECT_EQ(preview->state(), PlayerState::Playing);

    // The list's Play command opens another external window, as the button does.
    MainCommands *commands = installMainCommands(&window);
    commands->action("Play")->trigger();
    EXPECT_EQ(externalWindows().size(), 2);

    // Closing the window releases its player; the preview goes on.
    external->close();
    // The window is deleted only after deferred deletes are flushed; after that, the second made
    // player's entry reads false while the preview still plays.
    test::flushDeferredDeletes();
    EXPECT_FALSE(players.made[1]);
    EXPECT_EQ(preview->state(), PlayerState::Playing);
}

TEST_F(PreviewPanelTest, InformationGridShowsTheSelectedItemAndIsNotRebuiltForTheSameRow)
{
    auto *grid = window.findChild<QTableWidget *>("cGridInfo");
    // Eleven rows: row 0 holds the file name, row 3 the video codec, and row 10 reads 1 for the
    // first item and 2 for the second.
    ASSERT_EQ(grid->rowCount(), 11);
    EXPECT_EQ(grid->item(0, 0)->text(), "File Name");
    EXPECT_EQ(grid->item(0, 1)->text(), "one.mp4");
    EXPECT_EQ(grid->item(3, 1)->text(), "h264");
    EXPECT_EQ(grid->item(10, 1)->text(), "1");

    // The cell is kept by pointer: a refresh for the row already shown must leave the same item
    // object in place.
    QTableWidgetItem *shown = grid->item(0, 1);
    list->selectRow(0);
    emit list->infoRefreshRequested(0);
    EXPECT_EQ(grid->item(0, 1), shown) << "the same row is not rebuilt";

    list->selectRow(1);
    EXPECT_EQ(grid->item(0, 1)->text(), "two.mp4");
    EXPECT_EQ(grid->item(10, 1)->text(), "2");

    // Removing the selected second row leaves the first row shown.
    list->removeSelectedItems();
    EXPECT_EQ(grid->item(0, 1)->text(), "one.mp4");
    list->model()->clear();
    // A refresh for -1 with no rows empties the grid.
    emit list->infoRefreshRequested(-1);
    EXPECT_EQ(grid->rowCount(), 0);
}

// No player for the kind, or the real player on a file it cannot open: the preview stays quiet,
// its displays as they were, and nothing is asked.
TEST(PreviewPanelWithoutPlayers, ThePreviewStaysQuietWhenNoPlayerCanBeMadeOrOpened)
{
    // First pass: a maker that returns null. Second pass: the maker is cleared and the real player
    // meets a source file that does not exist.
    for (bool realPlayer : {false, true}) {
        SCOPED_TRACE(realPlayer ? "real player, missing file" : "no player");
        if (!realPlayer)
            setPreviewPlayerMaker([](PlayerKind, QWidget *) { return nullptr; });
        test::ScriptedPrompt prompt;
        test::ScriptedDialogs dialogs;
        MainWindow window;
        window.load();
        ItemsList *list = itemsPaneOf(&window)->itemsList();
        ItemRow r;
        r[ColFile] = "one.mp4";
        r[COL_SOURCE] = "/media/one.mp4";
        list->model()->appendRow(r);
        list->selectRow(0);
        PreviewPanel *preview = previewPanelOf(&window);
        ASSERT_TRUE(preview);
        // Play, Pause, Stop, then Play again; none of these may raise a prompt or move the
        // position display.
        for (const char *key : {"Play", "Pause", "Stop", "Play"})
            preview->playerBar()->action(key)->trigger();
        // The real player finds out on its own thread that the file is missing.
        PreviewController *controller = preview->controller();
        // Accepts either no player at all, as in the first pass, or a player that has reached
        // Stopped, as in the second.
        EXPECT_TRUE(test::waitUntil([controller] {
            return !controller->player() || controller->player()->state() == PlayerState::Stopped;
        }));
        EXPECT_EQ(preview->controller()->positionText(), "0:00:00");
        EXPECT_TRUE(prompt.texts.isEmpty());
        // Reset at the end of each pass, so the second pass runs with the real player.
        setPreviewPlayerMaker({});
    }
}

} // namespace

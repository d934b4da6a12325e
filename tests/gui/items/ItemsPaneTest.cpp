/*
 * Tests the items pane on its own: dropped files becoming rows that a new pane reads back, adding
 * through the open dialog while the adding window is up, a drop queued behind a running add, and
 * grid options. It also paints the progress cell. The fixture makes a 2-second video clip and a
 * 1-second audio-only clip and points appOptions().toPath at a lists folder under the scratch
 * directory before any pane is built.
 */
#include "DropFiles.h"
#include "MediaFixtures.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"

#include "core/common/TextFile.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListsTree.h"
#include "core/settings/AppOptions.h"
#include "gui/items/AddVideoFilesToList.h"
#include "gui/items/AddingWindow.h"
#include "gui/items/EmptyListPanel.h"
#include "gui/items/ItemsGridDelegate.h"
#include "gui/items/ItemsGridView.h"
#include "gui/items/ItemsPane.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qm;

namespace {

class ItemsPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        video = test::makeClip("clip.mp4", 2.0);
        audio = test::makeClip("tone.wav", 1.0, test::ClipStreams::AudioOnly);
        ASSERT_FALSE(video.isEmpty());
        ASSERT_FALSE(audio.isEmpty());
        appOptions().toPath = test::scratchDir() + "/lists/";
    }
    QString video, audio;
    test::ScriptedPrompt prompt;
};

// The inner scope destroys the first pane before the second one opens its first list, which must
// hold the same rows.
TEST_F(ItemsPaneTest, DroppedFilesBecomeRowsAndSurviveARestart)
{
    const QString folder = test::scratchDir();
    {
        ItemsPane pane;
        pane.resize(700, 500);
        pane.show();
        pane.openFirstList();
        auto *grid = pane.findChild<ItemsGridView *>("cGrid1");
        auto *panel = pane.findChild<EmptyListPanel *>("picEmptyMsg");
        ASSERT_TRUE(grid && panel);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->findChild<QLabel *>("lblAddorDrag")->text(),
                  "Add or Drag and Drop audio items to here.");
        // Rows are 28 pixels high; columns 0 and 7 are hidden and column 1 is shown.
        EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 28);
        EXPECT_TRUE(grid->isColumnHidden(0));
        EXPECT_FALSE(grid->isColumnHidden(1));
        EXPECT_TRUE(grid->isColumnHidden(7));

        // Onto the label of the empty panel: the folder is left out.
        test::dropFiles(panel->findChild<QLabel *>("lblAddorDrag"), {video, folder});
        ASSERT_EQ(pane.itemsList()->rowCount(), 1);
        EXPECT_FALSE(panel->isVisible());

        test::dropFiles(grid->viewport(), {audio, folder});
        ASSERT_EQ(pane.itemsList()->rowCount(), 2);
        EXPECT_TRUE(prompt.texts.isEmpty());
        EXPECT_EQ(pane.itemsList()->statusText(1), "2 Items.");
        // Total length 00:00:03 is the 2-second clip plus the 1-second tone.
        EXPECT_EQ(pane.itemsList()->statusText(2), "Total Time Length: 00:00:03");
        // The second drop leaves the current row on the first item.
        EXPECT_EQ(grid->currentIndex().row(), 0);
    }
    // A new window opens the same list with the same rows.
    ItemsPane again;
    again.openFirstList();
    const ItemsModel *m = again.itemsList()->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->text(0, COL_SOURCE), video);
    EXPECT_EQ(m->typeIcon(0), int(IconVideo));
    EXPECT_EQ(m->text(1, COL_SOURCE), audio);
    EXPECT_EQ(m->typeIcon(1), int(IconAudio));
    EXPECT_EQ(again.itemsList()->addOrDragText(), "Add or Drag and Drop files to here.");
    EXPECT_EQ(again.itemsList()->statusText(1), "2 Items.");
}

TEST_F(ItemsPaneTest, AddFromLocalUsesTheOpenDialogAndTheAddingWindow)
{
    test::ScriptedDialogs dialogs;
    ItemsPane pane;
    pane.openFirstList();
    // No open result is scripted yet, so the open dialog counts as cancelled and nothing is added.
    EXPECT_EQ(pane.addFilesFromLocal(), 0); // cancelled
    EXPECT_EQ(dialogs.lastSettings.title, "Add all supported media files");

    // The adding window is up while files are probed; its Cancel stops before the next file.
    // The window is closed once it shows the first file, while the second is already being
    // probed: that file is still added, and nothing after it.
    QStringList titles;
    // A zero-interval timer fires whenever the event loop runs during the add. It closes the
    // visible adding window named "frmStat" as soon as its title starts with "Adding ", and
    // records that title.
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *stat = qobject_cast<AddingWindow *>(w);
            if (stat && stat->objectName() == "frmStat" && stat->isVisible() &&
                stat->windowTitle().startsWith("Adding ")) {
                titles << stat->windowTitle();
                stat->close();
            }
        }
    });
    watcher.start();
    const QString dir = QFileInfo(video).absolutePath();
    dialogs.openResults = {test::ScriptedDialogs::chosen(dir, {"clip.mp4", "tone.wav"})};
    pane.addFilesFromLocal();
    watcher.stop();
    // Both files end up as rows and as two <ITEM> entries in the list file, and the first title
    // seen names the video.
    EXPECT_EQ(pane.itemsList()->rowCount(), 2);
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.first(), "Adding " + video);
    EXPECT_EQ(readTextFile(pane.itemsList()->listPath()).count("<ITEM>"), 2);
}

// A drop while an add runs is queued behind it, not dropped.
TEST_F(ItemsPaneTest, ADropDuringAnAddIsQueued)
{
    ItemsPane pane;
    pane.openFirstList();
    // The value -1 marks that the timer never got to drop anything.
    int queuedAnswer = -1;
    QTimer dropper;
    dropper.setInterval(0);
    // The timer waits until an add is running and stops itself so it drops only once. Its audio
    // drop returns 0 while the video add is still busy; the outer call then returns 2, matching
    // the two rows once the queued file is added behind it.
    QObject::connect(&dropper, &QTimer::timeout, [&] {
        if (!isAddingFiles())
            return;
        dropper.stop();
        queuedAnswer = pane.addDroppedFiles({audio});
    });
    dropper.start();
    EXPECT_EQ(pane.addDroppedFiles({video}), 2);
    dropper.stop();
    EXPECT_EQ(queuedAnswer, 0);
    EXPECT_EQ(pane.itemsList()->rowCount(), 2);
    EXPECT_FALSE(isAddingFiles());
    EXPECT_EQ(readTextFile(pane.itemsList()->listPath()).count("<ITEM>"), 2);
}

// For each setting, applyOptions turns the grid lines on or off and sets hot tracking together
// with the widget's mouse tracking.
TEST(ItemsPane, GridLinesAndHotTrackingFollowTheOptions)
{
    ItemsPane pane;
    for (bool on : {true, false}) {
        appOptions().displayGridLine = on;
        appOptions().displayGridHotTrack = on;
        pane.applyOptions();
        EXPECT_EQ(pane.grid()->showGrid(), on);
        EXPECT_EQ(pane.grid()->hotTracking(), on);
        EXPECT_EQ(pane.grid()->hasMouseTracking(), on);
    }
}

TEST(ItemsGridDelegate, ProgressCellDrawsBarTextAndFrame)
{
    ItemsModel model;
    ItemRow row;
    row[ColProgress] = "50%";
    row[COL_PERCENT] = "0.5";
    model.appendRow(row);
    ItemsGridDelegate delegate;
    delegate.setAppColor(QColor(255, 0, 0));

    // Each call sets COL_PERCENT and paints into a fresh 120x28 gray image, so one render cannot
    // leave pixels in the next.
    const auto render = [&](const QString &percent) {
        model.setText(0, COL_PERCENT, percent);
        QImage image(120, 28, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter p(&image);
        QStyleOptionViewItem opt;
        opt.rect = QRect(0, 0, 120, 28);
        opt.palette = QApplication::palette();
        opt.state = QStyle::State_Enabled;
        delegate.paint(&p, opt, model.index(0, ColProgress));
        return image;
    };
    // Bar from x=2 to 2 + 0.5 * 116 = 60; frame around (2,2)-(117,26).
    QImage half = render("0.5");
    EXPECT_EQ(QColor(half.pixel(2, 10)), QColor(Qt::black)); // frame
    EXPECT_EQ(QColor(half.pixel(117, 10)), QColor(Qt::black));
    const QColor nearEnd = half.pixel(58, 20);
    EXPECT_GT(nearEnd.red(), 200);
    EXPECT_LT(nearEnd.green(), 80); // almost the AppColor at the bar's end
    const QColor start = half.pixel(4, 20);
    EXPECT_GT(start.green(), 200); // almost white at the bar's start
    const QColor beyond = half.pixel(90, 20);
    EXPECT_FALSE(beyond.red() > 200 && beyond.green() < 80); // no bar past the fraction

    // A zero, an unparsable and a negative value all leave no red bar at x=30.
    for (const char *noBar : {"0", "abc", "-1"}) {
        QImage none = render(noBar);
        const QColor c = none.pixel(30, 20);
        EXPECT_FALSE(c.red() > 200 && c.green() < 150) << noBar;
    }
    // A fraction of 2.0 is clamped to the full 116-pixel inner width that a fraction of 1 would
    // give.
    EXPECT_EQ(ItemsGridDelegate::barRect(QRect(0, 0, 120, 28), 2.0).width(), 116); // clamped
}

} // namespace

/*
 * Tests the items area inside a fully loaded main window. After load the pane is in place, no busy
 * pointer is left, and the first list file exists. Dropped files become rows and update the status
 * panels, and the Add action asks about a duplicate file. The list toolbar moves rows and the
 * order survives a reload, while the Delete key removes the selected row.
 */
#include "DropFiles.h"
#include "MediaFixtures.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"

#include "core/items/ItemsList.h"
#include "gui/app/MainCommands.h"
#include "gui/app/MainWindow.h"
#include "gui/items/EmptyListPanel.h"
#include "gui/items/ItemsGridView.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(MainWindowItems, DroppedFilesShowAsRowsWithStatusTexts)
{
    const QString video = test::makeClip("clip.mp4", 2.0);
    const QString audio = test::makeClip("tone.wav", 1.0, test::ClipStreams::AudioOnly);
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(audio.isEmpty());
    const QString folder = test::scratchDir();
    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;

    MainWindow window;
    window.load();
    installMainCommands(&window);
    ItemsPane *pane = itemsPaneOf(&window); // the load put the items area in
    ASSERT_TRUE(pane);
    // Loading must not leave an override cursor set on the application.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left after loading";
    window.show();
    auto *grid = window.findChild<ItemsGridView *>("cGrid1");
    auto *panel = window.findChild<EmptyListPanel *>("picEmptyMsg");
    ASSERT_TRUE(grid && panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(window.statusPanel(1)->text(), "0 Items.");
    EXPECT_TRUE(QFileInfo::exists(test::appDir() + "/Main/New Items List 1.flst"));

    // Of the three paths the folder is skipped, leaving the clip and then the tone as two rows.
    test::dropFiles(grid->viewport(), {video, folder, audio});
    const ItemsModel *m = pane->itemsList()->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_TRUE(prompt.texts.isEmpty());
    EXPECT_EQ(m->text(0, ColFile), "clip.mp4");
    EXPECT_EQ(m->typeIcon(0), int(IconVideo));
    EXPECT_EQ(m->typeIcon(1), int(IconAudio));
    EXPECT_EQ(window.statusPanel(1)->text(), "2 Items.");
    EXPECT_EQ(window.statusPanel(2)->text(), "Total Time Length: 00:00:03");
    EXPECT_FALSE(panel->isVisible());

    // The Add command opens the dialog with the supported formats; dropping the same file
    // again asks about the duplicate.
    dialogs.openResults = {
        test::ScriptedDialogs::chosen(QFileInfo(video).absolutePath(), {"clip.mp4"})};
    // Answering No to the duplicate question keeps the row count at 2.
    prompt.answers = {PromptAnswer::No};
    auto *add = window.findChild<QAction *>("AddFile");
    ASSERT_TRUE(add);
    add->trigger();
    EXPECT_EQ(dialogs.lastSettings.title, "Add all supported media files");
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].startsWith("The file: '" + video + "'"));
    EXPECT_EQ(m->rowCount(), 2);
}

TEST(MainWindowItems, ListToolbarMovesRowsAndDeleteRemovesThem)
{
    const QString a = test::makeClip("a.mp4", 1.0);
    const QString b = test::makeClip("b.wav", 1.0, test::ClipStreams::AudioOnly);
    ASSERT_FALSE(a.isEmpty() || b.isEmpty());
    test::ScriptedPrompt prompt;
    MainWindow window;
    window.load();
    installMainCommands(&window);
    window.show();
    ItemsPane *pane = itemsPaneOf(&window);
    ASSERT_TRUE(pane);
    auto *grid = window.findChild<ItemsGridView *>("cGrid1");
    ItemsList *list = pane->itemsList();
    list->removeAllItems(); // a list left by an earlier test in this process
    test::dropFiles(grid->viewport(), {a, b});
    ASSERT_EQ(list->rowCount(), 2);

    auto *bar = window.findChild<QToolBar *>("tlbrList");
    ASSERT_TRUE(bar);
    list->selectRow(0);
    // With two rows, moving row 0 to last swaps them.
    bar->findChild<QAction *>("Move To Last")->trigger();
    EXPECT_EQ(list->model()->text(0, ColFile), "b.wav");
    EXPECT_EQ(list->model()->text(1, ColFile), "a.mp4");

    // The order is saved with the list: a reload shows it.
    list->loadItemsList(list->listPath(), list->listName());
    EXPECT_EQ(list->model()->text(0, ColFile), "b.wav");

    list->selectRow(1);
    // The window must be active and the grid focused for the Delete key to reach the grid; the
    // selected a.mp4 row goes and b.wav stays.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->model()->text(0, ColFile), "b.wav");
    EXPECT_EQ(window.statusPanel(1)->text(), "1 Items.");
}

} // namespace

/*
 * Tests the video effects window opened from the main window's Tools command. The window builds a
 * clip list and an effect list through its creator and turns them into an AVS script. A fixture
 * loads a real main window with its commands, empties its items list, and swaps message boxes,
 * file and colour dialogs and shell opening for scripted or recording fakes. The tests cover the
 * window's controls and single instance; adding, editing and removing effects through
 * EffectEditorDialog; saving a script that then joins the main items list; and reading an existing
 * script item's effects back. Editors and windows delete themselves later, so deferred deletions
 * are flushed before lists or pointers are checked.
 */
#include "FindChild.h"
#include "RecordingShellOpener.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/common/TextFile.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/items/SourceProbe.h"
#include "gui/app/MainCommands.h"
#include "gui/app/MainWindow.h"
#include "gui/effects/EffectEditorDialog.h"
#include "gui/effects/VideoEffectsWindow.h"
#include "gui/items/ItemsGridView.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Every file probes as a one-second video, so scripts can be added while the engine cannot
// read them.
struct AnyFileProber : SourceProber {
    // Ignores the path and returns a probe whose only set field is result, at 0.
    SourceProbe probe(const QString &) override
    {
        SourceProbe p;
        p.result = 0;
        return p;
    }
};

class VideoEffectsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loads the main window, installs its commands and empties the items list so each test
        // starts without rows.
        main.load();
        commands = installMainCommands(&main);
        itemsPaneOf(&main)->itemsList()->model()->clear();
    }
    void TearDown() override
    {
        // Effect windows left open are deleted and the prober factory reset, so neither carries
        // over into the next test.
        for (auto *w : main.findChildren<VideoEffectsWindow *>())
            delete w;
        setSourceProberFactory({});
    }
    VideoEffectsWindow *openFromTools()
    {
        commands->action("Video Effects (AVS Creator)")->trigger();
        auto windows = main.findChildren<VideoEffectsWindow *>();
        // Returns null unless exactly one window exists, so a reopening that created a second
        // window fails the caller's check.
        return windows.size() == 1 ? windows.first() : nullptr;
    }
    void addClip(VideoEffectsWindow *w, const QString &path)
    {
        ItemRow row;
        // The file column gets the last path segment, e.g. "/clips/a.mp4" gives "a.mp4", and the
        // source column the full path.
        row[ColFile] = path.section('/', -1);
        row[COL_SOURCE] = path;
        w->creator()->clips()->appendRow(row);
    }
    EffectEditorDialog *openEditor() const
    {
        auto editors = main.findChildren<EffectEditorDialog *>();
        // The last editor found is taken; callers flush deferred deletions first so a closed
        // editor is not picked up.
        return editors.isEmpty() ? nullptr : editors.last();
    }

    // The fakes are declared before main, so they are built before it and destroyed after it.
    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
    test::RecordingShellOpener shell;
    MainWindow main;
    MainCommands *commands = nullptr;
};

} // namespace

TEST_F(VideoEffectsWindowTest, TheToolsEntryOpensTheWindowWithItsControls)
{
    VideoEffectsWindow *w = openFromTools();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->objectName(), "gavs_frmMain");
    EXPECT_EQ(w->windowTitle(), "Video Effects");
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(test::child<QLabel>(w, "lblTitle")->text(), "Video Effects (AVS File Creator)");
    EXPECT_EQ(test::child<QLabel>(w, "lblSubTitle")->text(),
              "Add many effects to your destination video files using this fast AVS (AviSynth) "
              "File Creator.");
    // The same window comes back while it is open.
    EXPECT_EQ(openFromTools(), w);

    struct Button {
        const char *bar, *key, *tooltip;
    };
    for (const Button &b :
         {Button{"tlbrTop", "Add Video File(s)", "Add Direct Show Video File(s)"},
          Button{"tlbrTop", "Remove", "Remove Item"}, Button{"tlbrTop", "Move Up", "Move Item Up"},
          Button{"tlbrTop", "Move Down", "Move Item Down"}, Button{"tlbrTop", "Help", "Help"},
          Button{"cToolbar1", "Edit", "Edit Effect"},
          Button{"cToolbar1", "Remove", "Remove Effect"}, Button{"cToolbar1", "Run", "Test"},
          Button{"cToolbar1", "Save As AVS", "Save As..."}}) {
        SCOPED_TRACE(b.key);
        // Each toolbar action is found by its key as object name, and its text must equal that
        // key.
        auto *action = test::child<QToolBar>(w, b.bar)->findChild<QAction *>(b.key);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), b.key);
        EXPECT_EQ(action->toolTip(), b.tooltip);
    }
    auto *effects = test::child<QToolButton>(test::child<QToolBar>(w, "cToolbar1"), "Effects");
    ASSERT_TRUE(effects);
    EXPECT_EQ(effects->text(), "Effects");
    EXPECT_EQ(effects->toolTip(), "Effects List");
    // The Effects button opens the window's own effects menu, whose entries are named after their
    // text and each carry an icon.
    EXPECT_EQ(effects->menu(), w->effectsMenu());
    QStringList entries;
    for (QAction *a : w->effectsMenu()->actions()) {
        entries << a->text();
        EXPECT_EQ(a->objectName(), a->text());
        EXPECT_FALSE(a->icon().isNull());
    }
    EXPECT_EQ(entries, QStringList({"Rotates", "SubTitle", "Reverse", "Flip", "Borders", "Crop",
                                    "Letterbox", "Blur", "Sharpen", "Fade", "AudioDub"}));

    auto *clips = test::child<ItemsGridView>(w, "cGrid1");
    QStringList shown;
    // Only visible columns are collected, so hidden columns of the clip model are left out of the
    // comparison.
    for (int c = 0; c < clips->model()->columnCount(); ++c) {
        if (!clips->isColumnHidden(c))
            shown << clips->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(shown, QStringList({"Inc", "File Name", "Time", "Size", "Range"}));
    EXPECT_EQ(clips->columnWidth(ColFile), 180);
    auto *list = test::child<QTableView>(w, "cGrid2");
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), " ");
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Effect");
    EXPECT_EQ(list->columnWidth(0), 32);
    EXPECT_EQ(list->verticalHeader()->defaultSectionSize(), 24);

    // With no clips and no effects both empty messages show, the other message area is hidden and
    // the status reads Ready.
    EXPECT_TRUE(test::child<QWidget>(w, "picEmptyMsg")->isVisible());
    EXPECT_EQ(test::child<QLabel>(w, "picEmptyMsgEffects")->text(), "Add video effects to here.");
    EXPECT_TRUE(test::child<QWidget>(w, "picEmptyMsgEffects")->isVisible());
    EXPECT_FALSE(test::child<QWidget>(w, "picMsg")->isVisible());
    EXPECT_EQ(w->statusText(), "Ready.");
    EXPECT_EQ(test::child<QPushButton>(w, "cmdAdd")->text(), "Add");
    EXPECT_EQ(test::child<QPushButton>(w, "cmdExit")->text(), "Exit");

    // Help goes through the recording shell opener, so the test sees one opened target ending in
    // the help page path.
    w->run("Help");
    EXPECT_EQ(shell.opened.size(), 1);
    EXPECT_TRUE(shell.opened.value(0).endsWith("/help/video-effects.html"));
}

TEST_F(VideoEffectsWindowTest, EffectsAreAddedEditedAndRemovedThroughTheEditor)
{
    VideoEffectsWindow *w = openFromTools();
    ASSERT_TRUE(w);
    // A new effect from the menu: modal, appended, selected.
    w->effectsMenu()->findChild<QAction *>("Borders")->trigger();
    EffectEditorDialog *editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isModal());
    // The field name keeps the spelling the dialog gives it.
    test::child<QLineEdit>(editor, "txtBroderLeft")->setText("8");
    test::child<QPushButton>(editor, "cmdOK")->click();
    // The editor is deleted later; flushing makes sure the next lookup finds only live editors.
    test::flushDeferredDeletes();
    EXPECT_EQ(w->creator()->effects()->texts(),
              QStringList({"AddBorders (videoclip, 8, 0, 0, 0)"}));
    EXPECT_FALSE(test::child<QWidget>(w, "picEmptyMsgEffects")->isVisible());

    w->effectsMenu()->findChild<QAction *>("Reverse")->trigger();
    test::child<QPushButton>(openEditor(), "cmdOK")->click();
    test::flushDeferredDeletes();
    ASSERT_EQ(w->creator()->effects()->rowCount(), 2);

    // Edit: the selected line read back, not blocking the window, written back in its row.
    auto *list = test::child<QTableView>(w, "cGrid2");
    // Editing works on the selected row, here row 0 with the borders line.
    list->selectRow(0);
    w->run("Effects Edit");
    editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isModal());
    EXPECT_EQ(test::child<QLineEdit>(editor, "txtBroderLeft")->text(), "8");
    test::child<QLineEdit>(editor, "txtBroderTop")->setText("2");
    test::child<QPushButton>(editor, "cmdOK")->click();
    test::flushDeferredDeletes();
    // The edited line replaces row 0 in place and Reverse stays second.
    EXPECT_EQ(w->creator()->effects()->texts(),
              QStringList({"AddBorders (videoclip, 8, 2, 0, 0)", "Reverse (videoclip)"}));

    // Cancel changes nothing.
    w->effectsMenu()->findChild<QAction *>("Crop")->trigger();
    test::child<QPushButton>(openEditor(), "cmdCancel")->click();
    test::flushDeferredDeletes();
    // Cancel adds no row, so the count stays at 2.
    EXPECT_EQ(w->creator()->effects()->rowCount(), 2);

    list->selectRow(0);
    w->run("Effects Remove");
    EXPECT_EQ(w->creator()->effects()->texts(), QStringList({"Reverse (videoclip)"}));
    // After row 0 is removed the remaining line moves up and the current row stays 0.
    EXPECT_EQ(list->currentIndex().row(), 0);
}

TEST_F(VideoEffectsWindowTest, AddSavesTheScriptAddsItToTheItemsListAndCloses)
{
    // Any path now probes successfully, so the saved script can join the items list.
    setSourceProberFactory([] { return std::unique_ptr<SourceProber>(new AnyFileProber); });
    VideoEffectsWindow *w = openFromTools();
    ASSERT_TRUE(w);
    QPointer<VideoEffectsWindow> guard(w);
    test::child<QPushButton>(w, "cmdAdd")->click();
    // Add with no clips is refused with a message and the window stays open.
    EXPECT_EQ(prompt.texts, QStringList({"Files list is empty."}));

    addClip(w, "/clips/a.mp4");
    const QString path = test::scratchDir() + "/joined.avs";
    // The save dialog is scripted to choose the scratch path, so the script is written there.
    dialogs.saveResults = {test::ScriptedDialogs::chosen(test::scratchDir(), {path})};
    test::child<QPushButton>(w, "cmdAdd")->click();
    // The file holds exactly the text createAvs() builds from the current clips and effects.
    EXPECT_EQ(readTextFile(path), w->creator()->createAvs());
    ItemsModel *items = itemsPaneOf(&main)->itemsList()->model();
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(items->text(0, COL_SOURCE), path);
    test::flushDeferredDeletes();
    // The window deletes itself after adding; the QPointer turns null once deferred deletions run.
    EXPECT_TRUE(guard.isNull());
}

TEST_F(VideoEffectsWindowTest, EditEffectsLoadsTheScriptOfTheItem)
{
    const QString script = test::scratchDir() + "/item.avs";
    // The script uses CRLF line ends and has an empty clip join line followed by two effect lines.
    ASSERT_TRUE(writeTextFile("#The files:\r\nvideoclip = \r\n\r\n#The effects:\r\n"
                              "videoclip = TurnLeft (videoclip)\r\n"
                              "videoclip = Subtitle (videoclip, \"Fade\")\r\n",
                              script));
    ItemsList *list = itemsPaneOf(&main)->itemsList();
    ItemRow row;
    row[ColFile] = "item.avs";
    row[COL_SOURCE] = script;
    list->model()->appendRow(row);
    // Edit Effects acts on the selected item, whose source is the script just written.
    list->selectRow(0);
    commands->run("Edit Effects");
    auto windows = main.findChildren<VideoEffectsWindow *>();
    ASSERT_EQ(windows.size(), 1);
    // The empty join line of a script without clips reads back as an empty effect.
    EXPECT_EQ(windows[0]->creator()->effects()->lines(),
              (QList<EffectLine>{{0, ""},
                                 {IconRotates, "TurnLeft (videoclip)"},
                                 {IconFade, "Subtitle (videoclip, \"Fade\")"}}));
    EXPECT_FALSE(test::child<QWidget>(windows[0], "picEmptyMsgEffects")->isVisible());
    // No clips were read, so the clips empty message stays visible while the effects one is
    // hidden.
    EXPECT_TRUE(test::child<QWidget>(windows[0], "picEmptyMsg")->isVisible());
}

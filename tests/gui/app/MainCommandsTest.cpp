/*
 * Exercises the main window's commands through MainCommands. Each test loads and shows a fresh
 * MainWindow, installs the commands on it and empties the items grid, then triggers actions by key
 * and checks the effects. Outside effects land in test doubles held as fixture members: scripted
 * prompts and file dialogs, a shell opener that records what it opens, fake tool windows that
 * record each request, and a modal runner that replaces running a dialog. TearDown closes any
 * leftover popup, unregisters every tool window and clears the modal runner, because these
 * registrations outlive the fixture and would otherwise carry into the next test.
 */
#include "QtPrinters.h"
#include "RecordingShellOpener.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"

#include "core/items/ItemsList.h"
#include "core/items/ItemsListsTree.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainCommands.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ToolWindows.h"
#include "gui/items/ExternalPlayerWindow.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/settings/OptionsDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Lists all nine tool windows. The same list is used to register the fakes and to unregister
// everything in TearDown, so the two always cover the same set.
constexpr ToolWindow kAllToolWindows[] = {
    ToolWindow::ItemProperties, ToolWindow::ItemsListProperties,
    ToolWindow::Notes,          ToolWindow::CameraCapture,
    ToolWindow::AudioRecorder,  ToolWindow::VideoEffects,
    ToolWindow::Joiner,         ToolWindow::Splitter,
    ToolWindow::CdBurner};

// One recorded open: the window asked for and the request it received.
struct Opened {
    ToolWindow window;
    ToolWindowRequest request;
};

class MainCommandsTest : public ::testing::Test {
protected:
    // The grid is taken from the items pane only after load and is then cleared, so every test
    // starts with zero rows whatever the load put there.
    void SetUp() override
    {
        window.load();
        commands = installMainCommands(&window);
        window.show();
        list = itemsPaneOf(&window)->itemsList();
        list->model()->clear();
    }
    void TearDown() override
    {
        // A menu left popped up by a test is closed, so the next test does not start with a popup
        // active.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        for (ToolWindow w : kAllToolWindows)
            unregisterToolWindow(w);
        MainCommands::setModalRunner({});
    }

    // Every tool window registered as a fake that records what it was asked to open.
    void registerFakes()
    {
        // Each fake appends to opened, so a test can check both how many opens happened and in
        // what order. The lambda captures this, which the unregistering in TearDown keeps from
        // outliving the fixture.
        for (ToolWindow w : kAllToolWindows)
            registerToolWindow(w, [this, w](const ToolWindowRequest &r) { opened.append({w, r}); });
    }

    // Fills the file name, a source path under the scratch folder and a one-second time. Returns
    // the row index that appendRow gave.
    int addRow(const QString &name)
    {
        ItemRow r;
        r[ColFile] = name;
        r[COL_SOURCE] = test::scratchDir() + '/' + name;
        r[ColTime] = QStringLiteral("0:00:01");
        const int row = list->model()->appendRow(r);
        return row;
    }
    // Joins the grid's file column with commas, so a whole order compares as one string. For
    // example rows a, b, c give "a,b,c", and an empty grid gives "".
    QString files() const
    {
        QStringList names;
        for (int row = 0; row < list->rowCount(); ++row)
            names << list->model()->text(row, ColFile);
        return names.join(',');
    }
    QAction *action(const char *key) const { return commands->action(QString::fromLatin1(key)); }
    // The files of the external player windows open now.
    QStringList externalPlayers() const
    {
        QStringList files;
        for (auto *w : window.findChildren<ExternalPlayerWindow *>())
            files << w->file();
        return files;
    }

    // These doubles and opened are declared before window. Members are built in declaration order
    // and destroyed in reverse, so all of them exist for the window's whole life.
    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
    test::RecordingShellOpener shell;
    QList<Opened> opened;
    MainWindow window;
    MainCommands *commands = nullptr;
    ItemsList *list = nullptr;
};

} // namespace

TEST_F(MainCommandsTest, MenuBarToolbarsAndPopupMenusAreBuiltFromTheTree)
{
    // Installing a second time returns the same MainCommands object rather than building another.
    EXPECT_EQ(installMainCommands(&window), commands);
    QStringList titles;
    for (QAction *a : window.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "Tools", "&Options", "&Help"}));
    // These menus exist and are reachable by name, but none of them sits on the menu bar.
    for (const char *hidden : {"mnuItemEdit", "mnuRemoveAll", "mnuAddMenu", "mnuRightClick",
                               "mnuProjects", "mnuFilesList"}) {
        ASSERT_TRUE(commands->menu(hidden)) << hidden;
        EXPECT_FALSE(window.menuBar()->actions().contains(commands->menu(hidden)->menuAction()));
    }
    // One action per key, shared by the menus, named by the key.
    EXPECT_EQ(window.findChild<QAction *>("Exit"), action("Exit"));
    // The text is compared exactly, including its trailing spaces.
    EXPECT_EQ(action("Exit")->text(), "&Exit       ");
    EXPECT_TRUE(commands->menu("mnuFileTop")->actions().contains(action("Exit")));

    auto *top = window.findChild<QToolBar *>("tlbrTop");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->iconSize(), QSize(22, 22));
    struct Button {
        const char *key;
        const char *menu; // "" for a plain button
    };
    // Each button is named by its key and shows the key after three spaces. A non-empty menu key
    // means the button must carry that menu with the MenuButtonPopup mode; for the plain buttons
    // the key is "".
    for (const Button &b : {Button{"Add", "mnuAddMenu"}, Button{"Remove", "mnuRemoveAll"},
                            Button{"Tools", "mnuTools"}, Button{"Help", "mnuHelpTop"},
                            Button{"Notes", ""}, Button{"Options", ""}}) {
        auto *button = top->findChild<QToolButton *>(b.key);
        ASSERT_TRUE(button) << b.key;
        EXPECT_EQ(button->text(), QStringLiteral("   ") + b.key);
        EXPECT_EQ(button->menu(), commands->menu(b.menu)) << b.key;
        if (*b.menu)
            EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup) << b.key;
    }
    auto *listBar = window.findChild<QToolBar *>("tlbrList");
    ASSERT_TRUE(listBar);
    EXPECT_EQ(listBar->findChild<QAction *>("Rename Item")->toolTip(), "Edit Item");
    EXPECT_EQ(listBar->findChild<QAction *>("Play")->toolTip(), "Play Item");
    EXPECT_TRUE(listBar->isVisibleTo(&window));
    EXPECT_TRUE(window.findChild<QToolBar *>("tlbrProjects"));
    auto *tools = window.findChild<QToolBar *>("cControlToolBar");
    ASSERT_TRUE(tools);
    // The tools toolbar exists but is hidden in this edition.
    EXPECT_FALSE(tools->isVisibleTo(&window));
    EXPECT_EQ(tools->findChild<QAction *>("Converter")->text(), "Video Convert");
}

TEST_F(MainCommandsTest, WindowCommandsWaitForTheirWindowThenOpenIt)
{
    addRow("a.mp4");
    addRow("b.avi");
    // Row 1 ("b.avi") is the row every item-properties request below must carry.
    list->selectRow(1);
    const QString source = list->model()->text(1, COL_SOURCE);
    struct Case {
        const char *key;
        ToolWindow window;
        const char *page;
        int column;
        QString file;
    };
    // Per case: the window expected, the page requested, the column checked only for
    // ItemProperties requests, and the file, which is set only for the two Edit Effects entries,
    // where it is row 1's source.
    const QList<Case> cases = {
        {"Information", ToolWindow::ItemProperties, "", -1, {}},
        {"Range To Convert", ToolWindow::ItemProperties, "Range", -1, {}},
        {"IDv Tags", ToolWindow::ItemProperties, "IDv Tags", -1, {}},
        {"Range", ToolWindow::ItemProperties, "", -1, {}},
        {"RCRange to convert", ToolWindow::ItemProperties, "Range", ColRange, {}},
        {"Rename Item", ToolWindow::ItemProperties, "", 0, {}},
        {"Items List Properties", ToolWindow::ItemsListProperties, "", -1, {}},
        {"Rename Items List", ToolWindow::ItemsListProperties, "", -1, {}},
        {"Notes", ToolWindow::Notes, "", -1, {}},
        {"Camera Capture", ToolWindow::CameraCapture, "", -1, {}},
        {"AddFromCamera", ToolWindow::CameraCapture, "", -1, {}},
        {"Audio Recorder", ToolWindow::AudioRecorder, "", -1, {}},
        {"AddFromMic", ToolWindow::AudioRecorder, "", -1, {}},
        {"Video Effects (AVS Creator)", ToolWindow::VideoEffects, "", -1, {}},
        {"AddWithEffects", ToolWindow::VideoEffects, "", -1, {}},
        {"Edit Effects", ToolWindow::VideoEffects, "", -1, source},
        {"RCEdit Effects", ToolWindow::VideoEffects, "", -1, source},
    };
    // Not registered yet (the windows the load registered are taken out again): present,
    // disabled, and running them opens nothing.
    for (ToolWindow w : kAllToolWindows)
        unregisterToolWindow(w);
    // Running a disabled command still reaches run; the empty opened list after the loop shows
    // that nothing was opened.
    for (const Case &c : cases) {
        ASSERT_TRUE(action(c.key)) << c.key;
        EXPECT_FALSE(action(c.key)->isEnabled()) << c.key;
        commands->run(c.key);
    }
    EXPECT_FALSE(
        window.findChild<QToolBar *>("tlbrList")->findChild<QAction *>("Rename Item")->isEnabled());
    EXPECT_TRUE(opened.isEmpty());

    registerFakes();
    // Makes row 1 the current index without changing the selection made earlier.
    list->selection()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        opened.clear();
        // The Edit Effects entries are shown only over a script (and a hidden action is off).
        EXPECT_TRUE(action(c.key)->isEnabled() || !action(c.key)->isVisible());
        commands->run(c.key);
        // Each command must open exactly one window.
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(int(opened[0].window), int(c.window));
        EXPECT_EQ(opened[0].request.main, &window);
        EXPECT_EQ(opened[0].request.page, c.page);
        EXPECT_EQ(opened[0].request.file, c.file);
        if (c.window == ToolWindow::ItemProperties) {
            EXPECT_EQ(opened[0].request.row, 1);
            EXPECT_EQ(opened[0].request.column, c.column);
        }
        if (c.window == ToolWindow::ItemsListProperties)
            EXPECT_EQ(opened[0].request.listPath, list->listPath());
    }

    // Double-click on a cell: the item properties of that cell, on "Range" for the Range column.
    opened.clear();
    // The signals are emitted directly. Row 0 on ColRange must give page "Range", and row 1 on
    // ColFile must give an empty page with column ColFile.
    emit itemsPaneOf(&window)->cellDoubleClicked(0, ColRange);
    emit itemsPaneOf(&window)->cellDoubleClicked(1, ColFile);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].request.page, "Range");
    EXPECT_EQ(opened[0].request.row, 0);
    EXPECT_EQ(opened[1].request.page, "");
    EXPECT_EQ(opened[1].request.column, int(ColFile));

    // The tools over the main list, which this edition does not put in its menus.
    opened.clear();
    for (const char *key : {"Joiner", "Splitter", "Audio Burner"})
        commands->run(key);
    ASSERT_EQ(opened.size(), 3);
    // Audio Burner is the third key run and opens the CdBurner window. After these runs the
    // destination combo's text must end with a slash.
    EXPECT_EQ(int(opened[2].window), int(ToolWindow::CdBurner));
    EXPECT_TRUE(window.destinationCombo()->currentText().endsWith('/'));
}

TEST_F(MainCommandsTest, ListCommandsChangeTheGridAndPlayPlaysTheItem)
{
    struct Case {
        const char *key;
        int selected;
        const char *files; // the grid afterwards
    };
    // Each case starts from the grid a,b,c, all marked, with the given row selected. For example,
    // Move To First on row 2 swaps c with a to give c,b,a rather than c,a,b, and Move To Last on
    // row 0 swaps a with c to give the same c,b,a.
    const QList<Case> cases = {
        {"Move Up", 1, "b,a,c"},
        {"Move Down", 0, "b,a,c"},
        // The moves to an end exchange the item with the one there.
        {"Move To First", 2, "c,b,a"},
        {"Move To Last", 0, "c,b,a"},
        {"Remove", 1, "a,c"},
        {"Remove All", 1, ""},
        {"MarkUnmark All", 0, "a,b,c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        list->model()->clear();
        for (const char *name : {"a", "b", "c"})
            addRow(name);
        list->model()->setAllMarks(true);
        list->selectRow(c.selected);
        if (QLatin1String(c.key) == QLatin1String("Remove All"))
            prompt.answers = {PromptAnswer::Yes};
        action(c.key)->trigger();
        EXPECT_EQ(files(), QString::fromLatin1(c.files));
        // Status panel 1 shows the row count in the form "N Items.", for example "2 Items." after
        // Remove.
        EXPECT_EQ(window.statusPanel(1)->text(), QString("%1 Items.").arg(list->rowCount()));
    }
    // The last case ran Mark/Unmark All on a fully marked grid, so after the loop nothing may be
    // marked.
    EXPECT_FALSE(list->anyItemMarked()) << "Mark/Unmark All with all marked unmarks them";

    // Play plays the selected item in an external player window, not through the desktop.
    list->selectRow(1);
    // Row 1 holds "b" from the last case, so exactly one player window with b's source must be
    // open, and nothing must have gone through the shell.
    action("Play")->trigger();
    EXPECT_EQ(externalPlayers(), QStringList({list->model()->text(1, COL_SOURCE)}));
    EXPECT_TRUE(shell.opened.isEmpty());

    // Add, from the File menu, the right-click menu, the Add menu and the list toolbar: the
    // file dialog (cancelled here).
    for (const char *key : {"AddFile", "RCAdd", "AddFromLocal"}) {
        dialogs.lastSettings = {};
        action(key)->trigger();
        EXPECT_EQ(dialogs.lastSettings.title, "Add all supported media files") << key;
    }
    dialogs.lastSettings = {};
    window.findChild<QToolBar *>("tlbrList")->findChild<QAction *>("AddFromLocal")->trigger();
    EXPECT_EQ(dialogs.lastSettings.title, "Add all supported media files");

    // New Items List adds a list to the tree; Open Destination Folder opens the combo's folder.
    ItemsListsTree *tree = itemsPaneOf(&window)->listsTree();
    const qsizetype lists = tree->children().size();
    action("New Items List")->trigger();
    EXPECT_EQ(tree->children().size(), lists + 1);
    const QString folder = test::scratchDir();
    window.destinationCombo()->setEditText(folder);
    action("Open Destination Folder")->trigger();
    // The shell is asked to open the combo's folder with a slash added.
    EXPECT_EQ(shell.opened.last(), folder + '/');

    // The help pages open through the shell.
    const qsizetype before = shell.opened.size();
    action("HelpTopic")->trigger();
    action("Support")->trigger();
    // Each help command must open exactly one thing through the shell.
    EXPECT_EQ(shell.opened.size(), before + 2);
}

TEST_F(MainCommandsTest, RowCommandsAreOffWhileNoRowIsSelected)
{
    addRow("a.mp4");
    addRow("b.mp4");
    registerFakes();
    // With the selection cleared the grid has no selected row, while both rows stay in place.
    list->selection()->clear();
    ASSERT_EQ(list->selectedRow(), -1);
    auto *bar = window.findChild<QToolBar *>("tlbrList");
    for (const char *key :
         {"Play", "Rename Item", "Move Up", "Move Down", "Move To First", "Move To Last"}) {
        EXPECT_FALSE(action(key)->isEnabled()) << key;
        EXPECT_FALSE(bar->findChild<QAction *>(key)->isEnabled()) << key;
        // The command is run directly even though it is disabled. The checks that follow show it
        // had no effect: no shell open, no window, no player, and the order unchanged.
        commands->run(key);
    }
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(externalPlayers().isEmpty());
    EXPECT_EQ(files(), "a.mp4,b.mp4");

    list->selectRow(0);
    // Selecting a row re-enables the toolbar copy of Play, and triggering it opens a single
    // player.
    EXPECT_TRUE(bar->findChild<QAction *>("Play")->isEnabled());
    bar->findChild<QAction *>("Play")->trigger();
    EXPECT_EQ(externalPlayers().size(), 1);
}

TEST_F(MainCommandsTest, OptionsCommandsOpenTheDialogModallyOnTheirPage)
{
    // The expected pages come from a throwaway OptionsDialog opened on each name, so the test does
    // not depend on how pages are named inside the dialog.
    const auto pageFor = [](const QString &name) {
        OptionsDialog probe;
        probe.openPage(name);
        return probe.currentPage();
    };
    QStringList pages;
    // Replaces running the dialog modally. It checks the dialog's name and parent, records the
    // page it opened on, emits a colour change, and returns Rejected as if the dialog had been
    // cancelled.
    MainCommands::setModalRunner([&](QDialog *dialog) {
        EXPECT_EQ(dialog->objectName(), "frmOptions");
        EXPECT_EQ(dialog->parentWidget(), &window);
        pages << static_cast<OptionsDialog *>(dialog)->currentPage();
        // A colour chosen in the dialog reaches the title at once.
        emit static_cast<OptionsDialog *>(dialog)->fontColorChanged(QColor(Qt::yellow));
        return int(QDialog::Rejected);
    });
    for (const char *key : {"General", "Events", "View", "Destination"})
        action(key)->trigger();
    window.findChild<QToolBar *>("tlbrTop")->findChild<QAction *>("Options")->trigger();
    // Destination and the toolbar's Options button both land on the page the General key opens.
    EXPECT_EQ(pages, QStringList({pageFor("General"), pageFor("Events"), pageFor("View"),
                                  pageFor("General"), pageFor("General")}));
    EXPECT_EQ(window.findChild<QLabel *>("lblTitle")->palette().color(QPalette::WindowText),
              QColor(Qt::yellow));
}

TEST_F(MainCommandsTest, ConvertWithAnEmptyListAsksForFilesAndStops)
{
    // The prompt text must match exactly, including the 48 trailing spaces.
    const QString message = QStringLiteral("The video files list is empty.") + QString(48, ' ');
    const QList<std::function<void()>> commandsToRun = {
        [this] { window.convertButton()->click(); },
        [this] { action("mnuConvert")->trigger(); },
        [this] { action("Converter")->trigger(); },
        [this] { window.findChild<QPushButton *>("cmdWizard")->click(); },
    };
    // Each of the four ways into conversion, with an empty grid, must show the message once, open
    // the add-files dialog (which the scripted dialogs cancel) and open no converter window.
    for (int i = 0; i < commandsToRun.size(); ++i) {
        SCOPED_TRACE(i);
        prompt.texts.clear();
        dialogs.lastSettings = {};
        commandsToRun[i]();
        EXPECT_EQ(prompt.texts, QStringList({message}));
        EXPECT_EQ(dialogs.lastSettings.title, "Add all supported media files");
        EXPECT_FALSE(window.findChild<QWidget *>("g_frmVideoConverter"));
    }
}

TEST_F(MainCommandsTest, EditButtonShowsTheItemMenuWithEditEffectsOnlyForScripts)
{
    auto *top = window.findChild<QToolBar *>("tlbrTop");
    // The Edit button's menu follows the grid: there is none while the grid is empty, and there is
    // the item menu once rows exist.
    auto *edit = top->findChild<QToolButton *>("Edit");
    QMenu *itemMenu = commands->menu("mnuItemEdit");
    ASSERT_TRUE(edit && itemMenu);

    // Empty grid: neither the button nor its arrow shows a menu.
    top->findChild<QAction *>("Edit")->trigger();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(edit->menu(), nullptr);

    addRow("clip.avs");
    addRow("clip.avi");
    EXPECT_EQ(edit->menu(), itemMenu);
    struct Case {
        int row;
        bool effects;
    };
    // Going back to row 0 after row 1 shows that Edit Effects visibility is recomputed each time
    // the menu opens, visible only over the .avs row.
    for (const Case &c : {Case{0, true}, Case{1, false}, Case{0, true}}) {
        list->selectRow(c.row);
        top->findChild<QAction *>("Edit")->trigger();
        ASSERT_EQ(QApplication::activePopupWidget(), itemMenu) << c.row;
        EXPECT_EQ(action("Edit Effects")->isVisible(), c.effects) << c.row;
        itemMenu->close();
    }

    // Right-click on the grid: the list menu at the mouse.
    emit itemsPaneOf(&window)->contextMenuWanted(window.mapToGlobal(QPoint(40, 40)));
    EXPECT_EQ(QApplication::activePopupWidget(), commands->menu("mnuFilesList"));
}

TEST_F(MainCommandsTest, ExitAsksAndAboutShowsTheAboutBox)
{
    // Answering No to the exit question must leave the window shown.
    prompt.answers = {PromptAnswer::No};
    action("Exit")->trigger();
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].startsWith("Are you sure you want to exit"));
    EXPECT_TRUE(window.isVisible());

    QString shown;
    // The About command blocks in the box's modal loop. This zero-delay timer fires inside that
    // loop, records the modal window's title and closes it, so the trigger returns. If no modal
    // window shows, shown stays empty.
    QTimer::singleShot(0, [&shown] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    action("About")->trigger();
    EXPECT_FALSE(shown.isEmpty()) << "no modal About box";
}

TEST_F(MainCommandsTest, AddShowsTheAddMenuWhenTheOptionAsksForIt)
{
    auto *top = window.findChild<QToolBar *>("tlbrTop");
    struct Case {
        bool openAddMenu;
        QMenu *popup;
        const char *dialogTitle;
    };
    // With the option on, Add pops up the Add menu and opens no file dialog, so the recorded title
    // stays empty. With it off, no menu pops up and the file dialog opens.
    for (const Case &c : {Case{true, commands->menu("mnuAddMenu"), ""},
                          Case{false, nullptr, "Add all supported media files"}}) {
        SCOPED_TRACE(c.openAddMenu);
        appOptions().openAddMenu = c.openAddMenu;
        dialogs.lastSettings = {};
        top->findChild<QAction *>("Add")->trigger();
        EXPECT_EQ(QApplication::activePopupWidget(), c.popup);
        EXPECT_EQ(dialogs.lastSettings.title, c.dialogTitle);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
}

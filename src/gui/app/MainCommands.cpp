/*
 * Turns named command keys into the main window's actions, menus and toolbars, and decides which
 * of them are enabled. The constructor fills m_commands (key to function), makes one QAction per
 * menu-tree entry, then builds the menus and toolbars and links grid, model and tool-window
 * changes to updateStates. Each action's trigger goes through run, which checks canRun: a key
 * needs a function, must not be in kNeverCommands, needs its tool window registered and, for a row
 * command, a selected row. Commands that change the list end in afterListChange. Each main window
 * has one instance, found by its object name.
 */
#include "gui/app/MainCommands.h"

#include "core/app/HelpTopics.h"
#include "core/common/DestinationFolder.h"
#include "core/common/EditionProfile.h"
#include "core/common/ShellOpen.h"
#include "core/items/ItemColumns.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListsTree.h"
#include "core/settings/AppOptions.h"
#include "gui/app/AboutBox.h"
#include "gui/app/MainMenus.h"
#include "gui/app/MainToolbars.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ToolWindows.h"
#include "gui/common/PathHistoryCombo.h"
#include "gui/common/ThemeIcon.h"
#include "gui/conversion/MainWindowConversion.h"
#include "gui/items/ItemsGridView.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/items/PreviewPanel.h"
#include "gui/settings/OptionsDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace qm {

namespace {

// The name by which mainCommandsOf finds the instance among the main window's direct children.
const QString kObjectName = QStringLiteral("MainCommands");

// A function-local static shared by all instances. It is empty until setModalRunner sets it, and
// runModal then falls back to QDialog::exec.
MainCommands::ModalRunner &modalRunner()
{
    static MainCommands::ModalRunner runner;
    return runner;
}

// When a runner is set, its return value replaces exec's as the dialog result.
int runModal(QDialog *dialog)
{
    if (const MainCommands::ModalRunner &runner = modalRunner())
        return runner(dialog);
    return dialog->exec();
}

// The window each command key opens, where another part of the program provides it.
struct WindowCommand {
    // The command key as used in m_commands and in the menu tree.
    const char *key;
    // The tool window that must have a registered opener for the key to be enabled.
    ToolWindow window;
};
// canRun scans this table for every key it checks. A key listed here stays disabled while its
// window has no opener, even though m_commands has a function for it: "Joiner" is off until
// ToolWindow::Joiner is registered.
constexpr WindowCommand kWindowCommands[] = {
    {"Edit", ToolWindow::ItemProperties},
    {"Range", ToolWindow::ItemProperties},
    {"Information", ToolWindow::ItemProperties},
    {"Range To Convert", ToolWindow::ItemProperties},
    {"IDv Tags", ToolWindow::ItemProperties},
    {"RCInformation", ToolWindow::ItemProperties},
    {"RCRange to convert", ToolWindow::ItemProperties},
    {"Rename Item", ToolWindow::ItemProperties},
    {"Rename Items List", ToolWindow::ItemsListProperties},
    {"Items List Properties", ToolWindow::ItemsListProperties},
    {"Notes", ToolWindow::Notes},
    {"Camera Capture", ToolWindow::CameraCapture},
    {"AddFromCamera", ToolWindow::CameraCapture},
    {"Audio Recorder", ToolWindow::AudioRecorder},
    {"AddFromMic", ToolWindow::AudioRecorder},
    {"Video Effects (AVS Creator)", ToolWindow::VideoEffects},
    {"AddWithEffects", ToolWindow::VideoEffects},
    {"Edit Effects", ToolWindow::VideoEffects},
    {"RCEdit Effects", ToolWindow::VideoEffects},
    {"Joiner", ToolWindow::Joiner},
    {"Splitter", ToolWindow::Splitter},
    {"Audio Burner", ToolWindow::CdBurner},
};

// Commands that work on the selected row of the grid.
const QStringList kRowCommands = {
    QStringLiteral("Remove"),
    QStringLiteral("Range"),
    QStringLiteral("Information"),
    QStringLiteral("Range To Convert"),
    QStringLiteral("IDv Tags"),
    QStringLiteral("RCInformation"),
    QStringLiteral("RCRange to convert"),
    QStringLiteral("Rename Item"),
    QStringLiteral("Edit Effects"),
    QStringLiteral("RCEdit Effects"),
    QStringLiteral("Play"),
    QStringLiteral("Move Up"),
    QStringLiteral("Move Down"),
    QStringLiteral("Move To First"),
    QStringLiteral("Move To Last"),
};

// Commands of features this edition does not have.
const QStringList kNeverCommands = {QStringLiteral("AddFromYoutTube"),
                                    QStringLiteral("Add from YouTube!")};

// The menu each drop-down button of the top toolbar shows.
QString topButtonMenu(const QString &buttonKey)
{
    // A button key without an entry, such as "Options" or "Notes", yields an empty menu key.
    static const QHash<QString, QString> menus = {
        {QStringLiteral("Add"), QStringLiteral("mnuAddMenu")},
        {QStringLiteral("Edit"), QStringLiteral("mnuItemEdit")},
        {QStringLiteral("Remove"), QStringLiteral("mnuRemoveAll")},
        {QStringLiteral("Tools"), QStringLiteral("mnuTools")},
        {QStringLiteral("Help"), QStringLiteral("mnuHelpTop")},
    };
    return menus.value(buttonKey);
}

// Keyboard shortcuts of a few commands.
void setShortcuts(QAction *action)
{
    // Each action's object name is its command key, so the shortcut is chosen by key.
    const QString key = action->objectName();
    if (key == QLatin1String("AddFile"))
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    else if (key == QLatin1String("Exit"))
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    else if (key == QLatin1String("HelpTopic"))
        action->setShortcut(QKeySequence(QKeySequence::HelpContents));
    else if (key == QLatin1String("Remove"))
        action->setShortcut(QKeySequence::Delete);
}

} // namespace

// Replaces the runner for every instance, since the runner is a single static.
void MainCommands::setModalRunner(ModalRunner runner) { modalRunner() = std::move(runner); }

// m_tree is taken from the edition profile before the body runs. buildActions must run before
// buildMainMenus, because the menus look up actions by key through the lambda. The item menu
// refreshes its effects entries each time it is about to show.
MainCommands::MainCommands(MainWindow *main)
    : QObject(main), m_main(main), m_tree(mainMenuTree(editionProfile()))
{
    setObjectName(kObjectName);
    buildActions();
    m_menus = buildMainMenus(main, m_tree, [this](const QString &key) { return action(key); });
    QMenu *itemMenu = menu(QStringLiteral("mnuItemEdit"));
    if (itemMenu)
        connect(itemMenu, &QMenu::aboutToShow, this, &MainCommands::showEditEffectsEntries);
    buildBars();
    connectGrid();
    // canRun depends on which tool windows are registered, so each registration change
    // re-evaluates every action.
    connect(&ToolWindows::instance(), &ToolWindows::registrationChanged, this,
            &MainCommands::updateStates);
    // Sets the first enabled states, before any selection or row signal has arrived.
    updateStates();
}

MainCommands::~MainCommands() = default;

void MainCommands::buildActions()
{
    MainWindow *main = m_main;
    // Makes a command that opens the given tool window with a request naming only the main window.
    const auto tool = [this](ToolWindow window) {
        return [this, window] { ToolWindows::instance().open(window, {m_main}); };
    };
    // Makes a command that calls an ItemsList member on the current list and then afterListChange;
    // with no list it does nothing.
    const auto listCommand = [this](void (ItemsList::*command)()) {
        return [this, command] {
            if (ItemsList *l = list()) {
                (l->*command)();
                afterListChange();
            }
        };
    };
    // Tree commands act on the pane's lists tree and skip afterListChange; the grid refreshes
    // through the model signals linked in connectGrid.
    const auto treeCommand = [this](void (ItemsListsTree::*command)()) {
        return [this, command] {
            if (ItemsPane *p = pane())
                (p->listsTree()->*command)();
        };
    };
    const auto itemPage = [this](const QString &page) {
        // Column -1 is passed because no grid cell is involved; the page alone picks what opens.
        return [this, page] { openItemProperties(page, selectedRow(), -1); };
    };
    const auto options = [this](const QString &page) {
        return [this, page] { openOptions(page); };
    };

    // Several keys share one behaviour: "AddFile" and "RCAdd" both run the Add button logic, and
    // "RCEdit Effects" re-enters run with "Edit Effects", so canRun is checked again for that key.
    m_commands = {
        {QStringLiteral("AddFile"), [this] { runTopButton(QStringLiteral("Add")); }},
        {QStringLiteral("RCAdd"), [this] { runTopButton(QStringLiteral("Add")); }},
        {QStringLiteral("Edit"), [this] { runTopButton(QStringLiteral("Edit")); }},
        {QStringLiteral("RCInformation"), [this] { runTopButton(QStringLiteral("Edit")); }},
        {QStringLiteral("Remove"), [this] { runTopButton(QStringLiteral("Remove")); }},
        {QStringLiteral("Exit"), [main] { main->close(); }},
        {QStringLiteral("mnuConvert"), [main] { convertList(main); }},
        {QStringLiteral("Information"), itemPage(QString())},
        {QStringLiteral("Range To Convert"), itemPage(QStringLiteral("Range"))},
        {QStringLiteral("IDv Tags"), itemPage(QStringLiteral("IDv Tags"))},
        {QStringLiteral("Range"), itemPage(QString())},
        {QStringLiteral("RCRange to convert"),
         [this] { openItemProperties(QStringLiteral("Range"), selectedRow(), ColRange); }},
        {QStringLiteral("Rename Item"), [this] { renameItem(); }},
        {QStringLiteral("Remove All"), listCommand(&ItemsList::removeAllItems)},
        {QStringLiteral("AddFromLocal"),
         [this] {
             if (ItemsPane *p = pane()) {
                 p->addFilesFromLocal();
                 afterListChange();
             }
         }},
        {QStringLiteral("AddFromCamera"), [this] { run(QStringLiteral("Camera Capture")); }},
        {QStringLiteral("AddFromMic"), [this] { run(QStringLiteral("Audio Recorder")); }},
        {QStringLiteral("AddWithEffects"),
         [this] { run(QStringLiteral("Video Effects (AVS Creator)")); }},
        {QStringLiteral("Converter"), [main] { showConverterTool(main); }},
        {QStringLiteral("Joiner"), [this] { openToolWithMainList(int(ToolWindow::Joiner)); }},
        {QStringLiteral("Splitter"), [this] { openToolWithMainList(int(ToolWindow::Splitter)); }},
        {QStringLiteral("Audio Burner"), [this] { openCdBurner(); }},
        {QStringLiteral("Camera Capture"), tool(ToolWindow::CameraCapture)},
        {QStringLiteral("Audio Recorder"), tool(ToolWindow::AudioRecorder)},
        {QStringLiteral("Video Effects (AVS Creator)"), tool(ToolWindow::VideoEffects)},
        {QStringLiteral("Edit Effects"),
         [this] {
             const int row = selectedRow();
             if (row < 0)
                 return;
             // The request carries the row and the source text of that row, so the effects window
             // opens on that item's file.
             ToolWindowRequest request{m_main};
             request.row = row;
             request.file = list()->model()->text(row, COL_SOURCE);
             ToolWindows::instance().open(ToolWindow::VideoEffects, request);
         }},
        {QStringLiteral("RCEdit Effects"), [this] { run(QStringLiteral("Edit Effects")); }},
        {QStringLiteral("General"), options(QStringLiteral("General"))},
        {QStringLiteral("Events"), options(QStringLiteral("Events"))},
        {QStringLiteral("View"), options(QStringLiteral("View"))},
        // The dialog has no page of that name and stays on "General".
        {QStringLiteral("Destination"), options(QStringLiteral("Default Destination"))},
        {QStringLiteral("Notes"), tool(ToolWindow::Notes)},
        {QStringLiteral("HelpTopic"), [] { openHelpTopic(); }},
        {QStringLiteral("Support"), [] { openSupportPage(); }},
        {QStringLiteral("About"), [main] { showAboutBox(main); }},
        {QStringLiteral("Play"), [this] { playItem(); }},
        {QStringLiteral("Move Up"), listCommand(&ItemsList::moveUp)},
        {QStringLiteral("Move Down"), listCommand(&ItemsList::moveDown)},
        {QStringLiteral("Move To First"), listCommand(&ItemsList::moveToFirst)},
        {QStringLiteral("Move To Last"), listCommand(&ItemsList::moveToLast)},
        {QStringLiteral("MarkUnmark All"), listCommand(&ItemsList::markUnmarkAll)},
        {QStringLiteral("New Items List"), treeCommand(&ItemsListsTree::newItemsList)},
        {QStringLiteral("Rename Items List"), treeCommand(&ItemsListsTree::renameItemsList)},
        {QStringLiteral("Remove Items List"), treeCommand(&ItemsListsTree::removeItemsList)},
        {QStringLiteral("Items List Properties"),
         treeCommand(&ItemsListsTree::itemsListProperties)},
        {QStringLiteral("Open Destination Folder"), [this] { openDestination(); }},
    };

    // Only entries with a parent become actions, and separators are skipped. The first entry for a
    // key wins, so a key that appears in several menus shares one action and one enabled state.
    for (const MenuEntry &entry : m_tree) {
        if (entry.parent.isEmpty() || entry.isSeparator() || m_actions.contains(entry.key))
            continue;
        auto *action = new QAction(entry.caption, m_main);
        action->setObjectName(entry.key);
        if (!entry.icon.isEmpty())
            action->setIcon(themeIcon(entry.icon));
        action->setVisible(entry.visible);
        setShortcuts(action);
        // The window context lets shortcuts fire anywhere in the main window; connectGrid narrows
        // "Remove" to the grid.
        action->setShortcutContext(Qt::WindowShortcut);
        // Triggers go through run, so canRun is checked again at trigger time and not only by the
        // enabled state.
        connect(action, &QAction::triggered, this, [this, key = entry.key] { run(key); });
        // Adding the action to the main window lets its shortcut work even when no menu holding it
        // is open.
        m_main->addAction(action);
        m_actions.insert(entry.key, action);
    }
    // The Items List properties window opens for the list the tree names.
    if (ItemsPane *p = pane()) {
        // The request carries the list's name and path from the tree's signal, not from the
        // current selection.
        connect(p->listsTree(), &ItemsListsTree::propertiesRequested, this,
                [this](const QString &name, const QString &path) {
                    ToolWindowRequest request{m_main};
                    request.listName = name;
                    request.listPath = path;
                    ToolWindows::instance().open(ToolWindow::ItemsListProperties, request);
                });
    }
}

void MainCommands::buildBars()
{
    const EditionProfile &profile = editionProfile();
    const auto commandAction = [this](const QString &key) { return action(key); };
    // The top toolbar's drop-down arrows get their menus from topButtonMenu, and clicks go to
    // runTopButton rather than to actions.
    m_topBar = buildTopToolbar(
        m_main, profile, [this](const QString &key) { return menu(topButtonMenu(key)); },
        [this](const QString &key) { runTopButton(key); });
    m_main->setTopToolbar(m_topBar);
    // The other three toolbars reuse the same actions by key, with 16-pixel icons, so their
    // buttons follow the actions' enabled states.
    m_main->setListsTreeToolbar(buildCommandToolbar(m_main, QStringLiteral("tlbrProjects"),
                                                    listsTreeToolbarButtons(), 16,
                                                    Qt::ToolButtonIconOnly, commandAction));
    m_main->setListToolbar(buildCommandToolbar(m_main, QStringLiteral("tlbrList"),
                                               listToolbarButtons(), 16, Qt::ToolButtonIconOnly,
                                               commandAction));
    m_main->setToolsToolbar(buildCommandToolbar(m_main, QStringLiteral("cControlToolBar"),
                                                toolsToolbarButtons(profile), 16,
                                                Qt::ToolButtonTextBesideIcon, commandAction));
}

void MainCommands::connectGrid()
{
    ItemsPane *p = pane();
    // With no pane, no grid signals are linked and states update only on tool-window registration
    // and explicit calls.
    if (!p)
        return;
    connect(p, &ItemsPane::contextMenuWanted, this, [this](const QPoint &globalPos) {
        // The context menu opens only when the list has at least one row; on an empty grid a
        // right-click shows nothing.
        if (QMenu *filesList = menu(QStringLiteral("mnuFilesList"));
            filesList && list() && list()->rowCount() > 0)
            filesList->popup(globalPos);
    });
    connect(p, &ItemsPane::cellDoubleClicked, this, [this](int row, int column) {
        // A double-click on the Range column opens the "Range" page and passes that column; any
        // other column opens the default page.
        openItemProperties(column == ColRange ? QStringLiteral("Range") : QString(), row, column);
    });
    // Delete in the grid removes the selected items.
    if (QAction *remove = action(QStringLiteral("Remove"))) {
        // This overrides the window context set in buildActions: Delete removes items only while
        // the grid has focus, so Delete in a text field still edits text.
        remove->setShortcutContext(Qt::WidgetShortcut);
        p->grid()->addAction(remove);
    }
    ItemsList *l = p->itemsList();
    // Any change of current cell, selection, rows or layout re-evaluates the states, since row
    // commands depend on the selected row.
    connect(l->selection(), &QItemSelectionModel::currentChanged, this,
            &MainCommands::updateStates);
    connect(l->selection(), &QItemSelectionModel::selectionChanged, this,
            &MainCommands::updateStates);
    ItemsModel *model = l->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &MainCommands::updateStates);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MainCommands::updateStates);
    connect(model, &QAbstractItemModel::modelReset, this, &MainCommands::updateStates);
    connect(model, &QAbstractItemModel::layoutChanged, this, &MainCommands::updateStates);
}

bool MainCommands::canRun(const QString &key) const
{
    // Checks run in this order and the first failure wins. "Range" with a selected row is still
    // false while ItemProperties is unregistered. "Play" with no selected row is false. A key with
    // no function is always false.
    if (kNeverCommands.contains(key))
        return false;
    for (const WindowCommand &c : kWindowCommands) {
        if (key == QLatin1String(c.key) && !ToolWindows::instance().isRegistered(c.window))
            return false;
    }
    if (kRowCommands.contains(key) && selectedRow() < 0)
        return false;
    return m_commands.contains(key);
}

void MainCommands::updateStates()
{
    // Only the enabled state is set; visibility stays as the tree or showEditEffectsEntries left
    // it.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(canRun(it.key()));
    // The Edit button's arrow shows the item menu only while the grid has rows.
    if (auto *edit =
            m_topBar ? m_topBar->findChild<QToolButton *>(QStringLiteral("Edit")) : nullptr)
        edit->setMenu(list() && list()->rowCount() > 0 ? menu(QStringLiteral("mnuItemEdit"))
                                                       : nullptr);
    // The Notes button opens what the Notes command opens.
    if (auto *notes = m_topBar ? m_topBar->findChild<QAction *>(QStringLiteral("Notes")) : nullptr)
        notes->setEnabled(canRun(QStringLiteral("Notes")));
}

void MainCommands::run(const QString &key)
{
    const auto command = m_commands.constFind(key);
    // An unknown key, or one that canRun refuses at this moment, is ignored without a message.
    if (command == m_commands.cend() || !canRun(key))
        return;
    (*command)();
}

void MainCommands::runTopButton(const QString &key)
{
    // These branches do not go through canRun: "Remove" calls removeSelectedItems directly
    // whenever a list exists.
    if (key == QLatin1String("Add"))
        addButtonAction();
    else if (key == QLatin1String("Edit"))
        editButtonAction();
    else if (key == QLatin1String("Remove") && list())
        list()->removeSelectedItems();
    else if (key == QLatin1String("Tools"))
        showMenuUnder(QStringLiteral("mnuTools"), key);
    else if (key == QLatin1String("Options"))
        openOptions(QStringLiteral("General"));
    else if (key == QLatin1String("Notes"))
        run(QStringLiteral("Notes"));
    else if (key == QLatin1String("Help"))
        showMenuUnder(QStringLiteral("mnuHelpTop"), key);
    // Runs after every button, even one that only opened a menu, so the empty panel, status bar
    // and states are always refreshed.
    afterListChange();
}

void MainCommands::addButtonAction()
{
    // The root of the Items Lists tree holds no items: the first list takes them.
    if (ItemsPane *p = pane()) {
        ItemsListsTree *tree = p->listsTree();
        // When the root node is selected and lists exist, the first child list is selected, so
        // added files land in it. With no child lists, the root stays selected.
        if (ItemsListsTree::isMainNode(tree->selectedKey()) && !tree->children().isEmpty())
            tree->nodeClick(tree->children().first().key);
    }
    // The option decides whether Add shows the add menu or goes straight to adding local files.
    if (appOptions().openAddMenu)
        showMenuUnder(QStringLiteral("mnuAddMenu"), QStringLiteral("Add"));
    else
        run(QStringLiteral("AddFromLocal"));
}

void MainCommands::editButtonAction()
{
    // On an empty list the Edit button shows nothing.
    if (!list() || list()->rowCount() == 0)
        return;
    showMenuUnder(QStringLiteral("mnuItemEdit"), QStringLiteral("Edit"));
}

void MainCommands::showEditEffectsEntries()
{
    const int row = selectedRow();
    // The effects entries show only when the feature is on, a row is selected and its file ends in
    // .avs in any case: "clip.AVS" shows them, "clip.avi" hides them.
    const bool script =
        featureOn(editionProfile().featureVideoEffects) && row >= 0 &&
        list()->model()->text(row, ColFile).endsWith(QLatin1String(".avs"), Qt::CaseInsensitive);
    if (QAction *effects = action(QStringLiteral("Edit Effects")))
        effects->setVisible(script);
    if (QMenu *itemMenu = menu(QStringLiteral("mnuItemEdit"))) {
        for (QAction *entry : itemMenu->actions()) {
            // The menu line with this object name is shown or hidden with the action.
            if (entry->objectName() == QLatin1String("Edit Effects Line"))
                entry->setVisible(script);
        }
    }
}

void MainCommands::showMenuUnder(const QString &groupKey, const QString &buttonKey)
{
    QMenu *popup = menu(groupKey);
    if (!popup)
        return;
    // The item menu refreshes its effects entries here as well as on aboutToShow.
    if (groupKey == QLatin1String("mnuItemEdit"))
        showEditEffectsEntries();
    // The cursor position is used when the button is missing or hidden; otherwise the menu opens
    // at the button's bottom-left corner.
    QPoint at = QCursor::pos();
    if (auto *button = m_topBar ? m_topBar->findChild<QToolButton *>(buttonKey) : nullptr;
        button && button->isVisible())
        at = button->mapToGlobal(QPoint(0, button->height()));
    popup->popup(at);
}

void MainCommands::openOptions(const QString &page)
{
    // The wait cursor covers only building the dialog and is restored before the modal run, so it
    // is not shown while the user works in it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OptionsDialog dialog(m_main);
    // Applied options and title colour changes reach the main window while the dialog is still
    // open.
    connect(&dialog, &OptionsDialog::optionsApplied, m_main, &MainWindow::applyOptions);
    connect(&dialog, &OptionsDialog::fontColorChanged, m_main, &MainWindow::setTitleTextColor);
    dialog.openPage(page);
    QApplication::restoreOverrideCursor();
    runModal(&dialog);
}

void MainCommands::openItemProperties(const QString &page, int row, int column)
{
    // A row of -1, meaning nothing selected, opens nothing.
    if (row < 0)
        return;
    ToolWindowRequest request{m_main};
    request.page = page;
    request.row = row;
    request.column = column;
    ToolWindows::instance().open(ToolWindow::ItemProperties, request);
}

void MainCommands::renameItem()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The properties dialog must not open behind a top-most main window.
    if (m_main->windowFlags() & Qt::WindowStaysOnTopHint) {
        // The top-most flag is cleared and not restored. show() follows because changing window
        // flags hides a visible widget in Qt.
        m_main->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        m_main->show();
    }
    const QModelIndex current = list()->selection()->currentIndex();
    // The current cell's column picks the page: a current cell on the Range column opens "Range".
    openItemProperties(current.column() == ColRange ? QStringLiteral("Range") : QString(), row,
                       current.column());
}

void MainCommands::playItem()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The item plays in an external player window; without the preview (a window that was not
    // loaded), the desktop's program plays it.
    if (PreviewPanel *preview = previewPanelOf(m_main))
        preview->playExternal();
    else
        openWithShell(list()->model()->text(row, COL_SOURCE));
}

void MainCommands::openToolWithMainList(int toolWindow)
{
    // The tool opens only when prepareToolWithMainList returns true. The int is cast back to
    // ToolWindow for the request.
    if (!prepareToolWithMainList(m_main))
        return;
    ToolWindows::instance().open(ToolWindow(toolWindow), {m_main});
}

void MainCommands::openCdBurner()
{
    // The burner opens only when ensureItems returns true.
    if (!ensureItems(m_main))
        return;
    ToolWindows::instance().open(ToolWindow::CdBurner, {m_main});
}

void MainCommands::openDestination()
{
    // The folder of the destination combo, as the bottom panel's link opens it.
    QComboBox *combo = m_main->destinationCombo();
    const QString folder = qm::openDestinationFolder(combo->currentText(), RecordInHistory::Yes);
    // An empty result leaves the combo as it was.
    if (folder.isEmpty())
        return;
    // The history list is reloaded into the combo before the folder is put in as its edit text.
    loadPathHistory(combo);
    combo->setEditText(folder);
}

void MainCommands::afterListChange()
{
    // Refreshes the list's empty-panel state and grid status bar, then the enabled states; with no
    // list, only the states.
    if (ItemsList *l = list()) {
        l->updateEmptyPanel();
        l->displayGridInfoStatusBar();
    }
    updateStates();
}

ItemsPane *MainCommands::pane() const { return itemsPaneOf(m_main); }

ItemsList *MainCommands::list() const
{
    ItemsPane *p = pane();
    // Returns null when the main window has no items pane.
    return p ? p->itemsList() : nullptr;
}

int MainCommands::selectedRow() const
{
    ItemsList *l = list();
    // -1 stands for no list or no selection; canRun and the row commands treat it as nothing
    // selected.
    return l ? l->selectedRow() : -1;
}

MainCommands *installMainCommands(MainWindow *main)
{
    // Calling this again for the same window returns the existing instance instead of making a
    // second one.
    if (MainCommands *existing = mainCommandsOf(main))
        return existing;
    return new MainCommands(main);
}

MainCommands *mainCommandsOf(const MainWindow *main)
{
    // Only direct children are searched, so an object with the same name deeper in the tree does
    // not match; a null window gives nullptr.
    return main ? main->findChild<MainCommands *>(kObjectName, Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace qm

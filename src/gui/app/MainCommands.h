#pragma once

#include "core/app/MainMenuTree.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QToolBar;
class QToolButton;

namespace qm {

class ItemsList;
class ItemsPane;
class MainWindow;

// The main window's commands: one QAction per menu key (objectName = the key, a child of the
// main window), the menu bar with the visible groups of the menu tree, the hidden groups as
// popup menus (objectName = the group's key), the toolbars `tlbrTop`, `tlbrProjects`, `tlbrList`
// and `cControlToolBar`, the grid's right-click and double-click. Every menu entry and toolbar
// button ends in run(key).
//
// A command that opens a window another part provides (ToolWindows) is disabled until that
// window is registered; a command that works on the selected row is disabled while no row is
// selected.
class MainCommands : public QObject {
    Q_OBJECT
public:
    explicit MainCommands(MainWindow *main);
    ~MainCommands() override;

    // Runs the command of a menu key; a key the table does not hold does nothing.
    void run(const QString &key);
    // Runs a button of the top toolbar ("Add", "Edit", "Remove", "Tools", "Notes", "Options",
    // "Help"), then shows the empty-list panel and the status bar as the grid now is.
    void runTopButton(const QString &key);

    QAction *action(const QString &key) const { return m_actions.value(key); }
    // A group of the menu tree as a menu ("mnuFilesList", "mnuTools"); nullptr when not built.
    QMenu *menu(const QString &groupKey) const { return m_menus.value(groupKey); }
    const QList<MenuEntry> &tree() const { return m_tree; }

    // True when the command of the key can run now.
    bool canRun(const QString &key) const;

    // Modal dialogs opened by the commands (the Options dialog) run through this; by default
    // QDialog::exec(). Tests install a runner that answers without blocking.
    using ModalRunner = std::function<int(QDialog *)>;
    static void setModalRunner(ModalRunner runner);

private:
    void buildActions();
    void buildBars();
    void connectGrid();
    void updateStates();

    void addButtonAction();
    void editButtonAction();
    void showEditEffectsEntries();
    void showMenuUnder(const QString &groupKey, const QString &buttonKey);
    void openOptions(const QString &page);
    void openItemProperties(const QString &page, int row, int column);
    void renameItem();
    void playItem();
    void openToolWithMainList(int toolWindow);
    void openCdBurner();
    void openDestination();
    void afterListChange();

    ItemsPane *pane() const;
    ItemsList *list() const;
    int selectedRow() const;

    MainWindow *m_main;
    QList<MenuEntry> m_tree;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, std::function<void()>> m_commands;
    QToolBar *m_topBar = nullptr;
};

// Builds the commands once for the main window (after its items area and converter commands
// are in); later calls return the same object.
MainCommands *installMainCommands(MainWindow *main);
// The main window's commands, or nullptr before installMainCommands.
MainCommands *mainCommandsOf(const MainWindow *main);

} // namespace qm

#pragma once

namespace qm {

class ItemsPane;
class MainWindow;

// Puts the items area into the main window: the grid and the empty-list panel in its items
// area, the list's texts in its status bar panels and the first Items List opened. Returns the
// pane (owned by the window). The commands over it (Add, the list toolbar, the grid's menus)
// are the main window's commands (gui/app/MainCommands).
ItemsPane *installItemsPane(MainWindow *window);

// The main window's items area, or nullptr before installItemsPane.
ItemsPane *itemsPaneOf(const MainWindow *window);

} // namespace qm

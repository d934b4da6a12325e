#pragma once

class QToolBar;

namespace qm {

class ItemsPane;

// The list toolbar `tlbrList` under the grid: Add File(s), Mark/Unmark All, the four moves of
// the selected item. Each action's objectName is its key ("AddFromLocal", "MarkUnmark All",
// "Move Up", "Move Down", "Move To First", "Move To Last"). The grid also gets the Delete key for
// removing the selected items.
QToolBar *buildListToolbar(ItemsPane *pane);

} // namespace qm

#pragma once

#include "core/app/MainMenuTree.h"

#include <QHash>

#include <functional>

class QAction;
class QMenu;
class QMainWindow;

namespace qm {

// The groups of the menu tree as menus (objectName and title from the group): the visible
// top-level groups on the window's menu bar in order, the hidden ones as popup menus owned by
// the window. Each entry shows the action `actionFor` gives for its key; a separator is a
// separator action with the entry's key as objectName, hidden when the entry is.
QHash<QString, QMenu *> buildMainMenus(QMainWindow *window, const QList<MenuEntry> &tree,
                                       const std::function<QAction *(const QString &)> &actionFor);

} // namespace qm

/*
 * Turns each top-level group of the menu tree into a QMenu owned by the window and keyed by the
 * group's key. Only visible groups go on the menu bar. Each menu is filled with its children's
 * actions or separators.
 */
#include "gui/app/MainMenus.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace qm {

QHash<QString, QMenu *> buildMainMenus(QMainWindow *window, const QList<MenuEntry> &tree,
                                       const std::function<QAction *(const QString &)> &actionFor)
{
    QHash<QString, QMenu *> menus;
    for (const MenuEntry &group : menuChildren(tree, QString())) {
        auto *menu = new QMenu(group.caption, window);
        menu->setObjectName(group.key);
        menus.insert(group.key, menu);
        if (group.visible)
            window->menuBar()->addMenu(menu);
        for (const MenuEntry &entry : menuChildren(tree, group.key)) {
            if (entry.isSeparator()) {
                QAction *line = menu->addSeparator();
                line->setObjectName(entry.key);
                line->setVisible(entry.visible);
            } else if (QAction *action = actionFor(entry.key)) {
                menu->addAction(action);
            }
        }
    }
    return menus;
}

} // namespace qm

/*
 * Builds the list toolbar. Each button is a QAction with a key as object name, a tooltip and a
 * standard style icon, whose trigger runs a lambda on the pane's ItemsList. Adding files and
 * removing items are followed by refreshing the empty panel and the grid status bar; the mark and
 * reorder commands are not. Remove is not a toolbar button but an action on the grid, bound to the
 * Delete key.
 */
#include "gui/items/ListToolbar.h"

#include "core/items/ItemsList.h"
#include "gui/items/ItemsGridView.h"
#include "gui/items/ItemsPane.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>

#include <functional>

namespace qm {

namespace {
QAction *addCommand(QToolBar *bar, const QString &key, const QString &tip,
                    QStyle::StandardPixmap icon, std::function<void()> run)
{
    // The tip also serves as the action's text.
    QAction *action = bar->addAction(bar->style()->standardIcon(icon), tip);
    action->setObjectName(key);
    action->setToolTip(tip);
    // The bar is the connection context, so the lambdas stop running once the bar is deleted.
    QObject::connect(action, &QAction::triggered, bar, std::move(run));
    return action;
}
} // namespace

QToolBar *buildListToolbar(ItemsPane *pane)
{
    auto *bar = new QToolBar(pane);
    bar->setObjectName(QStringLiteral("tlbrList"));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ItemsList *list = pane->itemsList();
    // The captured list is a child of the pane, as is the bar that runs these lambdas.
    const auto afterChange = [list] {
        list->updateEmptyPanel();
        list->displayGridInfoStatusBar();
    };

    addCommand(bar, QStringLiteral("AddFromLocal"), QStringLiteral("Add File(s)"),
               QStyle::SP_FileDialogNewFolder, [pane, afterChange] {
                   pane->addFilesFromLocal();
                   afterChange();
               });
    bar->addSeparator();
    addCommand(bar, QStringLiteral("MarkUnmark All"), QStringLiteral("Mark/Unmark All"),
               QStyle::SP_DialogApplyButton, [list] { list->markUnmarkAll(); });
    bar->addSeparator();
    addCommand(bar, QStringLiteral("Move Up"), QStringLiteral("Move Item Up"), QStyle::SP_ArrowUp,
               [list] { list->moveUp(); });
    addCommand(bar, QStringLiteral("Move Down"), QStringLiteral("Move Item Down"),
               QStyle::SP_ArrowDown, [list] { list->moveDown(); });
    bar->addSeparator();
    addCommand(bar, QStringLiteral("Move To First"), QStringLiteral("Move Item To First"),
               QStyle::SP_MediaSkipBackward, [list] { list->moveToFirst(); });
    addCommand(bar, QStringLiteral("Move To Last"), QStringLiteral("Move Item To Last"),
               QStyle::SP_MediaSkipForward, [list] { list->moveToLast(); });

    auto *remove = new QAction(QStringLiteral("Remove"), pane->grid());
    remove->setObjectName(QStringLiteral("Remove"));
    remove->setShortcut(QKeySequence::Delete);
    // WidgetShortcut makes Delete fire only while the grid has focus, leaving Delete in other
    // widgets alone.
    remove->setShortcutContext(Qt::WidgetShortcut);
    // The pane is the context here, so the removal stops once the pane is gone.
    QObject::connect(remove, &QAction::triggered, pane, [list, afterChange] {
        list->removeSelectedItems();
        afterChange();
    });
    // The action must be added to the grid for its widget shortcut to take effect there.
    pane->grid()->addAction(remove);
    return bar;
}

} // namespace qm

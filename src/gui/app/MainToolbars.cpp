/*
 * Builds the main window's toolbars from lists of buttons, turning separator entries into toolbar
 * separators. On the top toolbar, a click reports its key to a callback, and a button can carry a
 * drop-down menu. On a command toolbar, each button gets an action of its own that forwards to the
 * command action of the same key and mirrors its enabled state.
 */
#include "gui/app/MainToolbars.h"

#include "core/common/EditionProfile.h"
#include "gui/common/ThemeIcon.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace qm {

QToolBar *buildTopToolbar(QWidget *parent, const EditionProfile &profile,
                          const std::function<QMenu *(const QString &)> &menuFor,
                          const std::function<void(const QString &)> &click)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("tlbrTop"));
    const int size = topToolbarIconSize(profile.toolbarStyle);
    bar->setIconSize(QSize(size, size));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    for (const ToolbarButton &b : topToolbarButtons(profile)) {
        if (b.isSeparator()) {
            bar->addSeparator();
            continue;
        }
        QAction *action = bar->addAction(themeIcon(b.icon), b.caption);
        action->setObjectName(b.key);
        // Set as it is: the button would show the caption without its leading blanks.
        action->setIconText(b.caption);
        action->setToolTip(b.toolTip);
        QObject::connect(action, &QAction::triggered, bar, [click, key = b.key] { click(key); });
        // widgetForAction gives the QToolButton the bar made for the action; without one, the
        // button gets no objectName and no drop-down menu.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        if (!button)
            continue;
        button->setObjectName(b.key);
        if (b.dropDown) {
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->setMenu(menuFor(b.key));
        }
    }
    return bar;
}

QToolBar *buildCommandToolbar(QWidget *parent, const QString &objectName,
                              const QList<ToolbarButton> &buttons, int iconSize,
                              Qt::ToolButtonStyle style,
                              const std::function<QAction *(const QString &)> &commandAction)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(objectName);
    bar->setIconSize(QSize(iconSize, iconSize));
    bar->setToolButtonStyle(style);
    bar->setMovable(false);
    for (const ToolbarButton &b : buttons) {
        if (b.isSeparator()) {
            bar->addSeparator();
            continue;
        }
        QAction *command = commandAction(b.key);
        QAction *action =
            bar->addAction(themeIcon(b.icon), b.caption.isEmpty() ? b.toolTip : b.caption);
        action->setObjectName(b.key);
        action->setToolTip(b.toolTip);
        // With no command action for the key, nothing here ever enables this button, so it stays
        // disabled.
        if (!command) {
            action->setEnabled(false);
            continue;
        }
        action->setEnabled(command->isEnabled());
        // The button starts with the command's current state, and the connection keeps it in step
        // with later changes.
        QObject::connect(command, &QAction::enabledChanged, action, &QAction::setEnabled);
        QObject::connect(action, &QAction::triggered, command, [command] { command->trigger(); });
    }
    return bar;
}

} // namespace qm

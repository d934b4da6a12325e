#pragma once

#include "core/app/MainMenuTree.h"

#include <Qt>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace qm {

// The top toolbar `tlbrTop`: a button per entry (QToolButton and QAction both named by the
// key) with the caption and image size of the profile's toolbar style. A click runs
// `click(key)`; a drop-down button shows `menuFor(key)` from its arrow (MenuButtonPopup).
QToolBar *buildTopToolbar(QWidget *parent, const EditionProfile &profile,
                          const std::function<QMenu *(const QString &)> &menuFor,
                          const std::function<void(const QString &)> &click);

// A toolbar whose buttons run the command of the same key: each button is an action of its own
// (objectName = the key, the button's caption and tooltip) that triggers `commandAction(key)`
// and follows that action's enabled state.
QToolBar *buildCommandToolbar(QWidget *parent, const QString &objectName,
                              const QList<ToolbarButton> &buttons, int iconSize,
                              Qt::ToolButtonStyle style,
                              const std::function<QAction *(const QString &)> &commandAction);

} // namespace qm

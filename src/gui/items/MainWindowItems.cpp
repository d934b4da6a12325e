#include "gui/items/MainWindowItems.h"

#include "core/items/ItemsList.h"
#include "gui/app/MainWindow.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/ListToolbar.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

ItemsPane *installItemsPane(MainWindow *window)
{
    if (ItemsPane *existing = itemsPaneOf(window))
        return existing;
    // The grid with the list toolbar as a band under it.
    auto *area = new QWidget(window);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *pane = new ItemsPane(area);
    column->addWidget(pane, 1);
    column->addWidget(buildListToolbar(pane));
    window->setCentralContent(area);
    ItemsList *list = pane->itemsList();
    QObject::connect(list, &ItemsList::statusTextChanged, window, &MainWindow::setStatusPanelText);

    auto *add = new QAction(QStringLiteral("Add"), window);
    add->setObjectName(QStringLiteral("AddFile"));
    add->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    add->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(add, &QAction::triggered, pane, [pane] {
        pane->addFilesFromLocal();
        pane->itemsList()->updateEmptyPanel();
        pane->itemsList()->displayGridInfoStatusBar();
    });
    window->addAction(add);

    pane->openFirstList();
    for (int panel = 1; panel <= 3; ++panel) {
        const QString text = list->statusText(panel);
        if (!text.isEmpty())
            window->setStatusPanelText(panel, text);
    }
    return pane;
}

ItemsPane *itemsPaneOf(const MainWindow *window)
{
    return window ? window->findChild<ItemsPane *>(QStringLiteral("ItemsPane")) : nullptr;
}

} // namespace qm

/*
 * Creates the items pane once per main window, makes it the window's central content, and routes
 * the list's status texts to the window's status bar panels; itemsPaneOf finds the pane again by
 * the object name "ItemsPane".
 */
#include "gui/items/MainWindowItems.h"

#include "core/items/ItemsList.h"
#include "gui/app/MainWindow.h"
#include "gui/items/ItemsPane.h"

namespace qm {

ItemsPane *installItemsPane(MainWindow *window)
{
    // A second call returns the pane already there, so no second pane or duplicate connection is
    // made.
    if (ItemsPane *existing = itemsPaneOf(window))
        return existing;
    auto *pane = new ItemsPane(window);
    window->setCentralContent(pane);
    ItemsList *list = pane->itemsList();
    QObject::connect(list, &ItemsList::statusTextChanged, window, &MainWindow::setStatusPanelText);

    // The first list is opened after the connection is made; the loop then copies the current
    // texts of panels 1 to 3, and an empty text leaves that panel as it was.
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

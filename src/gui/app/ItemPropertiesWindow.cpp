/*
 * Opens the item properties dialog for a tool-window request and registers that opener for
 * ToolWindow::ItemProperties. The list comes from the requesting main window's pane, or from
 * mainItemsList() when there is none, and the row is checked against it. The dialog is
 * application-modal, deletes itself on close and forwards its external-play request to that main
 * window's "Play" command.
 */
#include "gui/app/ItemPropertiesWindow.h"

#include "core/items/ItemColumns.h"
#include "core/items/ItemsList.h"
#include "gui/app/MainCommands.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ToolWindows.h"
#include "gui/items/ItemPropertiesDialog.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"

#include <QApplication>
#include <QPointer>

namespace qm {

namespace {

void openItemProperties(const ToolWindowRequest &request)
{
    ItemsPane *pane = request.main ? itemsPaneOf(request.main) : nullptr;
    ItemsList *list = pane ? pane->itemsList() : mainItemsList();
    // A bad row opens nothing: with 3 rows, only rows 0 to 2 pass.
    if (!list || request.row < 0 || request.row >= list->rowCount())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *dialog = new ItemPropertiesDialog(list, request.row, request.main);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->openPage(request.column == ColRange ? QStringLiteral("Range") : request.page);
    // The QPointer becomes null if the main window is destroyed while the dialog is open, and the
    // lambda then does nothing.
    QPointer<MainWindow> main = request.main;
    QObject::connect(dialog, &ItemPropertiesDialog::externalPlayRequested, dialog, [main] {
        // The dialog has selected its item: the main window's Play plays the selected item.
        if (MainCommands *commands = main ? mainCommandsOf(main) : nullptr)
            commands->run(QStringLiteral("Play"));
    });
    // The cursor is restored before show(), which returns at once because the dialog is shown
    // non-blocking.
    QApplication::restoreOverrideCursor();
    dialog->show();
}

} // namespace

void registerItemPropertiesWindow()
{
    registerToolWindow(ToolWindow::ItemProperties, &openItemProperties);
}

} // namespace qm

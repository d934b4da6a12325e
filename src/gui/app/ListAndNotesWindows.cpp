/*
 * Registers two tool-window openers that pass the request's main window straight to a dialog
 * function; the list properties opener also passes the list name and path.
 * registerListAndNotesWindows registers both.
 */
#include "gui/app/ListAndNotesWindows.h"

#include "gui/app/MainWindow.h"
#include "gui/app/ToolWindows.h"
#include "gui/items/ItemsListPropertiesDialog.h"
#include "gui/settings/NotesWindow.h"

namespace qm {

void registerItemsListPropertiesWindow()
{
    registerToolWindow(ToolWindow::ItemsListProperties, [](const ToolWindowRequest &request) {
        showItemsListProperties(request.main, request.listName, request.listPath);
    });
}

void registerNotesWindow()
{
    registerToolWindow(ToolWindow::Notes,
                       [](const ToolWindowRequest &request) { showNotesWindow(request.main); });
}

void registerListAndNotesWindows()
{
    registerItemsListPropertiesWindow();
    registerNotesWindow();
}

} // namespace qm

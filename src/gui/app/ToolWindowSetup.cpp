#include "gui/app/ToolWindowSetup.h"

#include "gui/app/ItemPropertiesWindow.h"
#include "gui/app/ListAndNotesWindows.h"
#include "gui/app/ToolWindows.h"
#include "gui/items/PreviewPanel.h"

namespace qm {

void installToolWindows(MainWindow *main)
{
    registerItemPropertiesWindow();
    registerListAndNotesWindows();
    installPreviewPanel(main);
}

} // namespace qm

#include "gui/app/ToolWindowSetup.h"

#include "gui/app/ItemPropertiesWindow.h"
#include "gui/app/ListAndNotesWindows.h"
#include "gui/app/ToolWindows.h"

namespace qm {

void installToolWindows(MainWindow *main)
{
    Q_UNUSED(main);
    registerItemPropertiesWindow();
    registerListAndNotesWindows();
}

} // namespace qm

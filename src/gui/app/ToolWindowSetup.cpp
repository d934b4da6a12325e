#include "gui/app/ToolWindowSetup.h"

#include "gui/app/ToolWindows.h"
#include "gui/items/PreviewPanel.h"

namespace qm {

void installToolWindows(MainWindow *main)
{
    Q_UNUSED(main);
    installPreviewPanel(main);
}

} // namespace qm

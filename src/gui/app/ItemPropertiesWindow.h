#pragma once

namespace qm {

// Registers the item properties dialog as the ItemProperties tool window: it opens modally over
// the main window on the requested row and page (a request on the Range column opens the
// "Range" page), and its file name link runs the main window's "Play" command on that row.
void registerItemPropertiesWindow();

} // namespace qm
